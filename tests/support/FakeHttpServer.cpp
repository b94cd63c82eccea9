/*
 * Serves scripted HTTP replies and forwards proxied requests over loopback sockets for tests. Each
 * connection's bytes collect in a per-socket buffer; parseHead splits off one complete request
 * head, the body is taken by Content-Length, and the request is recorded before its reply is
 * chosen from dynamic routes, then fixed routes, then a 404 JSON reply. For HTTPS,
 * LoopbackTcpServer wraps each accepted descriptor in a TLS server socket that presents one key
 * and certificate, made once per process with OpenSSL and also written to a PEM file. The proxy
 * checks Basic credentials, then opens one upstream socket per client, either tunnelling after
 * CONNECT or rewriting an absolute-form request to origin form.
 */
#include "FakeHttpServer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <utility>

bool spinUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    // done() is checked before the clock, so a condition that already holds returns true even with
    // a timeout of 0.
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Flushes deferred deletions as well, so sockets marked with deleteLater are really
        // deleted, and their destroyed handlers run, while the test waits.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Sleeps only when still not done, so the wait does not spin at full speed between event
        // batches.
        if (!done())
            QThread::usleep(200);
    }
    return true;
}

namespace {
// Parses one request head from `buf`; returns the head's length (0 when incomplete).
int parseHead(const QByteArray &buf, QByteArray &method, QByteArray &target, QMap<QByteArray, QByteArray> &headers)
{
    // The head ends at the first blank line; until it has arrived nothing is parsed and the caller
    // waits for more bytes.
    const int end = buf.indexOf("\r\n\r\n");
    if (end < 0)
        return 0;
    // Splits on '\n' only; trimmed() below strips each line's trailing '\r'.
    const QList<QByteArray> lines = buf.left(end).split('\n');
    // "GET /a?b=1 HTTP/1.1" gives method "GET" and target "/a?b=1"; missing parts become empty
    // through value().
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    method = first.value(0);
    target = first.value(1);
    headers.clear();
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        // Skips lines without a name before a colon; a repeated header name keeps only its last
        // value.
        if (colon > 0)
            headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // For "GET / HTTP/1.1\r\n\r\n" end is 14 and 18 is returned, the offset where the body begins.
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
        // '+' becomes a space before percent-decoding, so an encoded "%2B" stays a plus:
        // "a=1+2&b=%2B" gives a = "1 2" and b = "+".
        k.replace('+', ' ');
        v.replace('+', ' ');
        out.insert(QUrl::fromPercentEncoding(k), QUrl::fromPercentEncoding(v));
    }
    return out;
}

