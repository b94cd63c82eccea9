#include "platform/sdk/VexoSDKDriver.h"

VexoSDKDriver::VexoSDKDriver(VexoSDK &sdk) : m_engine(sdk.engine()) {}

void VexoSDKDriver::setValidAppKeyAndSecret(const QString &key, const QString &secret)
{
    m_engine.validAppKey = key;
    m_engine.validAppSecret = secret;
}
void VexoSDKDriver::setAuthResult(int code) { m_engine.authResult = code; }
void VexoSDKDriver::clearAuthResult() { m_engine.authResult.reset(); }
void VexoSDKDriver::addAccount(const QString &email, const QString &password) { m_engine.accounts.insert(email, password); }
void VexoSDKDriver::setLoginResult(int status, const QString &reason) { m_engine.loginResult = std::make_pair(status, reason); }
void VexoSDKDriver::clearLoginResult() { m_engine.loginResult.reset(); }
void VexoSDKDriver::failCall(const QString &call, int code) { m_engine.forcedErrors.insert(call, code); }
void VexoSDKDriver::failNextCall(const QString &call, int code) { m_engine.forcedErrorsOnce.insert(call, code); }
void VexoSDKDriver::clearFailures()
{
    m_engine.forcedErrors.clear();
    m_engine.forcedErrorsOnce.clear();
}
void VexoSDKDriver::registerMeeting(long long meetingNumber, const VexoSDKSimMeeting &meeting)
{
    m_engine.meetings[meetingNumber] = meeting;
}
void VexoSDKDriver::setLiveStreamResult(int status) { m_engine.liveStreamResult = status; }
void VexoSDKDriver::setCalloutResult(int status) { m_engine.calloutResult = status; }
void VexoSDKDriver::setConnectDelayMs(qint64 ms) { m_engine.connectDelayMs = std::max<qint64>(0, ms); }
void VexoSDKDriver::setProxyRequiresAuth(bool requires) { m_engine.proxyRequiresAuth = requires; }
QString VexoSDKDriver::lastProxyUser() const { return m_engine.proxyUser; }
QString VexoSDKDriver::lastProxyPassword() const { return m_engine.proxyPassword; }
void VexoSDKDriver::requestCertificateTrust(const QString &issuedTo) { m_engine.fireSSLCertVerify(issuedTo); }
bool VexoSDKDriver::certificateTrusted() const { return m_engine.sslTrusted(); }
void VexoSDKDriver::setSupportVirtualBG(bool support) { m_engine.settings().supportVirtualBG = support; }
void VexoSDKDriver::setDemoMode(bool on) { m_engine.demoMode = on; }
bool VexoSDKDriver::demoMode() const { return m_engine.demoMode; }

unsigned int VexoSDKDriver::addParticipant(const QString &name, bool audioMuted, bool videoOn, unsigned int role)
{
    VexoSDKEngine::RemoteOptions o;
    o.audioMuted = audioMuted;
    o.videoOn = videoOn;
    o.role = role;
    return m_engine.remoteJoin(name, o);
}

unsigned int VexoSDKDriver::addH323Participant(const QString &name)
{
    VexoSDKEngine::RemoteOptions o;
    o.h323 = true;
    o.videoOn = true;
    return m_engine.remoteJoin(name, o);
}

bool VexoSDKDriver::removeParticipant(unsigned int userID) { return m_engine.remoteLeave(userID); }
bool VexoSDKDriver::setAudioMuted(unsigned int userID, bool muted) { return m_engine.remoteSetAudio(userID, muted); }
bool VexoSDKDriver::setVideoOn(unsigned int userID, bool on) { return m_engine.remoteSetVideo(userID, on); }
bool VexoSDKDriver::raiseHand(unsigned int userID, bool raise) { return m_engine.remoteRaiseHand(userID, raise); }
bool VexoSDKDriver::startShare(unsigned int userID) { return m_engine.remoteStartShare(userID); }
bool VexoSDKDriver::stopShare(unsigned int userID) { return m_engine.remoteStopShare(userID); }
bool VexoSDKDriver::takeHost(unsigned int userID) { return m_engine.remoteTakeHost(userID); }
bool VexoSDKDriver::setCoHost(unsigned int userID, bool coHost) { return m_engine.remoteSetCoHost(userID, coHost); }
bool VexoSDKDriver::spotlight(unsigned int userID, bool on) { return m_engine.remoteSpotlight(userID, on); }
bool VexoSDKDriver::sendChat(unsigned int fromUserID, const QString &text, bool toSelfOnly)
{
    return m_engine.remoteSendChat(fromUserID, text, toSelfOnly);
}
void VexoSDKDriver::addQuestion(const QString &sender, const QString &text) { m_engine.addQuestion(sender, text); }

unsigned int VexoSDKDriver::addWaitingRoomUser(const QString &name) { return m_engine.remoteJoinWaitingRoom(name); }
bool VexoSDKDriver::admitSelf() { return m_engine.remoteAdmitSelf(); }
bool VexoSDKDriver::hostStartsMeeting() { return m_engine.remoteHostStarts(); }

bool VexoSDKDriver::endMeetingByHost() { return m_engine.remoteEndMeeting(); }
bool VexoSDKDriver::removeSelf() { return m_engine.remoteRemoveSelf(); }
bool VexoSDKDriver::askSelfToUnmute() { return m_engine.remoteAskSelfUnmute(); }
bool VexoSDKDriver::muteSelfByHost() { return m_engine.remoteMuteSelf(); }
bool VexoSDKDriver::allowSelfTalk(bool allow) { return m_engine.remoteSetSelfTalk(allow); }
bool VexoSDKDriver::promoteSelf(bool promote) { return m_engine.remotePromoteSelf(promote); }
bool VexoSDKDriver::reconnect() { return m_engine.remoteReconnect(); }

void VexoSDKDriver::setConnectionQuality(int component, bool sending, int quality)
{
    m_engine.setConnectionQuality(component, sending, quality);
}
void VexoSDKDriver::setAllConnectionQuality(int quality)
{
    for (int c = VexoSDKConnectionComponent_Audio; c <= VexoSDKConnectionComponent_Share; ++c) {
        m_engine.setConnectionQuality(c, false, quality);
        m_engine.setConnectionQuality(c, true, quality);
    }
}

QList<VexoSDKChatInfo> VexoSDKDriver::chatHistory() const { return m_engine.chatHistory(); }
QList<std::pair<H323DeviceInfo, int>> VexoSDKDriver::callouts() const { return m_engine.callouts(); }
VexoSDKUI::JQConfMainWindow *VexoSDKDriver::meetingWindow() const { return m_engine.meetingWindow(); }
