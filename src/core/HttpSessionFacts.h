#pragma once
// What the HTTP client needs to know about the session: the signed-in user's token, plan and
// API domain, and the device UUID.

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
    static QString deviceUuid();
    /// Replaces the API base address (tests against a loopback server); empty restores it.
    static void setApiBaseOverride(const QString &base);
    static QString apiBaseOverride();
};
