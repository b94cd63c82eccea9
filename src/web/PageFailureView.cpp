/*
 * A white overlay with two wrapping labels centred between stretches; showNotice fills the message
 * and stores the hint, and setRetrying swaps the second line and cursor between that hint and a
 * loading text. The labels pass mouse events through, so a release anywhere on the view emits
 * clicked, but only while not retrying.
 */
#include "web/PageFailureView.h"

#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "uikit/KQLabel.h"

#include <QMouseEvent>
#include <QVBoxLayout>

PageFailureView::PageFailureView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pageFailureView"));
    // Without this a plain QWidget subclass does not paint the #pageFailureView background rule.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#pageFailureView{background:white;}"));
    setCursor(Qt::PointingHandCursor);
    m_message = new KQLabel(this);
    m_message->setObjectName(QStringLiteral("pageFailureMessage"));
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color:#5A5A5A;font-size:14px;"));
    m_hint = new KQLabel(this);
    m_hint->setObjectName(QStringLiteral("pageFailureHint"));
    m_hint->setWordWrap(true);
    m_hint->setStyleSheet(QStringLiteral("color:#035BED;font-size:13px;"));
    for (KQLabel *l : {m_message, m_hint})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);  // the whole notice takes the click
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(40, 0, 40, 0);
    column->setSpacing(10);
    column->addStretch(1);
    column->addWidget(m_message);
    column->addWidget(m_hint);
    column->addStretch(1);
    // Puts the hint label and cursor in the non-retrying state; the view stays hidden until
    // showNotice.
    setRetrying(false);
    hide();
}

void PageFailureView::showNotice(const QString &message, const QString &hint)
{
    TRV_ASSERT_MAIN_THREAD();
    m_message->setText(message);
    m_hintText = hint;
    setRetrying(false);
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    show();
    raise();
}

void PageFailureView::setRetrying(bool retrying)
{
    m_retrying = retrying;
    m_hint->setText(retrying ? TRVLocalized(QStringLiteral("TR_Loading...")) : m_hintText);
    setCursor(retrying ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void PageFailureView::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // The release point must still be inside, so a press dragged off the notice does not count.
    if (event->button() == Qt::LeftButton && rect().contains(event->pos()) && !m_retrying)
        emit clicked();
}
