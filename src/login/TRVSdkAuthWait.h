#pragma once
// The sign-in pages' wait for the meeting SDK's authorisation: a one-shot continuation, never a
// blocking wait. begin() starts the SDK's authorisation (once per wait) with the page registered
// as an authorisation observer; the first report that finds the wait releases it and the
// continuation runs on the next turn of the main queue (dropped once the page is gone). A new
// begin() replaces a pending wait, whose continuation never runs. Main thread only.

#include <QObject>

#include <functional>
#include <memory>

class TRVSdkAuthWait
{
public:
    /// Whether the SDK is authorised; the check is replaceable (tests), null restores the SDK's.
    static bool sdkAuthorized();
    static void setAuthorizedCheck(std::function<bool()> check);

    /// `page` is the observer (an object with TRVSDKAuthReturnObserver) and the guard.
    void begin(QObject *page);
    /// Sets what runs on release; when the SDK is authorised by now, releases at once.
    void then(std::function<void()> continuation);
    /// Releases a pending wait; false when none was pending.
    bool release();
    bool pending() const { return bool(m_wait); }

private:
    struct Wait
    {
        std::function<void()> then;
    };
    std::shared_ptr<Wait> m_wait;
    QObject *m_page = nullptr;
};
