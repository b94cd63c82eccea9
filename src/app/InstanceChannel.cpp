/*
 * Lets a second launch hand its link to the running client over a local socket that only this user
 * can reach. claim() resolves the socket path and takes a lock file to decide which process is
 * first. The winner listens; a later process sends one encoded line, retrying on a timer inside a
 * local event loop. On the listening side, onNewConnection caps how many connections are held and
 * sets a deadline for each socket. onReadyRead reads one line, marks the socket done through the
 * "trvDone" property, decodes the line and passes it to the handler.
 */
#include "app/InstanceChannel.h"

#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QEventLoop>
#include <QStandardPaths>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
// Limit applied separately to each connect, write and disconnect wait in send.
constexpr int kWaitMs = 2000;
const QByteArray kOpen = QByteArrayLiteral("open ");
const QByteArray kReopen = QByteArrayLiteral("reopen");
}  // namespace

InstanceChannel::InstanceChannel(QObject *parent) : QObject(parent) {}

InstanceChannel::~InstanceChannel()
{
    if (m_server)
        m_server->close();  // removes the socket file
}

bool InstanceChannel::isPrivateFolder(const QString &dir, QString *why)
{
    // lstat rather than stat, so a link to a folder is seen as a link and refused.
    struct stat st{};
    const QByteArray path = QFile::encodeName(dir);
    if (::lstat(path.constData(), &st) != 0) {
        if (why)
            *why = QStringLiteral("%1: %2").arg(dir, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    QString fault;
    if (!S_ISDIR(st.st_mode))
        fault = QStringLiteral("not a folder (or a link)");
    else if (st.st_uid != ::geteuid())
        fault = QStringLiteral("owned by uid %1").arg(st.st_uid);
    else if ((st.st_mode & 07777) != 0700)
        fault = QStringLiteral("mode %1 instead of 700").arg(st.st_mode & 07777, 0, 8);
    if (fault.isEmpty())
        return true;
    if (why)
        *why = QStringLiteral("%1: %2").arg(dir, fault);
    return false;
}

QString InstanceChannel::socketPath(QString *error)
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) {
        // No usable runtime folder: a folder of our own in the temporary folder, made private
        // (another local user may have made it first; then it is not used).
        dir = QDir::tempPath() + QStringLiteral("/talvorine-") + QString::number(quint64(::geteuid()));
        ::mkdir(QFile::encodeName(dir).constData(), 0700);
    }
    // `error` is filled by isPrivateFolder; the empty result means there is no channel.
    if (!isPrivateFolder(dir, error))
        return QString();
    return QDir(dir).filePath(QStringLiteral("talvorine-instance"));
}

bool InstanceChannel::peerIsThisUser(qintptr descriptor)
{
    struct ucred cred{};
    socklen_t size = sizeof cred;
    // SO_PEERCRED gives the credentials of the process at the other end; a failed call or a short
    // answer counts as another user.
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred)
        return false;
    return cred.uid == ::geteuid();
}

QByteArray InstanceChannel::encode(const Message &message)
{
    // A Reopen ignores its link field.
    if (message.kind == Message::Reopen)
        return kReopen + '\n';
    return kOpen + message.link.toUtf8() + '\n';
}

bool InstanceChannel::decode(const QByteArray &raw, Message *out)
{
    // The size includes the trailing newline, so a whole message is at most 8192 bytes.
    if (raw.size() > kMaxMessage || !raw.endsWith('\n'))
        return false;
    const QByteArray line = raw.left(raw.size() - 1);
    if (line.contains('\n') || line.contains('\r') || line.contains('\0'))
        return false;
    if (line == kReopen) {
        *out = Message{Message::Reopen, QString()};
        return true;
    }
    // Needs the "open " prefix and at least one byte after it.
    if (line.startsWith(kOpen) && line.size() > kOpen.size()) {
        const QString link = QString::fromUtf8(line.mid(kOpen.size()));
        // Decoding replaces invalid UTF-8, so the re-encoded bytes differ from the input and the
        // line is refused.
        if (link.toUtf8() != line.mid(kOpen.size()))
            return false;  // not UTF-8
        *out = Message{Message::Open, link};
        return true;
    }
    return false;
}

bool InstanceChannel::send(const QString &path, const Message &message, QString *error)
{
    const QByteArray data = encode(message);
    // Checked before connecting: 5 prefix bytes plus 1 newline allow a link of at most 8186 UTF-8
    // bytes.
    if (data.size() > kMaxMessage) {
        if (error)
            *error = QStringLiteral("link too long to hand over");
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(kWaitMs)) {
        if (error)
            *error = socket.errorString();
        return false;
    }
    // Checked right after connecting and before any byte is written, so the link never reaches
    // another user's listener.
    if (!peerIsThisUser(socket.socketDescriptor())) {
        socket.abort();
        if (error)
            *error = QStringLiteral("the socket's listener is not this user");
        return false;
    }
    socket.write(data);
    // Counts as written when the wait succeeds or nothing is left pending.
    bool ok = socket.waitForBytesWritten(kWaitMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kWaitMs);
    if (!ok && error)
        *error = socket.errorString();
    return ok;
}