namespace {

/// The test process's one TLS identity: an EC P-256 key and a self-signed certificate for
/// 127.0.0.1 and localhost, valid from an hour ago for 30 days (real time: TLS checks the clock).
struct TlsIdentity
{
    QSslCertificate certificate;
    QSslKey key;
    QString pemFile;
};

const TlsIdentity &tlsIdentity()
{
    // A function-local static, so the key and certificate are made once, at the first call, and
    // shared by every HTTPS server and tlsAuthorityFile().
    static const TlsIdentity identity = [] {
        TlsIdentity id;
        EVP_PKEY *pkey = EVP_EC_gen("P-256");
        X509 *cert = X509_new();
        if (!pkey || !cert)
            qFatal("test TLS identity: no key or certificate");
        // Version value 2 means X.509 v3, which the extensions below need.
        X509_set_version(cert, 2);
        // The serial comes from the current seconds, masked to 31 bits so it stays positive.
        ASN1_INTEGER_set(X509_get_serialNumber(cert), long(QDateTime::currentSecsSinceEpoch() & 0x7fffffff));
        // Starting an hour back keeps a small clock difference from making the certificate not yet
        // valid.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 30L * 24 * 3600);
        X509_set_pubkey(cert, pkey);
        X509_NAME *name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1, 0);
        // Issuer equal to subject makes the certificate self-signed.
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        for (const auto &ext : {std::pair<int, const char *>{NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
                                {NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION *e = X509V3_EXT_conf_nid(nullptr, &ctx, ext.first, ext.second);
            if (!e || !X509_add_ext(cert, e, -1))
                qFatal("test TLS identity: extension refused");
            // X509_add_ext keeps its own copy, so the made extension is freed here.
            X509_EXTENSION_free(e);
        }
        if (!X509_sign(cert, pkey, EVP_sha256()))
            qFatal("test TLS identity: not signed");
        // Writes an object into a memory BIO and copies its bytes into a QByteArray before the BIO
        // is freed.
        auto pem = [](auto write) {
            BIO *bio = BIO_new(BIO_s_mem());
            write(bio);
            char *data = nullptr;
            const long n = BIO_get_mem_data(bio, &data);
            QByteArray out(data, int(n));
            BIO_free(bio);
            return out;
        };
        const QByteArray certPem = pem([cert](BIO *b) { PEM_write_bio_X509(b, cert); });
        const QByteArray keyPem = pem([pkey](BIO *b) { PEM_write_bio_PrivateKey(b, pkey, nullptr, nullptr, 0, nullptr, nullptr); });
        // The PEM bytes are copies, so the OpenSSL objects can be freed before the Qt objects are
        // built from them.
        X509_free(cert);
        EVP_PKEY_free(pkey);
        id.certificate = QSslCertificate(certPem, QSsl::Pem);
        id.key = QSslKey(keyPem, QSsl::Ec, QSsl::Pem);
        // Outside every test's home folder, which goes with its test.
        static QTemporaryDir dir;
        id.pemFile = dir.filePath(QStringLiteral("loopback-tls.pem"));
        QFile f(id.pemFile);
        if (!f.open(QIODevice::WriteOnly) || f.write(certPem) != certPem.size())
            qFatal("test TLS identity: cannot write the certificate file");
        return id;
    }();
    return identity;
}

}  // namespace

void LoopbackTcpServer::incomingConnection(qintptr descriptor)
{
    if (!tls) {
        QTcpServer::incomingConnection(descriptor);
        return;
    }
    auto *s = new QSslSocket(this);
    // A descriptor that cannot be adopted is dropped along with its socket.
    if (!s->setSocketDescriptor(descriptor)) {
        delete s;
        return;
    }
    s->setLocalCertificate(tlsIdentity().certificate);
    s->setPrivateKey(tlsIdentity().key);
    // The server never asks clients for a certificate.
    s->setPeerVerifyMode(QSslSocket::VerifyNone);
    // Queued before the handshake starts, so nextPendingConnection hands the socket out at once
    // and readyRead carries decrypted data later.
    addPendingConnection(s);
    s->startServerEncryption();
}

QString FakeHttpServer::tlsAuthorityFile() { return tlsIdentity().pemFile; }

FakeHttpServer::FakeHttpServer(Scheme scheme)
{
    // Set before listen, since incomingConnection reads it for every connection.
    m_server.tls = scheme == Scheme::Https;
    connect(&m_server, &QTcpServer::newConnection, this, &FakeHttpServer::onConnection);
    // Port 0 lets the system pick a free port; port() reports it.
    m_server.listen(QHostAddress::LocalHost, 0);
}

FakeHttpServer::~FakeHttpServer()
{
    m_server.close();
    // Direct children only: a TLS connection's own transport socket is its child and goes with it.
    for (QTcpSocket *s : m_server.findChildren<QTcpSocket *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Handlers are cut first so no readyRead or destroyed slot touches this object's state
        // during teardown.
        disconnect(s, nullptr, this, nullptr);
        s->abort();
        delete s;
    }
}

QString FakeHttpServer::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(m_server.tls ? QStringLiteral("https") : QStringLiteral("http")).arg(port());
}

bool FakeHttpServer::waitForRequests(int count, int timeoutMs)
{
    // Counts every request since construction, not only new ones.
    return spinUntil([&] { return m_requests.size() >= count; }, timeoutMs);
}

void FakeHttpServer::onConnection()
{
    while (QTcpSocket *s = m_server.nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, this, [this, s] { onData(s); });
        // Disconnection deletes the socket later; its destroyed signal then drops its buffer.
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QObject::destroyed, this, [this, s] { m_buffers.remove(s); });
    }
}

