#pragma once
// devservice's request routing: a table of (method, path) -> handler, independent of the HTTP
// server so that it can be tested without sockets. API endpoints live under "/api/" and answer
// with the service envelope {"Code", "Message", "Data"}; control endpoints live under
// "/__control/". Every request is logged with its secret values redacted.

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <functional>
#include <vector>

namespace httplib {
class Server;
struct Request;
}

struct DevRequest
{
    QString method;  ///< "GET", "POST", ...
    QString path;    ///< without the query
    QMap<QString, QString> fields;   ///< query and form fields (the last one wins)
    QMap<QString, QString> headers;  ///< keys in lower case
    QByteArray body;
    /// Multipart file parts by field name: (file name, content type, bytes).
    struct File { QString fileName; QString contentType; QByteArray content; };
    QMap<QString, File> files;

    QString field(const QString &name, const QString &fallback = QString()) const { return fields.value(name, fallback); }
    bool hasField(const QString &name) const { return fields.contains(name); }
    /// A yes/no field: "true" (in any case) or "1" is yes, anything else (or none) no.
    bool flag(const QString &name) const
    {
        const QString v = field(name);
        return v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1");
    }
    QString header(const QString &name) const { return headers.value(name.toLower()); }
};

struct DevResponse
{
    int status = 200;
    QByteArray contentType = "application/json; charset=utf-8";
    QByteArray body;
    qint64 delayMs = 0;           ///< injected fault: answer this much later
    bool dropConnection = false;  ///< injected fault: close the connection without an answer
    /// Streamed bodies (files): sent in pieces of `chunkBytes` (0: at once), `chunkDelayMs`
    /// apart; with `cutAfterBytes` >= 0 only that much of the body goes out, then the connection
    /// closes (or, with `stallAfterCut`, stays silent until reset or shutdown). Content-Length
    /// always announces the whole body.
    qint64 chunkBytes = 0;
    qint64 chunkDelayMs = 0;
    qint64 cutAfterBytes = -1;
    bool stallAfterCut = false;
    QList<QPair<QByteArray, QByteArray>> headers;  ///< extra reply headers (e.g. Location)
    /// A 302 to `location`.
    static DevResponse redirect(const QString &location);

    static DevResponse json(const QJsonObject &object, int status = 200);
    /// {"Code": code, "Message": message, "Data": data}; Data is left out when undefined.
    static DevResponse envelope(int code, const QString &message, const QJsonValue &data = QJsonValue::Undefined);
    /// Code 0, Message "success".
    static DevResponse success(const QJsonValue &data = QJsonValue::Undefined);
    DevResponse withStatus(int s) const { DevResponse r = *this; r.status = s; return r; }
    static DevResponse text(const QByteArray &text, int status, const QByteArray &contentType = "text/plain; charset=utf-8");
};

using DevHandler = std::function<DevResponse(const DevRequest &)>;

class Router
{
public:
    void get(const QString &path, DevHandler handler);
    void post(const QString &path, DevHandler handler);
    /// A service endpoint: POST "/api/" + endpoint, matched without regard to case
    /// ("User/GetImToken" and "user/getimtoken" are one endpoint).
    void api(const QString &endpoint, DevHandler handler);

    /// Finds and runs the handler: 404 for unknown paths, 405 for a known path with another
    /// method, 500 when the handler throws. Never throws.
    DevResponse dispatch(const DevRequest &request) const;

    /// The console line of a finished request: time, method, path, status, duration and fields,
    /// with the values of secret fields replaced by "<redacted>".
    static QString logLine(const DevRequest &request, const DevResponse &response, double milliseconds);
    /// Names whose values never reach a log: the client's redaction rule (LogRedaction) for
    /// request fields ("Token", "NewPassword", "SmsCode", "Code", "mobile", ...).
    static bool isSecretKey(const QString &name);

    /// Sends every request of `server` through dispatch() and `log` (one line per request).
    void install(httplib::Server &server, std::function<void(const QString &)> log) const;
    /// How install() waits out a response's injected delay (ServiceState::pause, which reset and
    /// shutdown end early). Without one, delays are not applied.
    void setPause(std::function<bool(qint64 ms)> pause) { m_pause = std::move(pause); }
    /// Called by install()'s logger after every answer, routed or refused (the header deadline
    /// of a kept-alive connection starts again there).
    void setAfterResponse(std::function<void(const httplib::Request &)> after) { m_afterResponse = std::move(after); }

private:
    struct Route
    {
        QString method;
        QString key;  ///< exact path, or lower-cased for API endpoints
        bool caseInsensitive;
        DevHandler handler;
    };
    void add(const QString &method, const QString &path, bool caseInsensitive, DevHandler handler);
    std::vector<Route> m_routes;
    std::function<bool(qint64)> m_pause;
    std::function<void(const httplib::Request &)> m_afterResponse;
};