InstanceChannel::Claim InstanceChannel::claim(const QString &link, QString *error)
{
    const QString path = socketPath(error);
    if (path.isEmpty())
        return Claim::Failed;
    const Message message{link.isEmpty() ? Message::Reopen : Message::Open, link};
    // The lock decides who is first; it is released by the system when its holder dies (a lock
    // whose process is gone counts as stale and is taken over).
    m_lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
    // Zero means age alone never makes the lock stale, so a long-running holder keeps it.
    m_lock->setStaleLockTime(0);
    // Zero timeout: the call fails at once if another process holds the lock.
    if (m_lock->tryLock(0)) {
        // Clears a leftover socket file so that listen can bind to the path.
        QLocalServer::removeServer(path);  // a socket left by a client that died
        auto *server = new QLocalServer(this);
        server->setSocketOptions(QLocalServer::UserAccessOption);
        server->setMaxPendingConnections(8);
        if (!server->listen(path)) {
            if (error)
                *error = server->errorString();
            delete server;
            return Claim::Failed;
        }
        m_server = server;
        connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::onNewConnection);
        return Claim::Primary;
    }
    // This process does not hold the lock, so m_lock is left null.
    m_lock.reset();
    // Another client holds the lock; it may still be starting, so try for a short while.
    QString sendError;
    // One immediate try, then up to 19 more, 100 ms apart, each with its own send waits.
    if (send(path, message, &sendError))
        return Claim::HandedOver;
    QEventLoop loop;
    int attempts = 1;
    bool done = false, sent = false;
    std::function<void()> retry = [&] {
        if (send(path, message, &sendError))
            sent = true;
        // attempts counts sends: the first call raises it from 1 to 2, and retrying stops once it
        // reaches 20.
        if (sent || ++attempts >= 20) {
            done = true;
            loop.quit();
            return;
        }
        Scheduler::instance().after(100, &loop, retry);
    };
    Scheduler::instance().after(100, &loop, retry);
    // done is set only inside retry; exec blocks until retry quits the loop.
    if (!done)
        loop.exec();
    if (sent)
        return Claim::HandedOver;
    if (error)
        *error = QStringLiteral("the running client did not answer: %1").arg(sendError);
    return Claim::Failed;
}

void InstanceChannel::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // m_open counts sockets accepted and not yet destroyed.
        if (m_open >= kMaxConnections) {
            // Held connections cost a descriptor each: past the cap a new one is closed at once.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_open;
        // Every path ends in deleteLater, so the count drops when the socket object actually goes.
        connect(socket, &QObject::destroyed, this, [this] { --m_open; });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A sender writes its one line at once: a connection without it in time is closed.
        Scheduler::instance().after(kLineDeadlineMs, socket, [socket] {
            if (!socket->property("trvDone").toBool()) {
                socket->setProperty("trvDone", true);
                socket->abort();
                socket->deleteLater();
            }
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // Bytes may already be buffered before the readyRead connection existed.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void InstanceChannel::onReadyRead(QLocalSocket *socket)
{
    // Once done, further bytes are read and discarded.
    if (socket->property("trvDone").toBool()) {
        socket->readAll();
        return;
    }
    if (!socket->canReadLine()) {
        // No newline yet but more than kMaxMessage bytes buffered: the line can no longer be
        // valid, so it is dropped.
        if (socket->bytesAvailable() > kMaxMessage) {
            socket->setProperty("trvDone", true);
            socket->readAll();
            TRVLogs::logLevelError(QStringLiteral("launch message from another process dropped: longer than %1 bytes")
                                       .arg(kMaxMessage),
                                   TRVLogs::TagStartup);
            socket->disconnectFromServer();
        }
        return;
    }
    // readLine's limit counts a terminating byte, so at most kMaxMessage bytes come back; a longer
    // line comes back without its newline and decode refuses it.
    const QByteArray line = socket->readLine(kMaxMessage + 1);
    socket->setProperty("trvDone", true);
    // Only the first line of a connection is used.
    socket->disconnectFromServer();
    Message message;
    if (!decode(line, &message)) {
        TRVLogs::logLevelError(QStringLiteral("launch message from another process dropped: not a message"), TRVLogs::TagStartup);
        return;
    }
    // With no handler set, a valid message is dropped without a log line.
    if (m_handler)
        m_handler(message);
}
