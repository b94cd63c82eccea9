#pragma once
// A loopback-only HTTP/1.1 server for tests: scripted replies per path, every request recorded;
// plain HTTP, or HTTPS with a certificate for 127.0.0.1 made for the test process (the client
// trusts it once a test names `tlsAuthorityFile()` as the Info setting "EXTRA_CA_FILE").
// Also a loopback HTTP proxy (absolute-form forwarding and CONNECT tunnels) with optional Basic
// authentication that answers 407 without credentials.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

struct FakeRequest
{
    QByteArray method;
    QByteArray target;   // as on the request line
    QString path;        // decoded path without the query
    QByteArray query;
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
    /// The form fields of an urlencoded body (decoded).
    QMap<QString, QString> form() const;
};

struct FakeReply
{
    /// Cut: the head and the first `partBytes` of the body, then the connection closes.
    /// Stall: the same, then the connection stays open and silent.
    enum Kind { Normal, Hang, Drop, Cut, Stall };
    Kind kind = Normal;
    int status = 200;
    QByteArray body = R"({"Code":0,"Message":"","Data":null})";
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;  // extra header fields
    bool withoutLength = false;  // no Content-Length: the body ends when the connection closes
    static FakeReply json(const QByteArray &body, int status = 200) { FakeReply r; r.body = body; r.status = status; return r; }
    int partBytes = 0;  // Cut and Stall
    static FakeReply hang() { FakeReply r; r.kind = Hang; return r; }
    static FakeReply file(const QByteArray &body, const QByteArray &disposition = {})
    {
        FakeReply r;
        r.body = body;
        r.contentType = "application/octet-stream";
        if (!disposition.isEmpty())
            r.headers.append({"Content-Disposition", disposition});
        return r;
    }
    /// A file reply that sends `partBytes` of the body and then cuts or stalls.
    static FakeReply partial(Kind kind, const QByteArray &body, int partBytes)
    {
        FakeReply r = file(body);
        r.kind = kind;
        r.partBytes = partBytes;
        return r;
    }
    static FakeReply drop() { FakeReply r; r.kind = Drop; return r; }
    static FakeReply html(const QByteArray &body, int status = 200)
    {
        FakeReply r;
        r.body = body;
        r.status = status;
        r.contentType = "text/html; charset=utf-8";
        return r;
    }
};

/// A TCP server whose connections are TLS server sockets when `tls` is set.
class LoopbackTcpServer : public QTcpServer
{
public:
    bool tls = false;

protected:
    void incomingConnection(qintptr descriptor) override;
};

class FakeHttpServer : public QObject
{
public:
    enum class Scheme { Http, Https };
    explicit FakeHttpServer(Scheme scheme = Scheme::Http);
    ~FakeHttpServer() override;
    quint16 port() const { return m_server.serverPort(); }
    /// "http://127.0.0.1:<port>", or "https://..." for an HTTPS server.
    QString baseUrl() const;
    /// A PEM file holding the self-signed certificate every HTTPS server of this process presents
    /// (for 127.0.0.1 and localhost); made at the first call.
    static QString tlsAuthorityFile();
    void route(const QString &path, FakeReply reply) { m_routes[path] = reply; }
    void route(const QString &path, std::function<FakeReply(const FakeRequest &)> fn) { m_dynamic[path] = fn; }
    QList<FakeRequest> requests() const { return m_requests; }
    /// Processes events until `count` requests arrived (real-time guard of a few seconds).
    bool waitForRequests(int count, int timeoutMs = 5000);

private:
    void onConnection();
    void onData(QTcpSocket *s);
    LoopbackTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QMap<QString, FakeReply> m_routes;
    QMap<QString, std::function<FakeReply(const FakeRequest &)>> m_dynamic;
    QList<FakeRequest> m_requests;
    QList<QPointer<QTcpSocket>> m_hanging;
};

class FakeHttpProxy : public QObject
{
public:
    /// Empty user: no authentication asked.
    explicit FakeHttpProxy(const QByteArray &user = {}, const QByteArray &password = {});
    ~FakeHttpProxy() override;
    quint16 port() const { return m_server.serverPort(); }
    int forwardedCount() const { return m_forwarded; }
    int challengedCount() const { return m_challenged; }
    /// The Proxy-Authorization values received.
    QList<QByteArray> authorizations() const { return m_auth; }

private:
    void onConnection();
    void onData(QTcpSocket *client);
    QTcpServer m_server;
    QByteArray m_expected;  // "Basic ..." or empty
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QHash<QTcpSocket *, QPointer<QTcpSocket>> m_upstream;
    int m_forwarded = 0;
    int m_challenged = 0;
    QList<QByteArray> m_auth;
};

/// Processes Qt events until `done()` or the real-time guard runs out.
bool spinUntil(const std::function<bool()> &done, int timeoutMs = 5000);
