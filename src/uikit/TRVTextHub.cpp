#include "uikit/TRVTextHub.h"

#include "platform/Scheduler.h"

#include <QLabel>
#include <QWidget>

void TRVTextHub::showInView(QWidget *view, const QString &detail)
{
    TRV_ASSERT_MAIN_THREAD();
    if (!view)
        return;
    auto *label = new QLabel(QStringLiteral("%1 ").arg(detail), view);
    label->setObjectName(QStringLiteral("TRVTextHub"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("QLabel { background: rgba(0,0,0,190); color: white; border-radius: 5px; "
                                        "padding: 10px; }"));
    label->setMaximumWidth(qMax(60, view->width() - 40));
    label->adjustSize();
    label->move((view->width() - label->width()) / 2, (view->height() - label->height()) / 2);
    label->show();
    label->raise();
    Scheduler::instance().after(3000, label, [label] { label->deleteLater(); });
}
