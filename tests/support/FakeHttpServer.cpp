#include "FakeHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

bool spinUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!done())
            QThread::usleep(200);
    }
    return true;
}

namespace {
// Parses one request head from `buf`; returns the head's length (0 when incomplete).
int parseHead(const QByteArray &buf, QByteArray &method, QByteArray &target, QMap<QByteArray, QByteArray> &headers)
{
    const int end = buf.indexOf("\r\n\r\n");
    if (end < 0)
        return 0;
    const QList<QByteArray> lines = buf.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    method = first.value(0);
    target = first.value(1);
    headers.clear();
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        if (colon > 0)
            headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    return end + 4;
}
}  // namespace

QMap<QString, QString> FakeRequest::form() const
{
    QMap<QString, QString> out;
    for (const QByteArray &pair : body.split('&')) {
        if (pair.isEmpty())
            continue;
        const int eq = pair.indexOf('=');
        QByteArray k = pair.left(eq), v = eq >= 0 ? pair.mid(eq + 1) : QByteArray();
        k.replace('+', ' ');
        v.replace('+', ' ');
        out.insert(QUrl::fromPercentEncoding(k), QUrl::fromPercentEncoding(v));
    }
    return out;
}

FakeHttpServer::FakeHttpServer()
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeHttpServer::onConnection);
    m_server.listen(QHostAddress::LocalHost, 0);
}

FakeHttpServer::~FakeHttpServer()
{
    m_server.close();
    for (QTcpSocket *s : m_server.findChildren<QTcpSocket *>()) {
        disconnect(s, nullptr, this, nullptr);
        s->abort();
        delete s;
    }
}

QString FakeHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

bool FakeHttpServer::waitForRequests(int count, int timeoutMs)
{
    return spinUntil([&] { return m_requests.size() >= count; }, timeoutMs);
}

void FakeHttpServer::onConnection()
{
    while (QTcpSocket *s = m_server.nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, this, [this, s] { onData(s); });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QObject::destroyed, this, [this, s] { m_buffers.remove(s); });
    }
}

