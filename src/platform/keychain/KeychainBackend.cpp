// The keychain's backend: the freedesktop.org Secret Service (gnome-keyring, KeePassXC, KWallet's
// service) spoken directly over Qt D-Bus. Built into libtalvorine-keychain.so (and linked into
// tests).
//
// Items are generic passwords: one item per (service, account) in the default collection, with the
// attributes "xdg:schema" = "org.qt.keychain", "server" = service, "user" = account and "type" =
// "base64", labelled with the service name, holding the Base64 text of the secret's bytes. That is
// the layout the earlier builds (through QtKeychain) wrote, so items stored by them are found, and
// an item of type "plaintext" holds the bytes as they are.
//
// A job is a short chain of asynchronous calls on the keychain thread (OpenSession and the search
// together, then unlock where an item or collection is locked, read, create or delete; calls that do
// not depend on each other go out together), and jobs run one after another in the order they were
// started, so a write and the read or removal queued after it never overtake each other. A locked item or
// collection is unlocked through the service's prompt; a dismissed prompt is "access denied".

#include "platform/KeychainBackend.h"

#include "SecretTransfer.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QMap>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace {
const QString kDestination = QStringLiteral("org.freedesktop.secrets");
const QString kServicePath = QStringLiteral("/org/freedesktop/secrets");
const QString kServiceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString kCollectionInterface = QStringLiteral("org.freedesktop.Secret.Collection");
const QString kItemInterface = QStringLiteral("org.freedesktop.Secret.Item");
const QString kSessionInterface = QStringLiteral("org.freedesktop.Secret.Session");
const QString kPromptInterface = QStringLiteral("org.freedesktop.Secret.Prompt");
const QString kNoPrompt = QStringLiteral("/");
}  // namespace

/// One secret as the service hands it over: (session, parameters, value, content type).
struct SecretServiceValue
{
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};
Q_DECLARE_METATYPE(SecretServiceValue)
using SecretServiceAttributes = QMap<QString, QString>;
Q_DECLARE_METATYPE(SecretServiceAttributes)

QDBusArgument &operator<<(QDBusArgument &a, const SecretServiceValue &s)
{
    a.beginStructure();
    a << s.session << s.parameters << s.value << s.contentType;
    a.endStructure();
    return a;
}

const QDBusArgument &operator>>(const QDBusArgument &a, SecretServiceValue &s)
{
    a.beginStructure();
    a >> s.session >> s.parameters >> s.value >> s.contentType;
    a.endStructure();
    return a;
}

namespace {
using Kind = KeychainBackend::Kind;
using Status = Keychain::Status;

void registerTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qDBusRegisterMetaType<SecretServiceValue>();
        qDBusRegisterMetaType<SecretServiceAttributes>();
    });
}

QList<QDBusObjectPath> pathsOf(const QVariant &v)
{
    return qdbus_cast<QList<QDBusObjectPath>>(v);
}

QDBusMessage methodCall(const QString &path, const QString &interface, const QString &method)
{
    return QDBusMessage::createMethodCall(kDestination, path, interface, method);
}
}  // namespace

/// One keychain job: a chain of calls, each answered on the keychain thread.
class SecretServiceJob : public QObject
{
    Q_OBJECT
public:
    SecretServiceJob(Kind kind, const QString &service, const QString &account, const QByteArray &secret,
                     KeychainBackend::Finish finish, std::function<void()> ended)
        : m_kind(kind)
        , m_service(service)
        , m_account(account)
        , m_secret(secret)
        , m_finish(std::move(finish))
        , m_ended(std::move(ended))
        , m_bus(QDBusConnection::sessionBus())
    {
    }

    void start()
    {
        if (!m_bus.isConnected()) {
            const QString why = m_bus.lastError().message();
            fail(Status::Unavailable, why.isEmpty() ? QStringLiteral("no D-Bus session bus")
                                                    : QStringLiteral("no D-Bus session bus: %1").arg(why));
            return;
        }
        // The session and the search do not depend on each other: both are asked at once and the
        // job goes on when both have answered (a round trip less before every job's first
        // step; a read at start-up waits for it).
        m_waiting = 2;
        openSession(true);
        search();
    }

private slots:
    void promptCompleted(const QDBusMessage &signal)
    {
        m_bus.disconnect(kDestination, m_promptPath, kPromptInterface, QStringLiteral("Completed"), this,
                         SLOT(promptCompleted(QDBusMessage)));
        auto next = std::move(m_promptNext);
        m_promptNext = nullptr;
        const QList<QVariant> args = signal.arguments();
        const bool dismissed = args.isEmpty() || args.at(0).toBool();
        if (dismissed) {
            fail(Status::Denied, QStringLiteral("the keyring stayed locked (the prompt was dismissed)"));
            return;
        }
        QVariant result;
        if (args.size() > 1)
            result = args.at(1).value<QDBusVariant>().variant();
        if (next)
            next(result);
    }

private:
    using Next = std::function<void(const QDBusMessage &reply)>;

