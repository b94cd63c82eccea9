#include "dialogs/RiskWarningView.h"

#include "core/TRVMessageMeeting.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "uikit/DialogHelpers.h"
#include "uikit/KQButton.h"
#include "uikit/KQLabel.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVDialog.h"
#include "uikit/TRVViewHelpers.h"

namespace {
const char kRiskContentKey[] =
    "There may be users from risk areas in your meeting, please confirm their identity to protect your property. "
    "In case of online fraud, please call the police on 110 as soon as possible!";
}  // namespace

RiskWarningView::RiskWarningView()
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("RiskWarningView"));
    setFixedSize(kWidth, kHeight);
    TRVView::setBackgroundColor(this, Qt::white);

    m_contentLbl = configure(new KQLabel(this), [](KQLabel *l) {
        l->setObjectName(QStringLiteral("contentLbl"));
        l->setText(localizedString(QString::fromLatin1(kRiskContentKey)));
        TRVDialog::styleLabel(l, TRVColor::colorWithHex(0x5A5A5A), 16, QFont::Medium);
        l->setWordWrap(true);
    });
    m_confirmBtn = configure(new KQButton(this), [](KQButton *b) {
        b->setObjectName(QStringLiteral("confirmBtn"));
        b->setTitle(localizedString(QStringLiteral("I got it")));
        TRVDialog::fillButton(b, 4, 14, QFont::Medium);
    });
    m_cancelBtn = configure(new KQButton(this), [](KQButton *b) {
        b->setObjectName(QStringLiteral("cancelBtn"));
        b->setTitle(localizedString(QStringLiteral("Do not remind")));
        TRVDialog::outlineButton(b, 4, 14, QFont::Medium);
    });
    m_closeBtn = TRVDialog::newCloseButton(this, kWidth);
    m_confirmBtn->setTarget(this, [this](KQButton *) { closeWindow(); });
    m_closeBtn->setTarget(this, [this](KQButton *) { closeWindow(); });
    m_cancelBtn->setTarget(this, [this](KQButton *) { cancelHandler(); });

    // The message is 455 − 2 × 45 = 365 wide and as tall as its wrapped text needs, starting 35
    // from the top.
    const int labelW = kWidth - 2 * 45;
    m_contentLbl->setGeometry(45, 35, labelW, m_contentLbl->heightForWidth(labelW));
    // Both buttons are 119×36 with bottoms 25 from the edge (y = 129); cancel starts at 95,
    // confirm at 455 − 95 − 119 = 241.
    m_cancelBtn->setGeometry(95, kHeight - 25 - 36, 119, 36);
    m_confirmBtn->setGeometry(kWidth - 95 - 119, kHeight - 25 - 36, 119, 36);
    // Raised above the other children so it stays on top wherever newCloseButton placed it.
    m_closeBtn->raise();
}

RiskWarningView::~RiskWarningView() = default;

void RiskWarningView::cancelHandler()
{
    // The choice lives only on the meeting record; the window closes whether or not it could be
    // kept.
    if (const auto meeting = TRVSDKHelper::sharedHelper().meetingInfo())
        meeting->noRiskWarning = true;
    else
        TRVLogs::logLevelInfo(QStringLiteral("RiskWarningView: no meeting record, \"Do not remind\" not kept"), TRVLogs::TagMeetingControl);
    closeWindow();
}

void RiskWarningView::closeWindow() { TRVDialog::closeWindow(this); }
