/*
 * Turns each cpp-httplib request into a DevRequest, runs it through the route table and turns the
 * DevResponse back into an httplib reply, logging one redacted line per request. The reply can
 * carry injected faults: a delay, a dropped connection, or a streamed body sent in paced pieces
 * and cut short. Routes are tried in registration order. A thread-local flag lets the server's
 * logger skip requests the routed handler already logged. setAfterResponse must be called before
 * install(), which copies that callback.
 */
#include "Router.h"

#include "core/LogRedaction.h"

#include <httplib.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QStringList>

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

namespace {
// The routed handler sets this after logging. The server logger, which runs next on the same
// thread, reads and clears it so that a request is not logged twice.
thread_local bool t_loggedByHandler = false;

/// Keeps a log line on one line and short.
QString printable(const QString &value, int maxLength = 80)
{
    // Control characters, DEL and the Unicode line and paragraph separators become '?'. With
    // maxLength 3, "abcd" gives "abc..." while "abc" stays as it is, since the cut is only checked
    // when a further character remains.
    QString out;
    out.reserve(qMin(value.size(), maxLength) + 3);
    for (const QChar c : value) {
        if (out.size() >= maxLength) {
            out += QStringLiteral("...");
            break;
        }
        out += (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar(0x2028) || c == QChar(0x2029)) ? QChar('?') : c;
    }
    return out;
}
}  // namespace

DevResponse DevResponse::json(const QJsonObject &object, int status)
{
    DevResponse r;
    r.status = status;
    r.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return r;
}

DevResponse DevResponse::envelope(int code, const QString &message, const QJsonValue &data)
{
    QJsonObject o{{QStringLiteral("Code"), code}, {QStringLiteral("Message"), message}};
    // A null `data` is not undefined, so it still yields "Data": null.
    if (!data.isUndefined())
        o.insert(QStringLiteral("Data"), data);
    return json(o);
}

DevResponse DevResponse::success(const QJsonValue &data) { return envelope(0, QStringLiteral("success"), data); }

DevResponse DevResponse::redirect(const QString &location)
{
    // The body is empty and the content type is text/plain.
    DevResponse r = text(QByteArray(), 302);
    r.headers.append({QByteArray("Location"), location.toUtf8()});
    return r;
}

DevResponse DevResponse::text(const QByteArray &text, int status, const QByteArray &contentType)
{
    DevResponse r;
    r.status = status;
    r.contentType = contentType;
    r.body = text;
    return r;
}

void Router::add(const QString &method, const QString &path, bool caseInsensitive, DevHandler handler)
{
    // The key is lower-cased once here, so dispatch() only has to lower-case the incoming path.
    // With duplicate registrations the earlier route wins, because dispatch() returns on the first
    // match.
    m_routes.push_back(Route{method, caseInsensitive ? path.toLower() : path, caseInsensitive, std::move(handler)});
}

void Router::get(const QString &path, DevHandler handler) { add(QStringLiteral("GET"), path, false, std::move(handler)); }
void Router::post(const QString &path, DevHandler handler) { add(QStringLiteral("POST"), path, false, std::move(handler)); }
void Router::api(const QString &endpoint, DevHandler handler)
{
    add(QStringLiteral("POST"), QStringLiteral("/api/") + endpoint, true, std::move(handler));
}

DevResponse Router::dispatch(const DevRequest &request) const
{
    // Records a path match under another method, which decides between 405 and 404. For example, a
    // GET to "/API/User/Login" with only api("User/Login") registered matches the key, fails on
    // the method and yields 405.
    bool pathKnown = false;
    const QString lower = request.path.toLower();
    for (const Route &route : m_routes) {
        if (route.key != (route.caseInsensitive ? lower : request.path))
            continue;
        pathKnown = true;
        if (route.method != request.method)
            continue;
        try {
            return route.handler(request);
        } catch (const std::exception &e) {
            return DevResponse::json({{QStringLiteral("error"), QStringLiteral("handler failed: %1").arg(QString::fromUtf8(e.what()))}}, 500);
        } catch (...) {
            return DevResponse::json({{QStringLiteral("error"), QStringLiteral("handler failed")}}, 500);
        }
    }
    if (pathKnown)
        return DevResponse::json({{QStringLiteral("error"), QStringLiteral("method not allowed")}}, 405);
    return DevResponse::json({{QStringLiteral("error"), QStringLiteral("no such endpoint")}}, 404);
}

bool Router::isSecretKey(const QString &name)
{
    // The client's own rule: every field devservice logs is a request field.
    return LogRedaction::isSecretKey(name, LogRedaction::Context::Request);
}

QString Router::logLine(const DevRequest &request, const DevResponse &response, double milliseconds)
{
    QStringList fields;
    // Secret names get the placeholder outright, and other values go through LogRedaction and
    // printable(). Headers and body are never logged, and fields appear in QMap key order.
    for (auto it = request.fields.begin(); it != request.fields.end(); ++it) {
        const QString value = isSecretKey(it.key())
                                  ? LogRedaction::placeholder()
                                  : printable(LogRedaction::redact(it.value(), LogRedaction::Context::Request).toString());
        fields.append(printable(it.key(), 40) + QLatin1Char('=') + value);
    }
    // The first arg() fills %1 to %3 and the next two fill status and duration, which gives
    // something like "… POST /api/x 200 12.3ms".
    QString line = QStringLiteral("%1 %2 %3 %4 %5ms")
                       .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs), printable(request.method, 10),
                            printable(request.path, 200))
                       .arg(response.status)
                       .arg(milliseconds, 0, 'f', 1);
    if (!fields.isEmpty())
        line += QStringLiteral(" {") + fields.join(QStringLiteral(", ")) + QLatin1Char('}');
    return line;
}

