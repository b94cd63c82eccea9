#include "dialogs/EndByHostView.h"

#include "platform/Scheduler.h"
#include "uikit/DialogHelpers.h"
#include "uikit/KQButton.h"
#include "uikit/KQLabel.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVCountdown.h"
#include "uikit/TRVDialog.h"
#include "uikit/TRVViewHelpers.h"

#include <QHideEvent>

EndByHostView::EndByHostView()
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("EndByHostView"));
    setFixedSize(kWidth, kHeight);
    TRVView::setBackgroundColor(this, Qt::white);

    m_titleLbl = configure(new KQLabel(this), [](KQLabel *l) {
        l->setObjectName(QStringLiteral("titleLbl"));
        l->setText(localizedString(QStringLiteral("The meeting was ended by the host")));
        TRVDialog::styleLabel(l, TRVColor::colorWithHex(0x202020), 14, QFont::Medium);
    });
    m_confirmBtn = configure(new KQButton(this), [](KQButton *b) {
        b->setObjectName(QStringLiteral("confirmBtn"));
        TRVDialog::fillButton(b, 4, 14, QFont::Normal);
    });
    m_confirmBtn->setTarget(this, [this](KQButton *) { closeWindow(); });

    m_titleLbl->adjustSize();
    m_titleLbl->move((kWidth - m_titleLbl->width()) / 2, kHeight / 2 - 20 - m_titleLbl->height() / 2);
    m_confirmBtn->setGeometry((kWidth - 120) / 2, kHeight - 18 - 30, 120, 30);

    m_timer = new TRVCountdown(this);
    m_timer->start(1000, kStartCount, TRVCountdown::FirstTick::AtOnce, [this](int) { tick(); });
}

EndByHostView::~EndByHostView() = default;

bool EndByHostView::isCounting() const { return m_timer->isRunning(); }

void EndByHostView::tick()
{
    --m_count;
    m_confirmBtn->setTitle(localizedString(QStringLiteral("I got it")) + QChar(0xFF08) + QString::number(m_count)
                           + QChar(0xFF09));
    if (m_count == 0)
        closeWindow();
}

void EndByHostView::closeWindow()
{
    m_timer->stop();
    TRVDialog::closeWindow(this);
}

void EndByHostView::hideEvent(QHideEvent *e)
{
    // However the window went (the close box, the window manager), the count ends with it.
    QWidget::hideEvent(e);
    if (!e->spontaneous())
        m_timer->stop();
}
