/*
 * Forwards each test or demo control to the engine owned by the given SDK. Setters that shape
 * answers write the engine's script. Participant and host actions call the engine's remote methods
 * and return the new id or whether the action applied. Queries read back what the client did.
 * Every access goes through engine(), which asserts the main thread, so the driver must only be
 * used there.
 */
#include "platform/sdk/VexoSDKDriver.h"

#include "platform/Scheduler.h"

// Only a reference to the SDK's engine is kept, so the SDK must outlive the driver; the thread is
// checked on each later access, not here.
VexoSDKDriver::VexoSDKDriver(VexoSDK &sdk) : m_engine(sdk.engine()) {}

VexoSDKEngine &VexoSDKDriver::engine() const
{
    // Every public method reaches the engine through this accessor, so calling any of them off the
    // main thread trips the assertion.
    TRV_ASSERT_MAIN_THREAD();
    return m_engine;
}
// Returns the engine's own script by reference, so writes through it change what the engine
// answers from then on; the driver keeps no copy.
VexoSDKScript &VexoSDKDriver::script() { return engine().script(); }

// sdkAuth falls back to the Info settings when a script value is empty, so passing two empty
// strings restores the default key pair.
void VexoSDKDriver::setValidAppKeyAndSecret(const QString &key, const QString &secret)
{
    script().validAppKey = key;
    script().validAppSecret = secret;
}
// sdkAuth checks authResult before anything else, so while it is set even an empty key or secret
// gets this code.
void VexoSDKDriver::setAuthResult(int code) { script().authResult = code; }
void VexoSDKDriver::clearAuthResult() { script().authResult.reset(); }
// login trims the e-mail before looking it up here, so an address registered with surrounding
// spaces can never match.
void VexoSDKDriver::addAccount(const QString &email, const QString &password) { script().accounts.insert(email, password); }
// login checks loginResult before the account list, so this status applies even to an empty e-mail
// or password.
void VexoSDKDriver::setLoginResult(int status, const QString &reason) { script().loginResult = std::make_pair(status, reason); }
void VexoSDKDriver::clearLoginResult() { script().loginResult.reset(); }
// takeForcedError checks the one-shot map first. A failNextCall on the same name therefore wins
// once, and then this persistent code returns.
void VexoSDKDriver::failCall(const QString &call, int code) { script().forcedErrors.insert(call, code); }
void VexoSDKDriver::failNextCall(const QString &call, int code) { script().forcedErrorsOnce.insert(call, code); }
void VexoSDKDriver::clearFailures()
{
    script().forcedErrors.clear();
    script().forcedErrorsOnce.clear();
}
// A second registration of the same number replaces the first.
void VexoSDKDriver::registerMeeting(long long meetingNumber, const VexoSDKSimMeeting &meeting)
{
    script().meetings[meetingNumber] = meeting;
}
void VexoSDKDriver::setLiveStreamResult(int status) { script().liveStreamResult = status; }
void VexoSDKDriver::setCalloutResult(int status) { script().calloutResult = status; }
// Negative delays are clamped, e.g. -50 becomes 0.
void VexoSDKDriver::setConnectDelayMs(qint64 ms) { script().connectDelayMs = std::max<qint64>(0, ms); }
void VexoSDKDriver::setProxyRequiresAuth(bool requires) { script().proxyRequiresAuth = requires; }
QString VexoSDKDriver::lastProxyUser() const { return engine().proxyUser(); }
QString VexoSDKDriver::lastProxyPassword() const { return engine().proxyPassword(); }
void VexoSDKDriver::requestCertificateTrust(const QString &issuedTo) { engine().fireSSLCertVerify(issuedTo); }
bool VexoSDKDriver::certificateTrusted() const { return engine().sslTrusted(); }
void VexoSDKDriver::setSupportVirtualBG(bool support) { engine().settings().supportVirtualBG = support; }
void VexoSDKDriver::setDemoMode(bool on) { script().demoMode = on; }
// The engine constructor already sets this from the Info setting SDK_DEMO_MODE or
// TALVORINE_SDK_DEMO=1, so it can be true without setDemoMode.
bool VexoSDKDriver::demoMode() const { return engine().script().demoMode; }

// Returns whatever id remoteJoin gives; with the defaults the participant joins unmuted, video
// off, role None.
unsigned int VexoSDKDriver::addParticipant(const QString &name, bool audioMuted, bool videoOn, unsigned int role)
{
    VexoSDKEngine::RemoteOptions o;
    o.audioMuted = audioMuted;
    o.videoOn = videoOn;
    o.role = role;
    return engine().remoteJoin(name, o);
}

