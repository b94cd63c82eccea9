#pragma once
// A short text over a view (a dark rounded label in its centre) that goes away after 3 s: what
// the core services show through ToastSink::showHub.

#include <QString>

class QWidget;

class TRVTextHub
{
public:
    /// Shows `detail` over `view` (main thread); a null view shows nothing.
    static void showInView(QWidget *view, const QString &detail);
};
