#pragma once
// The sign-in delegate (the sign-in page on screen) and the observers of the session manager
// implement this interface; every operation is optional and does nothing by default.

#include <QtGlobal>

class TRVLoginCallbackInfo;

class TRVLoginDelegate
{
public:
    virtual ~TRVLoginDelegate() = default;
    /// A sign-out has begun (its steps take a few seconds: the SDK's sign-out, a meeting to
    /// leave); onLogoutSuccess follows unless the SDK refuses, when the windows switch at once.
    virtual void onLogoutStarted() {}
    /// The sign-out has completed.
    virtual void onLogoutSuccess() {}
    /// A sign-in result: 0 signed in, 1 failed, 2 signed-in-elsewhere question answered,
    /// 3 real-name check required. `msgModel` may be null.
    virtual void onLoginReturn(qint64 type, const TRVLoginCallbackInfo *msgModel)
    {
        Q_UNUSED(type);
        Q_UNUSED(msgModel);
    }
    /// A free-plan time event (type 0: five minutes left, 1: time used up).
    virtual void onTrialUserTimeChange(qint64 type, qint64 time)
    {
        Q_UNUSED(type);
        Q_UNUSED(time);
    }
    /// The meeting SDK's authorisation failed with this code.
    virtual void onVexoSDKAuthReturn(qint32 code) { Q_UNUSED(code); }
};
