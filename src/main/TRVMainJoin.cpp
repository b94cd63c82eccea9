// Joining by a launch link: the link check, the join request and its reply table, the join status
// and its questions, the meeting fetch and start, the join password window.

#include "main/TRVMainFlows.h"

#include "core/HostStorage.h"
#include "core/TRVMeetingService.h"
#include "core/Tracking.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUserInfo.h"
#include "core/TRVUtil.h"
#include "dialogs/GroupJoinView.h"
#include "dialogs/JoinPasswordView.h"
#include "main/TRVJoinReply.h"
#include "main/TRVMainPopovers.h"
#include "main/TRVMainWindowController.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "platform/sdk/VexoSDK.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "uikit/CTToast.h"
#include "uikit/KQWindow.h"
#include "uikit/TRVBaseAlertController.h"
#include "uikit/TRVPresentAnimator.h"

#include <QMovie>
#include <QJsonObject>
#include <QLabel>

namespace {
const char kJoinPath[] = "meeting/joinMeeting";
const char kGetPath[] = "meeting/get";
// Along with TRVSDKHelper::kStatusInMeeting, these statuses make getMeetingInfo wait for the
// current meeting to leave instead of starting the link's meeting at once.
constexpr unsigned int kStatusDisconnecting = 4;
constexpr unsigned int kStatusReconnecting = 5;

void joinLog(const QString &line) { TRVLogs::logLevelInfo(line, TRVLogs::TagMeetingControl); }
/// A failure as the log tells it: its code and HTTP status only (the description may carry the
/// request's address).
QString failureCode(const TRVHttpError &error)
{
    // With code 7 and HTTP status 404 this gives "7 (HTTP 404)". With an HTTP status of 0, only
    // "7" is written.
    return error.httpStatus ? QStringLiteral("%1 (HTTP %2)").arg(error.code).arg(error.httpStatus) : QString::number(error.code);
}
QString localized(const char *key) { return qtTrId(key); }
}  // namespace

bool TRVMainViewController::inMeeting()
{
    VexoSDKMeetingService *service = VexoSDK::sharedSDK().getMeetingService();
    // A missing meeting service counts as not being in a meeting.
    return service && service->getMeetingStatus() == TRVSDKHelper::kStatusInMeeting;
}

void TRVMainViewController::checkLinkMeeting()
{
    TRV_ASSERT_MAIN_THREAD();
    stopLoadingIndicator();
    // Used once: deleted before anything else looks at it.
    const QVariantMap info = HostStorage::getOpenInfo();
    HostStorage::deletOpenInfo();
    const QString num = info.value(QStringLiteral("num")).toString();
    // Empty info, an account without video permission, or info without "num" ends the link here.
    // The info was already deleted, so the same link is not tried again.
    if (info.isEmpty() || m_isVideoPermiss || !info.contains(QStringLiteral("num"))) {
        m_isLinking = false;  // nothing to join: a later link is taken at once
        return;
    }
    m_meettingNum = num;
    // A link join starts without a password. The password window's confirm sets one and calls
    // handleJoinMeeting again.
    m_joinPasswordStr = QString(QLatin1String(""));
    handleJoinMeeting();
}

