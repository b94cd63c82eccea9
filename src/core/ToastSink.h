#pragma once
// Where the core services show a transient message: a toast over the main window, or a short
// text hub over a given view. The core has no widgets of its own, so the application installs the
// real ones at start-up; until it does (and in tests) messages are logged and kept for inspection.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

class ToastSink
{
public:
    using Handler = std::function<void(const QString &message)>;
    using HubHandler = std::function<void(QWidget *view, const QString &detail)>;
    /// Installs the toast (null restores the default). Called on the main thread.
    static void setHandler(Handler handler);
    /// Shows `message` on the main thread; an empty message shows nothing.
    static void show(const QString &message);
    /// Installs the in-view text hub (null restores the default). Called on the main thread.
    static void setHubHandler(HubHandler handler);
    /// Shows `detail` over `view` for a moment (main thread). A null view shows nothing.
    static void showHub(QWidget *view, const QString &detail);
    /// The messages shown through the default handler since the last reset (tests).
    static QStringList shownMessages();
};
