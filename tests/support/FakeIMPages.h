#pragma once
// A messaging page provider for tests: pages that record what the session asks of them (loads,
// function calls with their arguments, cookie clears, disposal) and let the test play the page's
// callbacks through the sink. Ready at once unless `ready` is false (then whenReady waits until
// release()).

#include "messaging/TRVIMPageSink.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

namespace TestSupport {

struct FakeIMPageLog
{
    struct Call
    {
        QString function;
        QStringList arguments;
    };
    std::vector<QUrl> loads;
    std::vector<QString> userAgents;
    std::vector<Call> calls;
    std::vector<QString> scripts;
    std::vector<QUrl> cookieClears;
    QStringList missingFunctions;  // what the page's document does not define
    int pagesMade = 0;
    int disposed = 0;
    TRVIMPageSink *sink = nullptr;  // of the newest page (null once disposed)
};

class FakeIMPage final : public TRVIMWebPage
{
public:
    FakeIMPage(std::shared_ptr<FakeIMPageLog> log, TRVIMPageSink *sink) : m_log(std::move(log)) { m_log->sink = sink; }
    void load(const QUrl &address, const QString &userAgent) override
    {
        m_log->loads.push_back(address);
        m_log->userAgents.push_back(userAgent);
    }
    QString callFunction(const QString &function, const QStringList &arguments) override
    {
        m_log->calls.push_back({function, arguments});
        return QStringLiteral("ok");
    }
    QString evaluate(const QString &script) override
    {
        m_log->scripts.push_back(script);
        return QStringLiteral("ok");
    }
    bool hasFunction(const QString &function) override { return !m_log->missingFunctions.contains(function); }
    void clearCookies(const QUrl &address) override { m_log->cookieClears.push_back(address); }
    void dispose() override
    {
        ++m_log->disposed;
        m_log->sink = nullptr;
        delete this;
    }

private:
    std::shared_ptr<FakeIMPageLog> m_log;
};

class FakeIMPages final : public TRVIMPageProvider
{
public:
    std::shared_ptr<FakeIMPageLog> log = std::make_shared<FakeIMPageLog>();
    bool ready = true;

    void whenReady(const QObject *guard, std::function<void()> readyFn, std::function<void(const QString &)>) override
    {
        if (ready) {
            if (guard)
                readyFn();
            return;
        }
        m_waiting.push_back({guard, std::move(readyFn)});
    }
    TRVIMWebPage *makePage(TRVIMPageSink *sink) override
    {
        ++log->pagesMade;
        return new FakeIMPage(log, sink);
    }
    void release()
    {
        ready = true;
        auto waiting = std::move(m_waiting);
        for (auto &w : waiting)
            if (w.first)
                w.second();
    }
    /// Plays one page callback on the newest page.
    void callback(const QString &name, const QString &text = QString()) const
    {
        if (log->sink)
            log->sink->pageCallback(name, text);
    }
    void mainFrameLoaded(bool ok) const
    {
        if (log->sink)
            log->sink->pageMainFrameLoaded(ok);
    }

private:
    std::vector<std::pair<QPointer<const QObject>, std::function<void()>>> m_waiting;
};

}  // namespace TestSupport
