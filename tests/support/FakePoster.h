#pragma once
// A scripted HTTP transport for the classes that take a poster (the session manager, the SDK
// bridge): every request is kept pending until the test answers it, and every request sent is
// remembered in order.

#include "core/TRVSessionManager.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <deque>
#include <functional>
#include <vector>

namespace TestSupport {

class FakePoster
{
public:
    using Success = std::function<void(const QVariant &reply)>;
    using Failure = std::function<void(const TRVHttpError &error)>;

    struct Request
    {
        QString path;
        QVariantMap body;
        Success ok;
        Failure fail;
    };

    std::deque<Request> pending;
    std::vector<Request> sent;

    /// Records a request (what the class's poster calls).
    void post(const QString &path, const QVariantMap &body, Success ok, Failure fail)
    {
        Request r{path, body, std::move(ok), std::move(fail)};
        sent.push_back(r);
        pending.push_back(std::move(r));
    }

    int count(const QString &path) const
    {
        int n = 0;
        for (const auto &r : sent)
            n += r.path == path;
        return n;
    }
    std::vector<Request> of(const QString &path) const
    {
        std::vector<Request> out;
        for (const auto &r : sent)
            if (r.path == path)
                out.push_back(r);
        return out;
    }
    QStringList paths() const
    {
        QStringList out;
        for (const auto &r : sent)
            out << r.path;
        return out;
    }
    /// Answers the oldest pending request for `path`; false when none is pending.
    bool reply(const QString &path, const QVariantMap &reply)
    {
        Request r;
        if (!take(path, r))
            return false;
        if (r.ok)
            r.ok(reply);
        return true;
    }
    /// Fails the oldest pending request for `path` with `code`; false when none is pending.
    bool fail(const QString &path, int code = -1001)
    {
        Request r;
        if (!take(path, r))
            return false;
        TRVHttpError e;
        e.code = code;
        e.description = QStringLiteral("failed");
        if (r.fail)
            r.fail(e);
        return true;
    }
    void clear()
    {
        pending.clear();
        sent.clear();
    }

private:
    bool take(const QString &path, Request &out)
    {
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            if (it->path == path) {
                out = std::move(*it);
                pending.erase(it);
                return true;
            }
        }
        return false;
    }
};

}  // namespace TestSupport
