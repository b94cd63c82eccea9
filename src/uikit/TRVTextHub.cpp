/*
 * Makes a plain-text label as a child of the view, sizes it to the width its text needs within the
 * view, centres it and deletes it after three seconds. Each call makes a label of its own.
 */
#include "uikit/TRVTextHub.h"

#include "platform/Scheduler.h"

#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

void TRVTextHub::showInView(QWidget *view, const QString &detail)
{
    TRV_ASSERT_MAIN_THREAD();
    if (!view)
        return;
    auto *label = new QLabel(view);
    label->setTextFormat(Qt::PlainText);
    label->setText(QStringLiteral("%1 ").arg(detail));
    label->setObjectName(QStringLiteral("TRVTextHub"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("QLabel { background: rgba(0,0,0,190); color: white; border-radius: 5px; "
                                        "padding: 10px; }"));
    // As wide as the text needs (word wrap alone would pick a narrow column), at most the view's
    // width less 40; longer texts wrap.
    const int maxWidth = qMax(60, view->width() - 40);
    // Polishing applies the stylesheet's font first, so the metrics below measure that font.
    label->ensurePolished();
    // 2 * 10 is the stylesheet's padding on both sides. Example: a 200-wide text in a 300-wide
    // view gives min(260, 222) = 222.
    const int textWidth = label->fontMetrics().horizontalAdvance(label->text()) + 2 * 10 + 2;
    label->setFixedWidth(qMin(maxWidth, textWidth));
    label->setFixedHeight(label->heightForWidth(label->width()));
    label->move((view->width() - label->width()) / 2, (view->height() - label->height()) / 2);
    label->show();
    label->raise();
    Scheduler::instance().after(3000, label, [label] { label->deleteLater(); });
}
