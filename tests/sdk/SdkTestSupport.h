#pragma once
// Shared fixture of the SDK stand-in tests: one recorder takes every delegate role and writes
// each callback as a short line ("status:3:0:0", "join:16778240"); it also notes any callback
// that arrives while a test is inside an SDK call.

#include "TestSupport.h"
#include "platform/sdk/VexoSDK.h"
#include "platform/sdk/VexoSDKDriver.h"

#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>


class SdkRecorder : public QObject,
                    public VexoSDKAuthDelegate,
                    public VexoSDKMeetingServiceDelegate,
                    public VexoSDKMeetingActionControllerDelegate,
                    public VexoSDKASControllerDelegate,
                    public VexoSDKMeetingRecordDelegate,
                    public VexoSDKWaitingRoomDelegate,
                    public VexoSDKWebinarControllerDelegate,
                    public VexoSDKLiveStreamHelperDelegate,
                    public VexoSDKH323HelperDelegate,
                    public VexoSDKMeetingUIControllerDelegate,
                    public VexoSDKNetworkSeviceDelegate
{
public:
    QStringList events;
    bool inCall = false;
    int reentrant = 0;
    QString lastRecordingPath;
    std::function<void(VexoSDKProxySettingHelper *)> onProxy;
    std::function<void(VexoSDKSSLCertificateInfo *)> onCert;
    std::function<void(unsigned int)> onStatus;

    void add(const QString &e)
    {
        if (inCall)
            ++reentrant;
        events << e;
    }
    static QString ids(const QList<unsigned int> &list)
    {
        QStringList s;
        for (unsigned int i : list)
            s << QString::number(i);
        return s.join(QLatin1Char(','));
    }

    void onVexoSDKAuthReturn(VexoSDKAuthError v) override { add(QStringLiteral("auth:%1").arg(v)); }
    void onVexoSDKLogin(VexoSDKLoginStatus s, const QString &r) override { add(QStringLiteral("login:%1:%2").arg(s).arg(r)); }
    void onVexoSDKLogout() override { add(QStringLiteral("logout")); }
    void onMeetingStatusChange(unsigned int s, unsigned int e, unsigned int r) override
    {
        add(QStringLiteral("status:%1:%2:%3").arg(s).arg(e).arg(r));
        if (onStatus)
            onStatus(s);
    }
    void onUserJoin(const QList<unsigned int> &l) override { add(QStringLiteral("join:") + ids(l)); }
    void onUserLeft(const QList<unsigned int> &l) override { add(QStringLiteral("left:") + ids(l)); }
    void onUserAudioStatusChange(const QList<VexoSDKUserAudioStatus> &l) override
    {
        QStringList s;
        for (const auto &a : l)
            s << QStringLiteral("%1:%2").arg(a.getUserID()).arg(a.getStatus());
        add(QStringLiteral("audio:") + s.join(QLatin1Char(',')));
    }
    void onVideoStatusChange(int s, unsigned int id) override { add(QStringLiteral("video:%1:%2").arg(s).arg(id)); }
    void onUserInfoUpdate(unsigned int id) override { add(QStringLiteral("info:%1").arg(id)); }
    void onHostChange(unsigned int id) override { add(QStringLiteral("host:%1").arg(id)); }
    void onCoHostChange(unsigned int id) override { add(QStringLiteral("cohost:%1").arg(id)); }
    void onSpotlightVideoUserChange(bool on, unsigned int id) override
    {
        add(QStringLiteral("spotlight:%1:%2").arg(on ? 1 : 0).arg(id));
    }
    void onHostAskUnmute() override { add(QStringLiteral("askunmute")); }
    void onUserHandStatusChange(bool r, unsigned int id) override { add(QStringLiteral("hand:%1:%2").arg(r ? 1 : 0).arg(id)); }
    void onChatMessageNotification(const VexoSDKChatInfo &c) override
    {
        add(QStringLiteral("chat:%1:%2").arg(c.senderUserID).arg(c.content));
    }
    void onSharingStatus(int s, unsigned int id) override { add(QStringLiteral("share:%1:%2").arg(s).arg(id)); }
    void onRecord2MP4Done(bool ok, const QString &path) override
    {
        lastRecordingPath = path;
        add(QStringLiteral("mp4:%1").arg(ok ? 1 : 0));
    }
    void onRecordStatus(int s) override { add(QStringLiteral("record:%1").arg(s)); }
    void onUserJoinWaitingRoom(unsigned int id) override { add(QStringLiteral("wrjoin:%1").arg(id)); }
    void onUserLeftWaitingRoom(unsigned int id) override { add(QStringLiteral("wrleft:%1").arg(id)); }
    void onPromoteAttendee2PanelistResultNoti(unsigned int r) override { add(QStringLiteral("promote:%1").arg(r)); }
    void onDepromotePanelist2AttendeeResultNoti(unsigned int r) override { add(QStringLiteral("depromote:%1").arg(r)); }
    void onAttendeeAudioStatusNoti(unsigned int id, bool talk, bool muted) override
    {
        add(QStringLiteral("attendee:%1:%2:%3").arg(id).arg(talk ? 1 : 0).arg(muted ? 1 : 0));
    }
    void onSelfAllowTalkNoti() override { add(QStringLiteral("selftalk:1")); }
    void onSelfDisallowTalkNoti() override { add(QStringLiteral("selftalk:0")); }
    void onLiveStreamStatusChange(int s) override { add(QStringLiteral("live:%1").arg(s)); }
    void onCalloutStatusReceived(int s) override { add(QStringLiteral("callout:%1").arg(s)); }
    void onToolbarInviteButtonClick() override { add(QStringLiteral("ui:invite")); }
    void onToolbarShareButtonClick() override { add(QStringLiteral("ui:share")); }
    void onClickLeaveMeeting(int cmd) override { add(QStringLiteral("ui:leave:%1").arg(cmd)); }
    void onAudioSettingMenuButtonClicked() override { add(QStringLiteral("ui:audiomenu")); }
    void onAudioButtonClicked(unsigned int id, int v) override { add(QStringLiteral("ui:audio:%1:%2").arg(id).arg(v)); }
    void onProxySettingNotification(VexoSDKProxySettingHelper *h) override
    {
        add(QStringLiteral("proxy:%1").arg(h->getProxyDescription()));
        if (onProxy)
            onProxy(h);
    }
    void onSSLCertVerifyNotification(VexoSDKSSLCertificateInfo *i) override
    {
        add(QStringLiteral("cert:%1").arg(i->getCertIssuedTo()));
        if (onCert)
            onCert(i);
    }
};

