#include "dialogs/EndMeetingView.h"

#include "core/Configuration.h"
#include "core/TRVMeetingService.h"
#include "core/TRVMessageMeeting.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "uikit/DialogHelpers.h"
#include "uikit/KQButton.h"
#include "uikit/KQLabel.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVDialog.h"
#include "uikit/TRVImages.h"
#include "uikit/TRVViewHelpers.h"

#include <QLabel>

namespace {
const char kHostTitle[] =
    "If you want to keep this meeting open, please assign another Host before you click Leave Meeting.";
const char kParticipantTitle[] = "Do you want to leave this meeting?";
constexpr int kEndCommand = 1;
constexpr int kLeaveCommand = 0;
}  // namespace

EndMeetingView::EndMeetingView()
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("EndMeetingView"));
    setFixedSize(kWidth, kHeight);
    TRVView::setBackgroundColor(this, Qt::white);
    m_host = TRVSDKHelper::myselfIsHost();

    m_waringImg = configure(new QLabel(this), [](QLabel *img) {
        img->setObjectName(QStringLiteral("waringImg"));
        img->setPixmap(TRVImages::imageNamed(QStringLiteral("imoff")));
    });
    m_titleLbl = configure(new KQLabel(this), [this](KQLabel *l) {
        l->setObjectName(QStringLiteral("titleLbl"));
        l->setText(localizedString(QString::fromLatin1(m_host ? kHostTitle : kParticipantTitle)));
        TRVDialog::styleLabel(l, TRVColor::colorWithHex(0x202020), 15, QFont::Medium);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        l->setWordWrap(true);
    });
    m_endMeetingBtn = configure(new KQButton(this), [this](KQButton *b) {
        b->setObjectName(QStringLiteral("endMeetingBtn"));
        b->setTitle(localizedString(QStringLiteral("End Meeting")));
        TRVDialog::fillButton(b, 4, 14, QFont::Medium);
        b->setVisible(m_host);
    });
    m_leaveMeetingBtn = configure(new KQButton(this), [this](KQButton *b) {
        b->setObjectName(QStringLiteral("leaveMeetingBtn"));
        b->setTitle(localizedString(QStringLiteral("Leave Meeting")));
        if (m_host)
            TRVDialog::outlineButton(b, 4, 14, QFont::Medium);
        else
            TRVDialog::fillButton(b, 4, 14, QFont::Medium);
    });
    m_cancelBtn = configure(new KQButton(this), [](KQButton *b) {
        b->setObjectName(QStringLiteral("cancelBtn"));
        b->setTitle(localizedString(QStringLiteral("Cancel")));
        TRVDialog::outlineButton(b, 4, 14, QFont::Medium);
    });

    m_endMeetingBtn->setTarget(this, [this](KQButton *) { endMeetingHandler(); });
    m_leaveMeetingBtn->setTarget(this, [this](KQButton *) { leaveMeetingHandler(); });
    m_cancelBtn->setTarget(this, [this](KQButton *) { closeWindow(); });
    setupConstraints();
}

EndMeetingView::~EndMeetingView() = default;

void EndMeetingView::setupConstraints()
{
    const QSize img = m_waringImg->pixmap() ? m_waringImg->pixmap()->size() / m_waringImg->pixmap()->devicePixelRatio()
                                            : QSize();
    m_waringImg->setGeometry(30, 27, img.width(), img.height());
    const int titleLeft = 30 + img.width() + 5;
    const int titleHeight = m_titleLbl->heightForWidth(388);
    m_titleLbl->setGeometry(titleLeft, 30, 388, titleHeight > 0 ? titleHeight : m_titleLbl->sizeHint().height());

    const int bottom = kHeight - 18 - 30;
    m_endMeetingBtn->setGeometry(kWidth - 20 - 92, bottom, 92, 30);
    const int leaveWidth = System::language() == QLatin1String("en-US") ? 112 : 92;
    const int leaveRight = m_host ? m_endMeetingBtn->x() - 10 : kWidth - 20;
    m_leaveMeetingBtn->setGeometry(leaveRight - leaveWidth, bottom, leaveWidth, 30);
    m_cancelBtn->setGeometry(m_leaveMeetingBtn->x() - 10 - 92, bottom, 92, 30);
}

void EndMeetingView::endMeetingHandler()
{
    TRVSDKHelper &helper = TRVSDKHelper::sharedHelper();
    helper.leaveMeetingWithCmd(kEndCommand);
    const auto meeting = helper.meetingInfo();
    if (meeting && !meeting->MeetingId().isEmpty()) {
        TRVMeetingService::requestStopMeetingWithParams({{QStringLiteral("MeetingId"), meeting->MeetingId()}},
                                                        [](bool, const QString &, const auto &) {});
    } else {
        // The meeting record is gone (the meeting is already ending): the meeting SDK still ends
        // the meeting; the service learns of it from the SDK's side.
        TRVLogs::logLevelInfo(QStringLiteral("EndMeetingView: no meeting record, \"meeting/end\" not sent"), TRVLogs::TagMeetingControl);
    }
    closeWindow();
}

void EndMeetingView::leaveMeetingHandler()
{
    TRVSDKHelper::sharedHelper().leaveMeetingWithCmd(kLeaveCommand);
    closeWindow();
}

void EndMeetingView::closeWindow() { TRVDialog::closeWindow(this); }