    /// Sends `call`; its reply goes to `next`, an error ends the job (or goes to `onError` when
    /// that is given and returns true).
    void send(const QDBusMessage &call, Next next, std::function<bool(const QDBusError &)> onError = nullptr)
    {
        auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, next = std::move(next), onError = std::move(onError)](QDBusPendingCallWatcher *w) {
                    w->deleteLater();
                    const QDBusMessage reply = w->reply();
                    if (reply.type() == QDBusMessage::ErrorMessage) {
                        const QDBusError error(reply);
                        if (!onError || !onError(error))
                            failOn(error);
                        return;
                    }
                    next(reply);
                });
    }

    void failOn(const QDBusError &error)
    {
        const QString name = error.name();
        Status status = Status::Failed;
        if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
            || name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")
            || name == QLatin1String("org.freedesktop.DBus.Error.Disconnected")
            || name.startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn")))
            status = Status::Unavailable;
        else if (name == QLatin1String("org.freedesktop.Secret.Error.IsLocked")
                 || name == QLatin1String("org.freedesktop.DBus.Error.AccessDenied"))
            status = Status::Denied;
        else if (name == QLatin1String("org.freedesktop.Secret.Error.NoSuchObject"))
            status = Status::NotFound;
        fail(status, QStringLiteral("Secret Service: %1 (%2)").arg(error.message(), name));
    }

    void fail(Status status, const QString &why) { end({status, {}, why}); }

    void end(const Keychain::Result &result)
    {
        if (m_endedOnce)
            return;
        m_endedOnce = true;
        if (!m_session.isEmpty() && m_session != kNoPrompt) {
            QDBusMessage close = methodCall(m_session, kSessionInterface, QStringLiteral("Close"));
            close.setAutoStartService(false);
            m_bus.send(close);
        }
        m_finish(result);
        deleteLater();
        m_ended();
    }

    // ---- the session ----

    void openSession(bool encrypted)
    {
        QDBusMessage call = methodCall(kServicePath, kServiceInterface, QStringLiteral("OpenSession"));
        if (encrypted) {
            if (!m_transfer.generate()) {
                fail(Status::Failed, QStringLiteral("no random numbers for the keychain session"));
                return;
            }
            call << QString::fromLatin1(SecretTransfer::kAlgorithm)
                 << QVariant::fromValue(QDBusVariant(QVariant(m_transfer.publicKey())));
        } else {
            call << QString::fromLatin1(SecretTransfer::kPlain) << QVariant::fromValue(QDBusVariant(QVariant(QString())));
        }
        send(
            call,
            [this, encrypted](const QDBusMessage &reply) {
                const QList<QVariant> out = reply.arguments();
                if (out.size() < 2) {
                    fail(Status::Failed, QStringLiteral("Secret Service: OpenSession answered nothing"));
                    return;
                }
                m_session = qdbus_cast<QDBusObjectPath>(out.at(1)).path();
                if (encrypted) {
                    const QByteArray peer = out.at(0).value<QDBusVariant>().variant().toByteArray();
                    if (!m_transfer.agree(peer)) {
                        m_heldFailure = QStringLiteral("Secret Service: its session key is not acceptable");
                        joined();
                        return;
                    }
                }
                joined();
            },
            [this, encrypted](const QDBusError &error) {
                // A service without the encrypted transfer offers "plain" only (it is on the same
                // machine, behind the user's own bus).
                if (encrypted && error.type() == QDBusError::NotSupported) {
                    openSession(false);
                    return true;
                }
                return holdError(error);
            });
    }

    /// An error of the session or the search waits for the other's answer, so that a session
    /// the service opened meanwhile is known, and closed, when the job ends.
    bool holdError(const QDBusError &error)
    {
        if (!m_heldError.isValid())
            m_heldError = error;
        joined();
        return true;
    }

    /// The session or the search has answered; once both have, the job goes on.
    void joined()
    {
        if (--m_waiting > 0 || m_endedOnce)
            return;
        if (m_heldError.isValid()) {
            failOn(m_heldError);
            return;
        }
        if (!m_heldFailure.isEmpty()) {
            fail(Status::Failed, m_heldFailure);
            return;
        }
        afterSearch();
    }

    SecretServiceAttributes lookupAttributes() const
    {
        SecretServiceAttributes a;
        a.insert(QStringLiteral("xdg:schema"), QStringLiteral("org.qt.keychain"));
        a.insert(QStringLiteral("server"), m_service);
        a.insert(QStringLiteral("user"), m_account);
        return a;
    }

    void search()
    {
        QDBusMessage call = methodCall(kServicePath, kServiceInterface, QStringLiteral("SearchItems"));
        call << QVariant::fromValue(lookupAttributes());
        send(
            call,
            [this](const QDBusMessage &reply) {
                const QList<QVariant> out = reply.arguments();
                const QList<QDBusObjectPath> unlocked = out.size() > 0 ? pathsOf(out.at(0)) : QList<QDBusObjectPath>();
                m_locked = out.size() > 1 ? pathsOf(out.at(1)) : QList<QDBusObjectPath>();
                m_found = unlocked + m_locked;
                joined();
            },
            [this](const QDBusError &error) { return holdError(error); });
    }

    /// The session is open and the account's items are found.
    void afterSearch()
    {
        switch (m_kind) {
        case Kind::Read:
            if (m_found.isEmpty()) {
                fail(Status::NotFound, QStringLiteral("no keychain item for this account"));
                return;
            }
            // Unlocked items come first: only a locked one needs the service's unlock (and
            // perhaps its prompt).
            if (m_locked.contains(m_found.first()))
                unlockThen(m_found.mid(0, 1), [this] { readSecret(m_found.first().path()); });
            else
                readSecret(m_found.first().path());
            break;
        case Kind::Remove:
            if (m_found.isEmpty()) {
                end({Status::Ok, {}, {}});  // nothing to remove is done
                return;
            }
            if (m_locked.isEmpty())
                deleteNext();
            else
                unlockThen(m_locked, [this] { deleteNext(); });
            break;
        case Kind::Write:
            defaultCollection();
            break;
        case Kind::Connect:  // never a job (runJob answers it at once)
            end({Status::Ok, {}, {}});
            break;
        }
    }

    /// Unlocks `objects` (a no-op for unlocked ones; a prompt for locked ones), then `next`.
    void unlockThen(const QList<QDBusObjectPath> &objects, std::function<void()> next)
    {
        QDBusMessage call = methodCall(kServicePath, kServiceInterface, QStringLiteral("Unlock"));
        call << QVariant::fromValue(objects);
        send(call, [this, next](const QDBusMessage &reply) {
            const QList<QVariant> out = reply.arguments();
            const QString prompt = out.size() > 1 ? qdbus_cast<QDBusObjectPath>(out.at(1)).path() : kNoPrompt;
            if (prompt == kNoPrompt || prompt.isEmpty()) {
                next();
                return;
            }
            runPrompt(prompt, [next](const QVariant &) { next(); });
        });
    }

    void runPrompt(const QString &path, std::function<void(const QVariant &)> next)
    {
        m_promptPath = path;
        m_promptNext = std::move(next);
        if (!m_bus.connect(kDestination, path, kPromptInterface, QStringLiteral("Completed"), this,
                           SLOT(promptCompleted(QDBusMessage)))) {
            fail(Status::Failed, QStringLiteral("Secret Service: cannot follow its prompt"));
            return;
        }
        // A service that goes away while its prompt is open never completes it: the job ends
        // instead of holding every later keychain call behind it.
        auto *watcher = new QDBusServiceWatcher(kDestination, m_bus, QDBusServiceWatcher::WatchForUnregistration, this);
        connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
            if (m_promptNext)
                fail(Status::Unavailable, QStringLiteral("the Secret Service went away while it was asking the user"));
        });
        QDBusMessage call = methodCall(path, kPromptInterface, QStringLiteral("Prompt"));
        call << QString();  // no parent window
        send(call, [](const QDBusMessage &) {});
    }

    // ---- read ----

    /// Asks for the item's attributes (how its secret is encoded) and its secret at once.
    void readSecret(const QString &item)
    {
        auto attributes = std::make_shared<std::optional<SecretServiceAttributes>>();
        auto value = std::make_shared<std::optional<SecretServiceValue>>();
        auto both = [this, attributes, value] {
            if (*attributes && *value && !m_endedOnce)
                deliver(**attributes, **value);
        };
        QDBusMessage props = QDBusMessage::createMethodCall(kDestination, item, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                            QStringLiteral("Get"));
        props << kItemInterface << QStringLiteral("Attributes");
        send(props, [attributes, both](const QDBusMessage &reply) {
            const QList<QVariant> out = reply.arguments();
            *attributes = out.isEmpty() ? SecretServiceAttributes()
                                        : qdbus_cast<SecretServiceAttributes>(out.at(0).value<QDBusVariant>().variant());
            both();
        });
        QDBusMessage call = methodCall(item, kItemInterface, QStringLiteral("GetSecret"));
        call << QVariant::fromValue(QDBusObjectPath(m_session));
        send(call, [this, value, both](const QDBusMessage &reply) {
            const QList<QVariant> out = reply.arguments();
            if (out.isEmpty()) {
                fail(Status::Failed, QStringLiteral("Secret Service: GetSecret answered nothing"));
                return;
            }
            *value = qdbus_cast<SecretServiceValue>(out.at(0));
            both();
        });
    }

    void deliver(const SecretServiceAttributes &attributes, const SecretServiceValue &value)
    {
        const bool base64 = attributes.value(QStringLiteral("type")) != QLatin1String("plaintext");
        QByteArray plain;
        if (!m_transfer.hasKey())
            plain = value.value;
        else if (!m_transfer.decrypt(value.parameters, value.value, &plain)) {
            fail(Status::Failed, QStringLiteral("Secret Service: the secret could not be decrypted"));
            return;
        }
        if (!base64) {
            end({Status::Ok, plain, {}});
            return;
        }
        auto decoded = QByteArray::fromBase64Encoding(plain, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            fail(Status::Failed, QStringLiteral("the keychain item does not hold Base64 text"));
            return;
        }
        end({Status::Ok, *decoded, {}});
    }

    // ---- write ----

    void defaultCollection()
    {
        QDBusMessage call = methodCall(kServicePath, kServiceInterface, QStringLiteral("ReadAlias"));
        call << QStringLiteral("default");
        send(call, [this](const QDBusMessage &reply) {
            const QList<QVariant> out = reply.arguments();
            const QString path = out.isEmpty() ? QString() : qdbus_cast<QDBusObjectPath>(out.at(0)).path();
            if (!path.isEmpty() && path != kNoPrompt) {
                unlockThen({QDBusObjectPath(path)}, [this, path] { createItem(path); });
                return;
            }
            // No default keyring yet: the service makes one (asking the user for its password).
            QVariantMap properties;
            properties.insert(QStringLiteral("org.freedesktop.Secret.Collection.Label"), QStringLiteral("Default keyring"));
            QDBusMessage create = methodCall(kServicePath, kServiceInterface, QStringLiteral("CreateCollection"));
            create << properties << QStringLiteral("default");
            send(create, [this](const QDBusMessage &reply) {
                const QList<QVariant> out = reply.arguments();
                const QString collection = out.isEmpty() ? QString() : qdbus_cast<QDBusObjectPath>(out.at(0)).path();
                const QString prompt = out.size() > 1 ? qdbus_cast<QDBusObjectPath>(out.at(1)).path() : kNoPrompt;
                if (!collection.isEmpty() && collection != kNoPrompt) {
                    createItem(collection);
                    return;
                }
                runPrompt(prompt, [this](const QVariant &result) {
                    const QString made = qdbus_cast<QDBusObjectPath>(result).path();
                    if (made.isEmpty() || made == kNoPrompt)
                        fail(Status::Failed, QStringLiteral("Secret Service: no default keyring was made"));
                    else
                        createItem(made);
                });
            });
        });
    }

    void createItem(const QString &collection)
    {
        SecretServiceAttributes attributes = lookupAttributes();
        attributes.insert(QStringLiteral("type"), QStringLiteral("base64"));
        QVariantMap properties;
        properties.insert(QStringLiteral("org.freedesktop.Secret.Item.Label"), m_service);
        properties.insert(QStringLiteral("org.freedesktop.Secret.Item.Attributes"), QVariant::fromValue(attributes));
        SecretServiceValue value;
        value.session = QDBusObjectPath(m_session);
        value.contentType = QStringLiteral("text/plain");
        const QByteArray text = m_secret.toBase64();
        if (!m_transfer.hasKey())
            value.value = text;
        else if (!m_transfer.encrypt(text, &value.parameters, &value.value)) {
            fail(Status::Failed, QStringLiteral("the secret could not be encrypted for the Secret Service"));
            return;
        }
        QDBusMessage call = methodCall(collection, kCollectionInterface, QStringLiteral("CreateItem"));
        call << properties << QVariant::fromValue(value) << true;
        send(call, [this](const QDBusMessage &reply) {
            const QList<QVariant> out = reply.arguments();
            const QString item = out.isEmpty() ? QString() : qdbus_cast<QDBusObjectPath>(out.at(0)).path();
            const QString prompt = out.size() > 1 ? qdbus_cast<QDBusObjectPath>(out.at(1)).path() : kNoPrompt;
            auto written = [this](const QString &made) {
                // One item per account: an older one with other attributes (a "plaintext" one)
                // goes, so that a later read cannot find it first.
                QList<QDBusObjectPath> stale;
                for (const QDBusObjectPath &p : qAsConst(m_found))
                    if (p.path() != made)
                        stale << p;
                m_found = stale;
                m_removingStale = true;
                deleteNext();
            };
            if (!item.isEmpty() && item != kNoPrompt) {
                written(item);
                return;
            }
            runPrompt(prompt, [written](const QVariant &result) { written(qdbus_cast<QDBusObjectPath>(result).path()); });
        });
    }

    // ---- remove ----

    void deleteNext()
    {
        if (m_found.isEmpty()) {
            end({Status::Ok, {}, {}});
            return;
        }
        const QString item = m_found.takeFirst().path();
        auto next = [this](const QDBusMessage &reply) {
            const QList<QVariant> out = reply.arguments();
            const QString prompt = out.isEmpty() ? kNoPrompt : qdbus_cast<QDBusObjectPath>(out.at(0)).path();
            if (prompt == kNoPrompt || prompt.isEmpty())
                deleteNext();
            else
                runPrompt(prompt, [this](const QVariant &) { deleteNext(); });
        };
        send(methodCall(item, kItemInterface, QStringLiteral("Delete")), next, [this](const QDBusError &error) {
            // Gone meanwhile is gone; after a write, a stale item that will not go is not the
            // write's failure.
            if (error.name() == QLatin1String("org.freedesktop.Secret.Error.NoSuchObject")
                || error.type() == QDBusError::UnknownObject || m_removingStale) {
                deleteNext();
                return true;
            }
            return false;
        });
    }

    const Kind m_kind;
    const QString m_service;
    const QString m_account;
    QByteArray m_secret;
    KeychainBackend::Finish m_finish;
    std::function<void()> m_ended;
    QDBusConnection m_bus;
    SecretTransfer m_transfer;
    QString m_session;
    QList<QDBusObjectPath> m_found;   // the account's items, unlocked ones first
    QList<QDBusObjectPath> m_locked;  // those of them that are locked
    int m_waiting = 0;                // answers the job waits for before it goes on (session, search)
    QDBusError m_heldError;
    QString m_heldFailure;
    QString m_promptPath;
    std::function<void(const QVariant &)> m_promptNext;
    bool m_removingStale = false;
    bool m_endedOnce = false;
};

namespace {
/// The jobs not yet ended, oldest first; only the keychain thread touches it.
std::deque<SecretServiceJob *> &queue()
{
    static std::deque<SecretServiceJob *> jobs;
    return jobs;
}

void jobEnded()
{
    queue().pop_front();
    if (!queue().empty())
        queue().front()->start();  // each job starts from the previous one's last answer
}

void runJob(Kind kind, const QString &service, const QString &account, const QByteArray &secret,
            KeychainBackend::Finish finish)
{
    registerTypes();
    if (kind == Kind::Connect) {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        finish(bus.isConnected() ? Keychain::Result{Status::Ok, {}, {}}
                                 : Keychain::Result{Status::Unavailable, {}, QStringLiteral("no D-Bus session bus")});
        return;
    }
    auto *job = new SecretServiceJob(kind, service, account, secret, std::move(finish), &jobEnded);
    queue().push_back(job);
    if (queue().size() == 1)
        job->start();
}

struct Announce
{
    Announce() { KeychainBackend::announce(&runJob); }
} announceOnLoad;
}  // namespace

#include "KeychainBackend.moc"
