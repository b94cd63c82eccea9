#pragma once
// What the HTTP client needs to know about the session: the signed-in user's token, plan and
// API domain, and the device UUID.
//
// The signed-in user lives in TRVLoginManager, which belongs to the main thread. On the main
// thread current() reads it there; requests built on another thread see the facts as of the last
// main-thread read (every request, every sign-in and sign-out refreshes them).

#include <QString>

class HttpSessionFacts
{
public:
    struct Facts
    {
        QString token;
        bool isVip = false;
        QString apiDomain;
    };
    static Facts current();
    /// Reads the signed-in user again (main thread) and keeps it for other threads.
    static Facts refresh();
    static QString deviceUuid();
    /// Replaces the API base address (tests against a loopback server); empty restores it.
    static void setApiBaseOverride(const QString &base);
    static QString apiBaseOverride();
};