void TRVMainViewController::handleJoinMeeting()
{
    TRV_ASSERT_MAIN_THREAD();
    if (m_isVideoPermiss) {
        joinLog(QStringLiteral("此账号没有视频权限"));
        m_isLinking = false;
        return;
    }
    if (m_meettingNum.isEmpty()) {
        joinLog(QStringLiteral("会议号不能是 nil"));
        m_isLinking = false;
        return;
    }
    QVariantMap body;
    body.insert(QStringLiteral("MeetingNo"), m_meettingNum);
    // A null password is sent as an empty string, so the body always carries the Password key.
    body.insert(QStringLiteral("Password"), m_joinPasswordStr.isNull() ? QString(QLatin1String("")) : m_joinPasswordStr);
    TRVLogs::setSessionSecret(TRVLogs::Secret::MeetingPassword, m_joinPasswordStr);
    body.insert(QStringLiteral("Token"), TRVMainFlows::token());
    body.insert(QStringLiteral("NeedMeetingInfo"), QStringLiteral("true"));
    // The progress overlay while the service answers; each answer hides it (a start goes on
    // under its own).
    TRVUtil::showHub();
    TRVMainFlows::post(
        this, QString::fromLatin1(kJoinPath), body,
        [this](const QVariant &reply) {
            TRVUtil::hideHub();
            const auto user = TRVLoginManager::sharedManager().userInfo();
            // The reply is read against the signed-in user's id, or an empty id when nobody is
            // signed in.
            const TRVJoinReply r = TRVJoinReply::read(reply, user ? user->UserId : QString());
            if (!r.readable) {
                // Not the service's envelope: told as the service client tells it.
                joinFailed(QStringLiteral("meeting/joinMeeting: unreadable reply"), TRVMeetingService::networkErrorText());
                return;
            }
            // GroupOnly opens the group-join window, which deletes itself when closed.
            // PasswordError shows the message inside the open password window through the
            // error-label notification, or as a toast when that window is absent or hidden.
            if (r.notice == TRVJoinReply::GroupOnly) {
                auto *window = new KQWindow(new GroupJoinView);
                window->setAttribute(Qt::WA_DeleteOnClose, true);
                window->runChild(this->window());
            } else if (r.notice == TRVJoinReply::PasswordError) {
                if (m_joinPasswordWin && m_joinPasswordWin->isVisible())
                    NotificationCenter::defaultCenter().post(
                        QString::fromLatin1(kErrorLblNotification), nullptr,
                        {{QStringLiteral("errorStr"), r.message}, {QStringLiteral("dialog"), QStringLiteral("JoinPasswordView")}});
                else
                    CTToast::toast(r.message);
            }
            // cleanUp stops the password window, schedules its deletion and clears the pointer. It
            // also dismisses the popovers' alert when there is one.
            if (r.cleanUp)
                _removeLimitAlert(m_popovers->alertVc());
            if (r.notice == TRVJoinReply::Toast)
                CTToast::toast(r.info.msg);
            // Every readable reply goes on to handOpenUrlMeeting, whatever its notice. That method
            // decides the next step from the reply's Status.
            handOpenUrlMeeting(r.info);
            m_isLinking = false;
        },
        [this](const TRVHttpError &error) {
            joinFailed(QStringLiteral("meeting/joinMeeting failed: %1").arg(failureCode(error)), TRVMeetingService::failureText(error));
        });
}

void TRVMainViewController::joinFailed(const QString &logLine, const QString &toastText)
{
    // A failed or unreadable join ends the link and says so with the service client's error
    // text; an open password window stays for another try.
    TRVUtil::hideHub();
    TRVLogs::logLevelError(logLine, TRVLogs::TagMeetingControl);
    m_isLinking = false;
    CTToast::toast(toastText);
}

void TRVMainViewController::presentAlert(const QString &message, const QList<std::shared_ptr<TRVAlertAction>> &actions)
{
    auto *alert = TRVBaseAlertController::alertControllerWithTitle(QString(), message);
    alert->setObjectName(QStringLiteral("joinAlert"));
    for (const auto &a : actions)
        alert->addAction(a);
    TRVPresentation::presentViewController(this, alert, TRVPresentAnimator::create());
}