void FakeHttpServer::onData(QTcpSocket *s)
{
    QByteArray &buf = m_buffers[s];
    buf += s->readAll();
    for (;;) {
        FakeRequest r;
        const int head = parseHead(buf, r.method, r.target, r.headers);
        if (!head)
            return;
        const int len = r.headers.value("content-length").toInt();
        if (buf.size() < head + len)
            return;
        r.body = buf.mid(head, len);
        buf.remove(0, head + len);
        const QUrl u = QUrl::fromEncoded(r.target.startsWith('/') ? QByteArray("http://x") + r.target : r.target);
        r.path = u.path();
        r.query = u.query(QUrl::FullyEncoded).toUtf8();
        m_requests.append(r);

        FakeReply reply;
        if (m_dynamic.contains(r.path))
            reply = m_dynamic[r.path](r);
        else if (m_routes.contains(r.path))
            reply = m_routes[r.path];
        else
            reply = FakeReply::json(R"({"Code":404,"Message":"no route"})", 404);
        if (reply.kind == FakeReply::Hang) {
            m_hanging.append(s);
            return;
        }
        if (reply.kind == FakeReply::Drop) {
            s->abort();
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n";
        out += "Content-Type: " + reply.contentType + "\r\n";
        if (!reply.withoutLength)
            out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        for (const auto &h : reply.headers)
            out += h.first + ": " + h.second + "\r\n";
        out += "Connection: close\r\n\r\n";
        if (reply.kind == FakeReply::Cut || reply.kind == FakeReply::Stall) {
            out += reply.body.left(reply.partBytes);
            s->write(out);
            s->flush();
            if (reply.kind == FakeReply::Cut)
                s->disconnectFromHost();
            else
                m_hanging.append(s);
            return;
        }
        out += reply.body;
        s->write(out);
        s->disconnectFromHost();
        return;
    }
}

// ---------------------------------------------------------------------------------------------

FakeHttpProxy::FakeHttpProxy(const QByteArray &user, const QByteArray &password)
{
    if (!user.isEmpty())
        m_expected = "Basic " + (user + ':' + password).toBase64();
    connect(&m_server, &QTcpServer::newConnection, this, &FakeHttpProxy::onConnection);
    m_server.listen(QHostAddress::LocalHost, 0);
}

FakeHttpProxy::~FakeHttpProxy()
{
    m_server.close();
    for (QTcpSocket *s : findChildren<QTcpSocket *>())
        disconnect(s, nullptr, this, nullptr);
    for (QTcpSocket *s : m_server.findChildren<QTcpSocket *>()) {
        disconnect(s, nullptr, this, nullptr);
        s->abort();
        delete s;
    }
}

void FakeHttpProxy::onConnection()
{
    while (QTcpSocket *s = m_server.nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, this, [this, s] { onData(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            if (auto up = m_upstream.value(s))
                up->disconnectFromHost();
            m_buffers.remove(s);
            m_upstream.remove(s);
            s->deleteLater();
        });
    }
}

void FakeHttpProxy::onData(QTcpSocket *client)
{
    if (auto up = m_upstream.value(client)) {  // tunnel or forwarded body: pass through
        up->write(client->readAll());
        return;
    }
    QByteArray &buf = m_buffers[client];
    buf += client->readAll();
    for (;;) {
        QByteArray method, target;
        QMap<QByteArray, QByteArray> headers;
        const int head = parseHead(buf, method, target, headers);
        if (!head)
            return;
        const int len = headers.value("content-length").toInt();
        if (buf.size() < head + len)
            return;
        const QByteArray whole = buf.left(head + len);
        buf.remove(0, head + len);
        if (headers.contains("proxy-authorization"))
            m_auth.append(headers.value("proxy-authorization"));
        if (!m_expected.isEmpty() && headers.value("proxy-authorization") != m_expected) {
            ++m_challenged;
            client->write("HTTP/1.1 407 Proxy Authentication Required\r\n"
                          "Proxy-Authenticate: Basic realm=\"test\"\r\nContent-Length: 0\r\n\r\n");
            continue;
        }
        ++m_forwarded;
        QString host;
        quint16 port = 80;
        QByteArray rewritten;
        if (method == "CONNECT") {
            const QList<QByteArray> hp = target.split(':');
            host = QString::fromLatin1(hp.value(0));
            port = quint16(hp.value(1).toUInt());
        } else {
            const QUrl u = QUrl::fromEncoded(target);
            host = u.host();
            port = quint16(u.port(80));
            // Origin form, without the proxy's own header.
            QList<QByteArray> lines = whole.left(head - 4).split('\n');
            QByteArray out = method + ' ' + u.path(QUrl::FullyEncoded).toUtf8() +
                             (u.hasQuery() ? '?' + u.query(QUrl::FullyEncoded).toUtf8() : QByteArray()) +
                             " HTTP/1.1\r\n";
            for (int i = 1; i < lines.size(); ++i) {
                const QByteArray l = lines[i].trimmed();
                if (l.toLower().startsWith("proxy-") || l.isEmpty())
                    continue;
                out += l + "\r\n";
            }
            out += "\r\n" + whole.mid(head);
            rewritten = out;
        }
        auto *up = new QTcpSocket(this);
        m_upstream[client] = up;
        QPointer<QTcpSocket> c(client);
        const bool tunnel = method == "CONNECT";
        connect(up, &QTcpSocket::connected, this, [c, up, tunnel, rewritten, this] {
            if (!c)
                return;
            if (tunnel)
                c->write("HTTP/1.1 200 Connection established\r\n\r\n");
            else
                up->write(rewritten);
            const QByteArray rest = m_buffers.take(c.data());
            if (!rest.isEmpty())
                up->write(rest);
        });
        connect(up, &QTcpSocket::readyRead, this, [c, up] {
            if (c)
                c->write(up->readAll());
        });
        connect(up, &QTcpSocket::disconnected, this, [c, up] {
            if (c)
                c->disconnectFromHost();
            up->deleteLater();
        });
        up->connectToHost(host, port);
        return;
    }
}