void FakeHttpServer::onData(QTcpSocket *s)
{
    QByteArray &buf = m_buffers[s];
    buf += s->readAll();
    // Loops so several requests that arrived in one read are each answered.
    for (;;) {
        FakeRequest r;
        const int head = parseHead(buf, r.method, r.target, r.headers);
        if (!head)
            return;
        // A missing Content-Length counts as an empty body.
        const int len = r.headers.value("content-length").toInt();
        if (buf.size() < head + len)
            return;
        r.body = buf.mid(head, len);
        buf.remove(0, head + len);
        // An origin-form target gets a placeholder scheme and host so QUrl can split it:
        // "/api/x?a=1" gives path "/api/x" and query "a=1".
        const QUrl u = QUrl::fromEncoded(r.target.startsWith('/') ? QByteArray("http://x") + r.target : r.target);
        r.path = u.path();
        r.query = u.query(QUrl::FullyEncoded).toUtf8();
        // Recorded before the reply is chosen, so hung and dropped requests are counted too.
        m_requests.append(r);

        FakeReply reply;
        // A dynamic route wins over a fixed route for the same path.
        if (m_dynamic.contains(r.path))
            reply = m_dynamic[r.path](r);
        else if (m_routes.contains(r.path))
            reply = m_routes[r.path];
        else
            reply = FakeReply::json(R"({"Code":404,"Message":"no route"})", 404);
        // Hang sends nothing and keeps the socket; any bytes still buffered stay unparsed.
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
        // Every reply closes its connection, so each connection serves one reply.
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
        // disconnectFromHost waits for written bytes to go out before closing.
        s->disconnectFromHost();
        return;
    }
}

// ---------------------------------------------------------------------------------------------

FakeHttpProxy::FakeHttpProxy(const QByteArray &user, const QByteArray &password)
{
    // "u" and "p" give "Basic dTpw"; an empty user leaves m_expected empty and no credentials are
    // asked.
    if (!user.isEmpty())
        m_expected = "Basic " + (user + ':' + password).toBase64();
    connect(&m_server, &QTcpServer::newConnection, this, &FakeHttpProxy::onConnection);
    m_server.listen(QHostAddress::LocalHost, 0);
}

FakeHttpProxy::~FakeHttpProxy()
{
    m_server.close();
    // Covers upstream sockets too, so their handlers cannot run while the proxy is destroyed.
    for (QTcpSocket *s : findChildren<QTcpSocket *>())
        disconnect(s, nullptr, this, nullptr);
    // Direct children only: a TLS connection's own transport socket is its child and goes with it.
    for (QTcpSocket *s : m_server.findChildren<QTcpSocket *>(QString(), Qt::FindDirectChildrenOnly)) {
        disconnect(s, nullptr, this, nullptr);
        s->abort();
        delete s;
    }
}

void FakeHttpProxy::onConnection()
{
    while (QTcpSocket *s = m_server.nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, this, [this, s] { onData(s); });
        // Closes the upstream side along with the client and forgets both.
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
    // Once an upstream exists, every later client byte is passed through unparsed.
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
        // Every value received is recorded, wrong ones included.
        if (headers.contains("proxy-authorization"))
            m_auth.append(headers.value("proxy-authorization"));
        // A missing or wrong value gets a 407 and parsing goes on with any request buffered behind
        // it on the same connection.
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
            // "host:443" gives host and port; a target without a port gives port 0.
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
                // Proxy-* headers are the proxy's own and are not sent upstream.
                if (l.toLower().startsWith("proxy-") || l.isEmpty())
                    continue;
                out += l + "\r\n";
            }
            out += "\r\n" + whole.mid(head);
            rewritten = out;
        }
        auto *up = new QTcpSocket(this);
        // From here on this client's data goes straight upstream (see the start of onData).
        m_upstream[client] = up;
        // Guarded pointer so the handlers see when the client was deleted first.
        QPointer<QTcpSocket> c(client);
        const bool tunnel = method == "CONNECT";
        connect(up, &QTcpSocket::connected, this, [c, up, tunnel, rewritten, this] {
            if (!c)
                return;
            if (tunnel)
                c->write("HTTP/1.1 200 Connection established\r\n\r\n");
            else
                up->write(rewritten);
            // Bytes buffered after this request follow the rewritten request, or the tunnel reply,
            // upstream.
            const QByteArray rest = m_buffers.take(c.data());
            if (!rest.isEmpty())
                up->write(rest);
        });
        connect(up, &QTcpSocket::readyRead, this, [c, up] {
            if (c)
                c->write(up->readAll());
        });
        // When the origin closes, the client is closed too and the upstream socket deleted later.
        connect(up, &QTcpSocket::disconnected, this, [c, up] {
            if (c)
                c->disconnectFromHost();
            up->deleteLater();
        });
        up->connectToHost(host, port);
        // One forwarded request per connection; what follows goes through the upstream socket.
        return;
    }
}