void TRVMainViewController::handOpenUrlMeeting(const TRVMeetingInfo &info)
{
    TRV_ASSERT_MAIN_THREAD();
    const bool in = inMeeting();
    joinLog(QStringLiteral("handOpenUrlMeeting:%1-----%2").arg(int(in)).arg(info.Status));
    QPointer<TRVMainViewController> self(this);
    // startIfId runs from an alert action, possibly after the controller is gone, so it checks
    // self. It also skips info without an Id, so meeting/get is never asked for without one.
    auto startIfId = [self, info](TRVAlertAction *) {
        if (self && !info.Id.isEmpty())
            self->getMeetingInfo(info);
    };
    // appointment captures this unguarded. It runs either at once or from the yes action, and in
    // that case only after self has been checked.
    auto appointment = [this, startIfId] {
        HostStorage::deletOpenInfo();
        presentAlert(localized("Appointment_title"),
                     {TRVAlertAction::actionWithTitle(localized("EarlyStart"), TRVAlertActionStyleDestructive, startIfId),
                      TRVAlertAction::actionWithTitle(localized("Cancel"), TRVAlertActionStyleCancel, {})});
    };
    switch (info.Status) {
    // Status -1 ends the link with no message.
    case -1:
        HostStorage::deletOpenInfo();
        m_isLinking = false;
        return;
    case 7:
        // Status 7 shows the reply's own msg as a toast.
        CTToast::toast(info.msg);
        m_isLinking = false;
        HostStorage::deletOpenInfo();
        return;
    case 0:
        // A booking owner who is already in a meeting first confirms leaving, then gets the
        // early-start offer. A booking owner outside any meeting gets the offer directly. Anyone
        // else gets the meetingNoStart toast.
        if (info.isBookingOwner && in) {
            HostStorage::deletOpenInfo();
            presentAlert(localized("You are in another meeting"),
                         {TRVAlertAction::actionWithTitle(localized("yes"), TRVAlertActionStyleDestructive,
                                                          [self, appointment](TRVAlertAction *) {
                                                              if (self)
                                                                  appointment();
                                                          }),
                          TRVAlertAction::actionWithTitle(localized("NO"), TRVAlertActionStyleCancel, {})});
        } else if (info.isBookingOwner) {
            appointment();
        } else {
            CTToast::toast(localized("meetingNoStart"));
            HostStorage::deletOpenInfo();
        }
        m_isLinking = false;
        return;
    case 5:
        // The password window is created on first use. Its confirm runs the join again with the
        // typed password.
        joinPasswordWin()->runNormal();
        m_isLinking = false;
        return;
    case 6:
        // Reported the same way as a PasswordError notice, but with the localized "Password
        // error!" text instead of the reply's message.
        if (m_joinPasswordWin && m_joinPasswordWin->isVisible())
            NotificationCenter::defaultCenter().post(
                QString::fromLatin1(kErrorLblNotification), nullptr,
                {{QStringLiteral("errorStr"), localized("Password error!")}, {QStringLiteral("dialog"), QStringLiteral("JoinPasswordView")}});
        else
            CTToast::toast(localized("Password error!"));
        m_isLinking = false;
        return;
    case 3:
        // The ended-meeting alert is shown with no actions.
        presentAlert(localized("linkMeetingEnded"), {});
        HostStorage::deletOpenInfo();
        m_isLinking = false;
        return;
    default:
        break;
    }
    m_isLinking = false;
    // For any other status: outside a meeting, the link's meeting is fetched and started straight
    // away. Inside one, the user is either told they are already there or asked to switch.
    if (!in) {
        getMeetingInfo(info);
        return;
    }
    const auto current = TRVSDKHelper::sharedHelper().meetingInfo();
    // Numbers are compared only when the current meeting has a non-empty one, so two empty numbers
    // never count as the same meeting.
    if (current && !current->MeetingNo().isEmpty() && current->MeetingNo() == info.MeetingNo) {
        presentAlert(localized("You are already in this meeting"),
                     {TRVAlertAction::actionWithTitle(localized("OK"), TRVAlertActionStyleDestructive, {})});
        HostStorage::deletOpenInfo();
        return;
    }
    presentAlert(localized("You are in another meeting"),
                 {TRVAlertAction::actionWithTitle(localized("yes"), TRVAlertActionStyleDestructive, startIfId),
                  TRVAlertAction::actionWithTitle(localized("NO"), TRVAlertActionStyleCancel, {})});
    HostStorage::deletOpenInfo();
}

