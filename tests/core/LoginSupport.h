/*
 * Test doubles stand in for the session manager's outside pieces. FakeTransport becomes the
 * manager's poster, so every request it makes goes to the scripted FakePoster and the test answers
 * it by path. FakeSdk counts the SDK port calls and records sign-in emails and meeting leaves.
 * Page turns each delegate callback into a Result or a counter. EventLog flattens probe tracking
 * events into text lines. install must run before any sign-in for requests to reach the fake, and
 * okReply wrapped around userRecord builds the successful reply the manager decodes.
 */
#pragma once
// Test doubles of the session manager's outside pieces: a scripted HTTP transport, an SDK port
// that records calls, and a sign-in page that records results.

#include "FakePoster.h"

#include "core/TRVLoginManager.h"
#include "core/Tracking.h"

#include <QJsonObject>
#include <QObject>
#include <QVariantMap>

#include <deque>
#include <memory>
#include <vector>

namespace LoginTest {

using Request = TestSupport::FakePoster::Request;

/// Keeps every request pending until the test answers it.
struct FakeTransport : TestSupport::FakePoster
{
    void install(TRVLoginManager &m)
    {
        // The manager's poster passes the body before the path; the lambda puts them into
        // FakePoster::post's path-first order and moves both callbacks in.
        m.setPoster([this](const QVariantMap &body, const QString &path, TRVLoginManager::PostSuccess ok,
                           TRVLoginManager::PostFailure fail) { post(path, body, std::move(ok), std::move(fail)); });
    }
};

struct FakeSdk : TRVLoginSdkPort
{
    // Each counter goes up by one in its matching override, so tests compare it directly with the
    // number of calls the manager made.
    int setUps = 0, observerCalls = 0, authorisations = 0, logouts = 0;
    QStringList logins;
    QList<int> leaves;
    // meetingStatus() returns this value: 0 until a test sets it or a leave changes it.
    unsigned int status = 0;
    // Returned unchanged by isInstanceMeeting().
    bool instant = false;
    void setUpSDK() override { ++setUps; }
    void addObservers(TRVLoginManager *) override { ++observerCalls; }
    void authorizeSDK() override { ++authorisations; }
    void sdkLoginWithEmail(const QString &email, const QString &, bool) override { logins << email; }
    void sdklogout() override { ++logouts; }
    unsigned int meetingStatus() const override { return status; }
    void leaveMeetingWithCmd(int cmd) override
    {
        leaves << cmd;
        // After any leave, meetingStatus() reports 7 whatever the command was.
        status = 7;
    }
    bool isInstanceMeeting() const override { return instant; }
};

class Page : public QObject, public TRVLoginDelegate
{
public:
    struct Result
    {
        qint64 type;
        // False when the callback passed a null info pointer; code is then 0, and msg and data are
        // empty.
        bool hasModel;
        qint64 code;
        QString msg;
        QJsonObject data;
    };
    std::vector<Result> results;
    QList<QPair<qint64, qint64>> trial;
    QList<int> auth;
    int logouts = 0;
    void onLoginReturn(qint64 type, const TRVLoginCallbackInfo *m) override
    {
        results.push_back({type, m != nullptr, m ? m->code : 0, m ? m->msg : QString(), m ? m->data : QJsonObject()});
    }
    void onTrialUserTimeChange(qint64 type, qint64 time) override { trial.append({type, time}); }
    void onVexoSDKAuthReturn(qint32 code) override { auth << code; }
    void onLogoutSuccess() override { ++logouts; }
    QList<qint64> types() const
    {
        QList<qint64> t;
        for (const auto &r : results)
            t << r.type;
        return t;
    }
    QList<qint64> codes() const
    {
        QList<qint64> c;
        for (const auto &r : results)
            c << r.code;
        return c;
    }
};

struct EventLog : TrackingProvider
{
    QStringList lines;  // "type/status/code"
    void trackEvent(const TrackingEventType &e) override
    {
        // Only probe events are recorded: any other event type fails the dynamic_cast and is
        // dropped. Each line joins four fields with slashes (type, status, exception code, client
        // id), e.g. "2/2/4002/13800000001".
        const auto *p = dynamic_cast<const ProbeTrackingEventType *>(&e);
        if (p)
            lines << p->eventType() + "/" + p->eventStatus() + "/" + p->exceptionCode() + "/" + p->clientId();
    }
};

/// A successful sign-in reply with an unprotected block holding the user record.
inline QVariantMap okReply(const QJsonObject &record)
{
    // The inner object goes in as a QVariantMap so the Data block nests like a decoded reply body.
    QJsonObject data{{"CVersion", 0}, {"Data", record}};
    return QVariantMap{{"Code", 0}, {"Message", "success"}, {"Data", data.toVariantMap()}};
}

inline QJsonObject userRecord(const QJsonObject &extra = {})
{
    QJsonObject r{{"UserId", "100001"},        {"EnterpriseId", "77"}, {"Email", "demo.user@example.com"},
                  {"IMId", "13800000001"},     {"Token", "tok-1"},     {"ContactExpires", 0},
                  {"UserName", "Demo User"}};
    // insert replaces an existing key, so extra overrides the defaults; e.g. {"Token", ""}
    // replaces "tok-1" and {"ContactExpires", t} replaces 0.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        r.insert(it.key(), it.value());
    return r;
}

}  // namespace LoginTest
