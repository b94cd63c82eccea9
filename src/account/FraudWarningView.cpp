#include "account/FraudWarningView.h"

#include "account/DialogLook.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "uikit/KQButton.h"
#include "uikit/KQLabel.h"
#include "uikit/KQWindow.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVCountdown.h"
#include "uikit/TRVViewHelpers.h"

namespace {
const char kTitleKey[] =
    "Be wary of strangers who ask you to share your screen, check each other's identity before continuing, "
    "avoid being cheated, in case of fraud, please call 110 for the first time!";
const char kButtonKey[] = "I got it";
}  // namespace

FraudWarningView::FraudWarningView()
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("FraudWarningView"));
    setFixedSize(kWidth, kHeight);
    TRVView::setBackgroundColor(this, Qt::white);

    m_titleLbl = new KQLabel(this);
    m_titleLbl->setObjectName(QStringLiteral("titleLbl"));
    m_titleLbl->setText(TRVLocalized(QString::fromLatin1(kTitleKey)));
    m_titleLbl->setWordWrap(true);
    DialogLook::styleLabel(m_titleLbl, TRVColor::colorWithHex(0x202020), 14, QFont::Medium);

    m_confirmBtn = new KQButton(this);
    m_confirmBtn->setObjectName(QStringLiteral("confirmBtn"));
    DialogLook::fillButton(m_confirmBtn, 4, 14);
    m_confirmBtn->setEnabled(false);
    m_confirmBtn->setTarget(this, [this](KQButton *) { confirmHandler(); });

    // Layout: the label 26 in from both sides, its centre 20 above the notice's; the button
    // 120 x 30, centred, 18 above the bottom.
    const int labelW = kWidth - 2 * 26;
    const int labelH = m_titleLbl->heightForWidth(labelW) > 0 ? m_titleLbl->heightForWidth(labelW) : 60;
    m_titleLbl->setGeometry(26, kHeight / 2 - 20 - labelH / 2, labelW, labelH);
    m_confirmBtn->setGeometry((kWidth - 120) / 2, kHeight - 18 - 30, 120, 30);

    setupTimer();
}

FraudWarningView::~FraudWarningView() = default;

bool FraudWarningView::isCounting() const { return m_timer && m_timer->isRunning(); }

FraudWarningView *FraudWarningView::showOver(QWidget *page)
{
    TRV_ASSERT_MAIN_THREAD();
    auto *view = new FraudWarningView;
    auto *window = new KQWindow(view);
    window->setAttribute(Qt::WA_DeleteOnClose, true);
    window->runChildMask(page ? page->window() : nullptr);
    return view;
}

void FraudWarningView::setupTimer()
{
    // The first tick comes at once: the notice opens showing 5 with the button disabled.
    m_timer = new TRVCountdown(this);
    m_timer->start(kTickMs, kStartCount, TRVCountdown::FirstTick::AtOnce, [this](int) { tick(); });
}

void FraudWarningView::tick()
{
    --m_count;
    const QString title = TRVLocalized(QString::fromLatin1(kButtonKey));
    m_confirmBtn->setTitle(title + QLatin1Char('(') + QString::number(m_count) + QLatin1Char(')'));
    if (m_count != 0)
        return;
    m_confirmBtn->setTitle(title);
    m_confirmBtn->setEnabled(true);
}

void FraudWarningView::confirmHandler() { closeWindow(); }

void FraudWarningView::closeWindow()
{
    if (auto *w = qobject_cast<KQWindow *>(window()))
        w->stopChildMask();
}