// Requests meeting/get for the info's Id. On any successful reply (its content is never read), the
// start model is built from the join reply's info.
void TRVMainViewController::getMeetingInfo(const TRVMeetingInfo &info)
{
    TRV_ASSERT_MAIN_THREAD();
    HostStorage::deletOpenInfo();
    const QVariantMap body{{QStringLiteral("Id"), info.Id}, {QStringLiteral("Token"), TRVMainFlows::token()}};
    auto start = [this, info](const QVariant &) {
        TRVMessageMeeting m;
        m.setMeetingId(info.Id);
        m.setMeetingNo(info.MeetingNo);
        m.Topic = info.Topic;
        m.DisableAudio = info.MuteAudioJoin;
        m.DisableVideo = info.MuteVideoJoin;
        m.Action = 0;
        m.MeetingType = info.MeetingType;
        m.OrderMode = info.OrderMode;
        m.meetingFromType = 3;
        // An empty password leaves the model's Password as it was constructed.
        if (!info.Password.isEmpty())
            m.Password = info.Password;
        // Kept on the controller because the deferred start below reads m_meetModel when it
        // finally runs.
        m_meetModel = m;
        // The meeting under way when the reply comes decides (not the one when it was asked for:
        // a meeting that ended meanwhile would leave the start waiting for the next one's end).
        VexoSDKMeetingService *service = VexoSDK::sharedSDK().getMeetingService();
        const unsigned int status = service ? unsigned(service->getMeetingStatus()) : 0u;
        if (status == TRVSDKHelper::kStatusInMeeting || status == kStatusDisconnecting || status == kStatusReconnecting) {
            joinLog(QStringLiteral("meeting/get: the link's meeting starts after status 7 (now %1)").arg(status));
            TRVUtil::hideHub();  // the meeting in front leaves first; the start shows it again
            m_isWaitMeeting = true;
            // While disconnecting, no leave command is sent. In the in-meeting and reconnecting
            // statuses, the current meeting is told to leave with command 0.
            if (status != kStatusDisconnecting)
                TRVSDKHelper::sharedHelper().leaveMeetingWithCmd(0);
            return;
        }
        joinLog(QStringLiteral("meeting/get answered: the link's meeting starts"));
        const auto user = TRVLoginManager::sharedManager().userInfo();
        TrackingRepo::shared().trackEvent(StartActionTrackingEvent(qint64(4), user ? user->IMId : QString()));
        // Deferred to a later turn of the event loop instead of starting inside the reply handler.
        Scheduler::instance().async(this, [this] { TRVSDKHelper::sharedHelper().startMeetingWithInfo(m_meetModel); });
    };
    TRVUtil::showHub();
    TRVMainFlows::post(this, QString::fromLatin1(kGetPath), body, start, [](const TRVHttpError &error) {
        // Nothing was set for the start: the link ends here, said as a join's failure is.
        TRVUtil::hideHub();
        TRVLogs::logLevelError(QStringLiteral("meeting/get failed: %1").arg(failureCode(error)), TRVLogs::TagMeetingControl);
        CTToast::toast(TRVMeetingService::failureText(error));
    });
}

// Creates the password window on first use and returns that same window until _removeLimitAlert
// clears it. Its size is fixed to the view's size.
KQWindow *TRVMainViewController::joinPasswordWin()
{
    TRV_ASSERT_MAIN_THREAD();
    if (!m_joinPasswordWin) {
        auto *view = new JoinPasswordView;
        QPointer<TRVMainViewController> self(this);
        // The confirm block holds a QPointer, so a confirm that comes after the controller is gone
        // does nothing.
        view->setConfirmBlock([self](const QString &password) {
            if (!self)
                return;
            self->m_joinPasswordStr = password;
            self->handleJoinMeeting();
        });
        auto *window = new KQWindow(view);
        window->setMinimumSize(view->size());
        window->setMaximumSize(view->size());
        m_joinPasswordWin = window;
    }
    return m_joinPasswordWin;
}

// Afterwards the next joinPasswordWin call builds a new window. A null alert is left alone.
void TRVMainViewController::_removeLimitAlert(QWidget *alert)
{
    if (m_joinPasswordWin) {
        m_joinPasswordWin->stopNormal();
        m_joinPasswordWin->deleteLater();
        m_joinPasswordWin = nullptr;
    }
    if (alert)
        TRVPresentation::dismissController(alert);
}