class SdkTest : public ::testing::Test
{
public:
    VexoSDK &sdk = VexoSDK::sharedSDK();
    VexoSDKDriver driver;
    SdkRecorder rec;

    VexoSDKAuthService *auth() { return sdk.getAuthService(); }
    VexoSDKMeetingService *meeting() { return sdk.getMeetingService(); }
    VexoSDKMeetingActionController *action() { return meeting()->getMeetingActionController(); }

    void SetUp() override
    {
        sdk.initSDK(false);
        setAllDelegates(&rec);
    }
    void setAllDelegates(SdkRecorder *r)
    {
        auth()->setDelegate(r);
        meeting()->setDelegate(r);
        action()->setDelegate(r);
        meeting()->getASController()->setDelegate(r);
        meeting()->getRecordController()->setDelegate(r);
        meeting()->getWaitingRoomController()->setDelegate(r);
        meeting()->getWebinarController()->setDelegate(r);
        meeting()->getLiveStreamHelper()->setDelegate(r);
        meeting()->getH323Helper()->setDelegate(r);
        meeting()->getMeetingUIController()->setDelegate(r);
        sdk.getNetworkService()->setDelegate(r);
    }
    /// Runs an SDK call with the re-entrancy check armed.
    template <typename F>
    auto call(F f)
    {
        rec.inCall = true;
        auto result = f();
        rec.inCall = false;
        return result;
    }
    void run(qint64 ms = 5000) { TestSupport::scheduler().advance(ms); }
    QStringList take()
    {
        QStringList e = rec.events;
        rec.events.clear();
        return e;
    }
    QStringList takeStatuses()
    {
        QStringList out;
        for (const QString &e : take())
            if (e.startsWith(QLatin1String("status:")))
                out << e.mid(7);
        return out;
    }
    void authorize()
    {
        ASSERT_EQ(auth()->sdkAuth(appKey(), appSecret()), VexoSDKError_Success);
        run(1000);
        ASSERT_TRUE(auth()->isAuthorized());
    }
    void signIn()
    {
        authorize();
        ASSERT_EQ(auth()->login(QStringLiteral("ann@example.com"), QStringLiteral("im-token"), false), VexoSDKError_Success);
        run(1000);
        ASSERT_TRUE(auth()->isLoggedIn());
        take();
    }
    static QString appKey() { return QStringLiteral("DevAppKeyTalvorineStandIn00000000000"); }
    static QString appSecret() { return QStringLiteral("DevAppSecretTalvorineStandIn00000000"); }
    /// Signs in and starts meeting 123456789 as its host.
    void startAsHost()
    {
        signIn();
        VexoSDKStartMeetingElements el;
        el.meetingNumber = 123456789;
        el.participantId = QStringLiteral("ann@example.com");
        ASSERT_EQ(meeting()->startMeeting(el), VexoSDKError_Success);
        run();
        ASSERT_EQ(meeting()->getMeetingStatus(), VexoSDKMeetingStatus_InMeeting);
        take();
    }
    /// Joins meeting `number` (signed out), as "Bob".
    VexoSDKError join(long long number, const QString &password = QString())
    {
        VexoSDKJoinMeetingElements el;
        el.meetingNumber = number;
        el.displayName = QStringLiteral("Bob");
        el.password = password;
        return call([&] { return meeting()->joinMeeting(el); });
    }
    unsigned int selfID()
    {
        for (unsigned int id : action()->getParticipantsList())
            if (auto u = action()->getUserByUserID(id); u && u->isMySelf())
                return id;
        return 0;
    }
};