void Router::install(httplib::Server &server, std::function<void(const QString &)> log) const
{
    // Captures `this`, so the Router must outlive the server. m_pause is read per request, while
    // m_afterResponse was copied at install time.
    auto handle = [this, log](const httplib::Request &req, httplib::Response &res) {
        QElapsedTimer timer;
        timer.start();
        DevRequest request;
        request.method = QString::fromStdString(req.method);
        request.path = QString::fromStdString(req.path);
        // Query and form fields share one map, and for a repeated name the later insert overwrites
        // the earlier one.
        for (const auto &p : req.params)
            request.fields.insert(QString::fromStdString(p.first), QString::fromStdString(p.second));
        for (const auto &h : req.headers)
            request.headers.insert(QString::fromStdString(h.first).toLower(), QString::fromStdString(h.second));
        request.body = QByteArray::fromStdString(req.body);
        for (const auto &f : req.files) {
            const QString name = QString::fromStdString(f.first);
            // A multipart part without a file name is an ordinary form field.
            if (f.second.filename.empty())
                request.fields.insert(name, QString::fromStdString(f.second.content));
            else
                request.files.insert(name, {QString::fromStdString(f.second.filename),
                                            QString::fromStdString(f.second.content_type),
                                            QByteArray::fromStdString(f.second.content)});
        }

        const DevResponse response = dispatch(request);
        // The delay falls after the handler has run and before anything is written. Without a
        // pause function it is skipped.
        if (response.delayMs > 0 && m_pause)
            m_pause(response.delayMs);
        res.status = response.status;
        for (const auto &h : response.headers)
            res.set_header(h.first.toStdString(), h.second.toStdString());
        if (response.dropConnection) {
            // A provider that gives nothing makes the server close the connection mid-answer.
            res.set_content_provider(
                size_t(64), "application/json",
                [](size_t, size_t, httplib::DataSink &) { return false; });
        } else if (response.chunkBytes > 0 || response.cutAfterBytes >= 0) {
            // The provider runs after this lambda returns, so the body is shared to keep it alive.
            const auto body = std::make_shared<std::string>(response.body.toStdString());
            // With no chunk size, each call sends everything still owed, because `length` is never
            // more than the body size.
            const size_t chunk = response.chunkBytes > 0 ? size_t(response.chunkBytes) : body->size() + 1;
            const qint64 cut = response.cutAfterBytes, delay = response.chunkDelayMs;
            const bool stall = response.stallAfterCut;
            auto pause = m_pause;
            res.set_content_provider(body->size(), response.contentType.toStdString(),
                                     [body, chunk, cut, delay, stall, pause](size_t offset, size_t length, httplib::DataSink &sink) {
                                         // Once the cut point is reached, a stall waits up to ten
                                         // minutes, or less if pause() returns early, and then the
                                         // connection is closed.
                                         if (cut >= 0 && offset >= size_t(cut)) {
                                             if (stall && pause)
                                                 pause(10LL * 60 * 1000);
                                             return false;  // closes the connection mid-body
                                         }
                                         // Example: a 100-byte body with chunk 30 and cut 50 sends
                                         // 30 bytes, then min(30, 50-30) = 20 bytes. At offset 50
                                         // the cut applies.
                                         size_t n = std::min(chunk, length);
                                         if (cut >= 0)
                                             n = std::min(n, size_t(cut) - offset);
                                         if (!sink.write(body->data() + offset, n))
                                             return false;
                                         // There is no pause after the last piece.
                                         if (delay > 0 && pause && offset + n < body->size())
                                             pause(delay);
                                         return true;
                                     });
        } else {
            res.set_content(response.body.toStdString(), response.contentType.toStdString());
        }
        if (log)
            log(logLine(request, response, double(timer.nsecsElapsed()) / 1e6));
        // Set even without a log, so the logger below still clears it.
        t_loggedByHandler = true;
    };
    // Requests the server refuses before routing (no Content-Length, bad framing...) are logged
    // here; the logger runs on the same thread right after the handler.
    server.set_logger([log, after = m_afterResponse](const httplib::Request &req, const httplib::Response &res) {
        // Runs for every answer, routed or refused.
        if (after)
            after(req);
        // exchange() resets the flag for the next request handled on this thread.
        if (std::exchange(t_loggedByHandler, false) || !log)
            return;
        DevRequest request;
        request.method = QString::fromStdString(req.method);
        request.path = QString::fromStdString(req.path);
        DevResponse response;
        response.status = res.status;
        log(logLine(request, response, 0.0) + QStringLiteral(" (refused before routing)"));
    });
    // Only these five methods reach dispatch(), and the ".*" pattern hands every path to it.
    server.Get(".*", handle);
    server.Post(".*", handle);
    server.Put(".*", handle);
    server.Delete(".*", handle);
    server.Patch(".*", handle);
}
