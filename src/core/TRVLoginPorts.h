#pragma once
// What the session manager needs from outside the core layer, as small interfaces filled at
// start-up:
//
// - TRVLoginSdkPort: the meeting SDK as the session manager uses it (set-up, authorisation,
//   sign-in and sign-out, the current meeting). The default talks to the SDK's public API
//   directly; the SDK bridge installs its own port when it is built.
// - TRVLoginUiHooks: the interface pieces of the application layer (the signed-in-elsewhere
//   question in a modal window, the messaging sign-out).
// - The HTTP transport (TRVLoginManager::setPoster), replaced in tests.

#include <QList>
#include <QString>

#include <functional>

class TRVLoginManager;

class TRVLoginSdkPort
{
public:
    virtual ~TRVLoginSdkPort() = default;
    /// Creates and starts the SDK: its default log off (file size 50), initialised without the
    /// customised UI. Called once per process.
    virtual void setUpSDK() = 0;
    /// Routes the SDK's authorisation, meeting-status and meeting-action callbacks to `manager`
    /// (each observer kept once).
    virtual void addObservers(TRVLoginManager *manager) = 0;
    /// Runs the SDK authorisation; the result arrives as onVexoSDKAuthReturn.
    virtual void authorizeSDK() = 0;
    /// Signs in to the SDK; the result arrives as onVexoSDKLogin (1 signed in, 2 failed).
    virtual void sdkLoginWithEmail(const QString &email, const QString &password, bool rememberMe) = 0;
    /// Leaves a running meeting and signs out of the SDK; onVexoSDKLogout follows (also when the
    /// SDK was not signed in).
    virtual void sdklogout() = 0;
    /// The SDK's meeting status (3 = in the meeting).
    virtual unsigned int meetingStatus() const = 0;
    /// Leaves the current meeting with the command (0 = leave).
    virtual void leaveMeetingWithCmd(int cmd) = 0;
    /// Whether the current meeting was started on the spot (an instant meeting).
    virtual bool isInstanceMeeting() const = 0;
};

class TRVLoginUiHooks
{
public:
    /// Asks the signed-in-elsewhere question modally. Returns when the question has closed;
    /// `confirm` runs (inside the call, after the modal session ended) only when the user
    /// confirmed taking over.
    using KickingQuestion = std::function<void(const std::function<void()> &confirm)>;
    /// Ends the messaging session.
    using LogoutIM = std::function<void()>;

    static void setKickingQuestion(KickingQuestion question);
    static void setLogoutIM(LogoutIM logout);
    /// Without an installed question the take-over is declined (logged): the user is not
    /// signed in without having been asked.
    static void askKickingConfirm(const std::function<void()> &confirm);
    static void logoutIM();
};