// H.323 participants join with video on and the default audio state and role.
unsigned int VexoSDKDriver::addH323Participant(const QString &name)
{
    VexoSDKEngine::RemoteOptions o;
    o.h323 = true;
    o.videoOn = true;
    return engine().remoteJoin(name, o);
}

bool VexoSDKDriver::removeParticipant(unsigned int userID) { return engine().remoteLeave(userID); }
// Only the names that actually joined contribute an id, so the result can be shorter than the
// input.
QList<unsigned int> VexoSDKDriver::addParticipants(const QStringList &names) { return engine().remoteJoinMany(names); }
// Returns only the ids that actually left; unknown ids are absent from the result.
QList<unsigned int> VexoSDKDriver::removeParticipants(const QList<unsigned int> &userIDs)
{
    return engine().remoteLeaveMany(userIDs);
}
bool VexoSDKDriver::setAudioMuted(unsigned int userID, bool muted) { return engine().remoteSetAudio(userID, muted); }
bool VexoSDKDriver::setVideoOn(unsigned int userID, bool on) { return engine().remoteSetVideo(userID, on); }
bool VexoSDKDriver::raiseHand(unsigned int userID, bool raise) { return engine().remoteRaiseHand(userID, raise); }
bool VexoSDKDriver::startShare(unsigned int userID) { return engine().remoteStartShare(userID); }
bool VexoSDKDriver::stopShare(unsigned int userID) { return engine().remoteStopShare(userID); }
bool VexoSDKDriver::takeHost(unsigned int userID) { return engine().remoteTakeHost(userID); }
bool VexoSDKDriver::setCoHost(unsigned int userID, bool coHost) { return engine().remoteSetCoHost(userID, coHost); }
bool VexoSDKDriver::spotlight(unsigned int userID, bool on) { return engine().remoteSpotlight(userID, on); }
bool VexoSDKDriver::sendChat(unsigned int fromUserID, const QString &text, bool toSelfOnly)
{
    return engine().remoteSendChat(fromUserID, text, toSelfOnly);
}
void VexoSDKDriver::addQuestion(const QString &sender, const QString &text) { engine().addQuestion(sender, text); }

unsigned int VexoSDKDriver::addWaitingRoomUser(const QString &name) { return engine().remoteJoinWaitingRoom(name); }
bool VexoSDKDriver::admitSelf() { return engine().remoteAdmitSelf(); }
bool VexoSDKDriver::hostStartsMeeting() { return engine().remoteHostStarts(); }

bool VexoSDKDriver::endMeetingByHost() { return engine().remoteEndMeeting(); }
bool VexoSDKDriver::removeSelf() { return engine().remoteRemoveSelf(); }
bool VexoSDKDriver::askSelfToUnmute() { return engine().remoteAskSelfUnmute(); }
bool VexoSDKDriver::muteSelfByHost() { return engine().remoteMuteSelf(); }
bool VexoSDKDriver::allowSelfTalk(bool allow) { return engine().remoteSetSelfTalk(allow); }
bool VexoSDKDriver::promoteSelf(bool promote) { return engine().remotePromoteSelf(promote); }
bool VexoSDKDriver::reconnect() { return engine().remoteReconnect(); }

void VexoSDKDriver::setConnectionQuality(int component, bool sending, int quality)
{
    engine().setConnectionQuality(component, sending, quality);
}
void VexoSDKDriver::setAllConnectionQuality(int quality)
{
    // Covers every integer from Audio to Share inclusive, setting the receiving (false) and the
    // sending (true) side of each to the same quality.
    for (int c = VexoSDKConnectionComponent_Audio; c <= VexoSDKConnectionComponent_Share; ++c) {
        engine().setConnectionQuality(c, false, quality);
        engine().setConnectionQuality(c, true, quality);
    }
}

QList<VexoSDKChatInfo> VexoSDKDriver::chatHistory() const { return engine().chatHistory(); }
QList<std::pair<H323DeviceInfo, int>> VexoSDKDriver::callouts() const { return engine().callouts(); }
VexoSDKUI::JQConfMainWindow *VexoSDKDriver::meetingWindow() const { return engine().meetingWindow(); }
QStringList VexoSDKDriver::callLog() const { return engine().callLog(); }
void VexoSDKDriver::clearCallLog() { engine().clearCallLog(); }
QStringList VexoSDKDriver::lastLiveStream() const { return engine().lastLiveStream(); }
VexoSDKOwnLeave VexoSDKDriver::lastOwnLeave() const { return engine().lastOwnLeave(); }
