#pragma once
// Tooltips that show outside text (a name or a message from the service, a page, the user) show it
// as it stands. A widget's tooltip has no text format of its own: Qt guesses rich text from a
// leading tag, so a host-styled name would draw its colours and images. Such a text goes in
// escaped, as a paragraph that keeps its spaces and line breaks, which is how a plain tooltip
// looks.

#include <QString>

class QWidget;

namespace TRVToolTip {

/// `text` as a tooltip that shows exactly these characters (empty stays empty: no tooltip).
QString plain(const QString &text);
/// Sets `widget`'s tooltip to plain(text).
void setPlain(QWidget *widget, const QString &text);

}  // namespace TRVToolTip
