#pragma once
// Delegate interfaces of the Vexo meeting SDK. Every operation is optional: the defaults do
// nothing. A delegate is held weakly when it is a QObject (a destroyed delegate simply receives
// nothing); a plain C++ delegate must unset itself before it goes away.

#include "platform/sdk/VexoSDKTypes.h"

#include <QList>
#include <QRect>
#include <QString>

class VexoSDKAuthDelegate
{
public:
    virtual ~VexoSDKAuthDelegate() = default;
    virtual void onVexoSDKAuthReturn(VexoSDKAuthError /*returnValue*/) {}
    virtual void onVexoSDKLogin(VexoSDKLoginStatus /*loginStatus*/, const QString & /*reason*/) {}
    virtual void onVexoSDKLogout() {}
};

class VexoSDKMeetingServiceDelegate
{
public:
    virtual ~VexoSDKMeetingServiceDelegate() = default;
    virtual void onMeetingStatusChange(unsigned int /*state*/, unsigned int /*error*/, unsigned int /*reason*/) {}
};

class VexoSDKMeetingActionControllerDelegate
{
public:
    virtual ~VexoSDKMeetingActionControllerDelegate() = default;
    virtual void onUserJoin(const QList<unsigned int> & /*userIDs*/) {}
    virtual void onUserLeft(const QList<unsigned int> & /*userIDs*/) {}
    virtual void onUserAudioStatusChange(const QList<VexoSDKUserAudioStatus> & /*statuses*/) {}
    virtual void onVideoStatusChange(int /*videoStatus*/, unsigned int /*userID*/) {}
    virtual void onUserInfoUpdate(unsigned int /*userID*/) {}
    virtual void onHostChange(unsigned int /*userID*/) {}
    virtual void onCoHostChange(unsigned int /*userID*/) {}
    virtual void onSpotlightVideoUserChange(bool /*spotlight*/, unsigned int /*userID*/) {}
    virtual void onHostAskUnmute() {}
    /// A participant raised (YES) or lowered (NO) his hand.
    virtual void onUserHandStatusChange(bool /*raised*/, unsigned int /*userID*/) {}
    /// A chat message to everyone or to the own participant.
    virtual void onChatMessageNotification(const VexoSDKChatInfo & /*chat*/) {}
};

class VexoSDKASControllerDelegate
{
public:
    virtual ~VexoSDKASControllerDelegate() = default;
    virtual void onSharingStatus(int /*status*/, unsigned int /*userID*/) {}
};

class VexoSDKMeetingRecordDelegate
{
public:
    virtual ~VexoSDKMeetingRecordDelegate() = default;
    virtual void onRecord2MP4Done(bool /*success*/, const QString & /*path*/) {}
    virtual void onRecord2MP4Progressing(int /*percentage*/) {}
    virtual void onRecordStatus(int /*status*/) {}
    virtual void onCustomizedRecordingSourceReceived(const VexoSDKCustomizedRecordingSource & /*source*/) {}
};

class VexoSDKWaitingRoomDelegate
{
public:
    virtual ~VexoSDKWaitingRoomDelegate() = default;
    virtual void onUserJoinWaitingRoom(unsigned int /*userID*/) {}
    virtual void onUserLeftWaitingRoom(unsigned int /*userID*/) {}
};

class VexoSDKWebinarControllerDelegate
{
public:
    virtual ~VexoSDKWebinarControllerDelegate() = default;
    virtual void onPromoteAttendee2PanelistResultNoti(unsigned int /*result*/) {}
    virtual void onDepromotePanelist2AttendeeResultNoti(unsigned int /*result*/) {}
    virtual void onAttendeeAudioStatusNoti(unsigned int /*userID*/, bool /*canTalk*/, bool /*isMuted*/) {}
    virtual void onSelfAllowTalkNoti() {}
    virtual void onSelfDisallowTalkNoti() {}
    virtual void onAllowAttendeeChatStatusChangedNoti() {}
    virtual void onDisAllowAttendeeChatStatusChangedNoti() {}
    virtual void onAllowPanelistStartVideoNoti() {}
    virtual void onDisAllowPanelistStartVideoNoti() {}
};

class VexoSDKLiveStreamHelperDelegate
{
public:
    virtual ~VexoSDKLiveStreamHelperDelegate() = default;
    virtual void onLiveStreamStatusChange(int /*status*/) {}
};

class VexoSDKH323HelperDelegate
{
public:
    virtual ~VexoSDKH323HelperDelegate() = default;
    virtual void onCalloutStatusReceived(int /*status*/) {}
};

class VexoSDKMeetingUIControllerDelegate
{
public:
    virtual ~VexoSDKMeetingUIControllerDelegate() = default;
    /// The toolbar's invite button was clicked (the SDK's own invite window follows unless
    /// setDisableToolbarInviteButtonClickOriginAction: is on).
    virtual void onToolbarInviteButtonClick() {}
    virtual void onToolbarShareButtonClick() {}
    /// The user chose to leave (cmd 0) or end (cmd 1) in the SDK's own leave flow.
    virtual void onClickLeaveMeeting(int /*cmd*/) {}
    virtual void onAudioSettingMenuButtonClicked() {}
    virtual void onAudioButtonClicked(unsigned int /*userID*/, int /*audioSession*/) {}
};

class VexoSDKNetworkSeviceDelegate  // (sic)
{
public:
    virtual ~VexoSDKNetworkSeviceDelegate() = default;
    /// The proxy asks for credentials; answer with handler->proxyAuth(user, password). The handler
    /// stays valid while the callback runs and until it is answered or the proxy is reconfigured.
    virtual void onProxySettingNotification(VexoSDKProxySettingHelper * /*handler*/) {}
    virtual void onSSLCertVerifyNotification(VexoSDKSSLCertificateInfo * /*info*/) {}
};

// Adopted by clients of the real component; the stand-in offers no callbacks through them.
class VexoSDKPremeetingServiceDelegate
{
public:
    virtual ~VexoSDKPremeetingServiceDelegate() = default;
};
class VexoSDKBreakoutRoomsDelegate
{
public:
    virtual ~VexoSDKBreakoutRoomsDelegate() = default;
};
class VexoSDKPhoneHelperDelegate
{
public:
    virtual ~VexoSDKPhoneHelperDelegate() = default;
};
