/*
 * Escapes outside text into a whitespace-keeping paragraph, so a tooltip never reads it as rich
 * text.
 */
#include "uikit/TRVToolTip.h"

#include <QTextDocument>
#include <QWidget>

QString TRVToolTip::plain(const QString &text)
{
    if (text.isEmpty())
        return QString();
    return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}

void TRVToolTip::setPlain(QWidget *widget, const QString &text)
{
    if (widget)
        widget->setToolTip(plain(text));
}
