#pragma once
// One client per user: the first process claims a local socket that only this user can reach;
// a later process hands its launch link (or a plain "show yourself") to the first and exits.
//
// The socket lives in the user's runtime folder ($XDG_RUNTIME_DIR, else Qt's private runtime
// folder of mode 0700, else "talvorine-<uid>" in the temporary folder, made with mode 0700) as
// "talvorine-instance"; the server is created with user-only access. The folder is used only
// when it is a real folder (not a link) owned by this user with mode 0700; otherwise there is no
// channel (claim() fails and the client runs on without it). A sender hands its message only to
// a listener of the same user (the socket's peer credentials). Who
// is first is decided by a lock file beside it ("talvorine-instance.lock", held for the life of
// the process): a lock whose process has died is taken over, and so is the socket it left. A
// later process that finds the lock held hands its message over (retrying for up to 2 s while the
// first one is still starting), or, when nothing answers, runs on without the channel.
//
// Messages are one line each, at most kMaxMessage bytes: "open <link>\n" or "reopen\n". Anything
// longer, unknown or not a line is dropped (and logged by the receiver). The receiver closes a
// connection that has not sent its line within kLineDeadlineMs, and holds at most
// kMaxConnections at once (later ones are closed at once).
//
// claim() is called before any log file is opened; the sender writes no log line and opens no
// window. Received messages are handed on the main thread to the handler set with setHandler().

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;
class QLocalSocket;

class InstanceChannel : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxMessage = 8192;
    static constexpr qint64 kLineDeadlineMs = 2000;
    static constexpr int kMaxConnections = 16;

    enum class Claim { Primary, HandedOver, Failed };
    struct Message
    {
        enum Kind { Reopen, Open } kind = Reopen;
        QString link;
    };
    using Handler = std::function<void(const Message &)>;

    explicit InstanceChannel(QObject *parent = nullptr);
    ~InstanceChannel() override;

    /// The socket's full path for this user; empty (with `error` saying why) when its folder is
    /// not a private folder of this user (isPrivateFolder).
    static QString socketPath(QString *error = nullptr);
    /// True when lstat shows `dir` is a folder (not a link) owned by this user with mode 0700.
    static bool isPrivateFolder(const QString &dir, QString *why = nullptr);
    /// True when the peer of the connected local socket `descriptor` runs as this user.
    static bool peerIsThisUser(qintptr descriptor);
    /// Connections held now (tests).
    int openConnections() const { return m_open; }

    /// Claims the socket (Primary), or sends `link` (empty: a reopen) to the process that holds it
    /// (HandedOver), or neither works (Failed: the caller runs on without a channel; `error` says
    /// why).
    Claim claim(const QString &link, QString *error = nullptr);
    /// Sends one message to the running process; true when it was written.
    static bool send(const QString &path, const Message &message, QString *error = nullptr);

    void setHandler(Handler handler) { m_handler = std::move(handler); }

    /// Reads one message line; nothing when it is not a well-formed message (tests and fuzzing).
    static bool decode(const QByteArray &line, Message *out);
    static QByteArray encode(const Message &message);

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket *socket);

    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    Handler m_handler;
    int m_open = 0;
};
