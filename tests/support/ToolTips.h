#pragma once
// What a widget's tooltip shows to the eye: Qt shows a tip that looks like markup as rich text.

#include <QTextDocument>
#include <QWidget>

namespace TestSupport {

inline QString shownToolTip(const QWidget *widget)
{
    const QString tip = widget ? widget->toolTip() : QString();
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument doc;
    doc.setHtml(tip);
    return doc.toPlainText();
}

}  // namespace TestSupport
