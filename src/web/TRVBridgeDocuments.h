#pragma once
// How a page's script bridge reaches its documents: the one mechanism behind the main pages'
// `app` (TRVJSOCHelper) and the messaging page's (TRVIMPage).
//
// - Operations live on small groups (TRVBridgeOperations subclasses, Q_INVOKABLE forwarders).
// - At each window-object clear of a watched frame whose document's own origin passes the
//   owner's check, the frame gets a document handle (TRVJSOCDocument) with a fresh set of
//   groups; a constant script makes one plain function per operation name over them and puts
//   them on a plain, frozen `app`. The page never reaches a group or one of the engine's method
//   objects.
// - A document's handle is dropped when the frame's next document is installed or refused, when
//   the frame goes, or on dropAll(). Dropping disconnects its groups at once (a forwarder of a
//   disconnected group does nothing and returns its empty result; the page's functions throw
//   "app.<name>: this page is no longer connected to the client") and deletes them only on a
//   later turn of the event loop: the engine may be inside a call of one of them (a page's
//   argument getter or toString that removes the frame runs while the engine converts the
//   argument, and the engine then calls the method on the object it had already looked up).
// - No page script runs inside a call on a child frame's `app` (TRVBridgeCalls): the page may
//   remove that frame from such script, and the engine does not survive the removal of a frame
//   whose bridge object is inside a call (a crash in about one call in seven, even with the
//   groups alive). A child frame's groups count their calls; what would run page script during
//   one waits until it has returned (the main pages' calls of page functions, the messaging
//   page's callbacks to its session). The engine also runs page script when a window closes,
//   hides or changes focus (blur, focus) and when a page loads or reloads (beforeunload), so an
//   operation that may do any of these, itself or through a notification, a delegate or a
//   proxy message, is marked TRV_ACTS_ON_WINDOWS: on a child frame's `app` the whole operation
//   waits the same way (the call gives its empty result at once). Everything that waits is one
//   queue, in the order handed over, drained once per turn. The main frame is never removed:
//   its calls stay as they are.
// - What waits is bounded (a page's loop runs whole before the queue drains): at most
//   kMaxWaiting tasks and kMaxWaitingBytes of the page's data they copied; a task that would go
//   over is refused (never runs) and logged, one line at most every kRefusalLogMs with the count.
// Main thread only.

#include <QHash>
#include <QMetaMethod>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <functional>
#include <vector>

class QWebFrame;

#ifndef Q_MOC_RUN
/// Marks a page operation (between Q_INVOKABLE and its result type) that may close, hide or focus
/// a window, or load or reload a page, itself or through a notification, a delegate, a proxy
/// message or the meeting SDK's windows: on a child frame's `app` it acts on a later turn, once no
/// call on a child frame's `app` is in progress, and the call gives its empty result (moc keeps
/// the mark as the method's tag). moc reads the mark before `int`, `long` or `double` as part of
/// the type, so a marked yes/no operation returns qint64 (the same number on the page).
#define TRV_ACTS_ON_WINDOWS
#endif

/// A group of page operations on an object of its own.
class TRVBridgeOperations : public QObject
{
    Q_OBJECT
    /// Read by the page's functions after a call whose arguments could run page code.
    Q_PROPERTY(bool connected READ isConnected)
public:
    explicit TRVBridgeOperations(QObject *parent = nullptr) : QObject(parent) {}
    bool isConnected() const { return m_connected; }
    /// The document went: every forwarder does nothing from now on, and the engine finds each
    /// operation's name as a plain value (a dynamic property, which it looks up before methods),
    /// so the page's functions see no operation and throw before calling.
    void disconnectFromDocument();

protected:
    /// Deferred deletion is ignored (the engine offers deleteLater to scripts): only the
    /// document handle ends its groups.
    bool event(QEvent *e) override;
    /// What every forwarder asks before acting.
    bool live() const { return m_connected; }

private:
    bool m_connected = true;
};

/// Calls on the `app` of a child frame's document in progress, across every bridge (main
/// thread). While one is, no page script may run: the bridges ask insideChildFrameCall() before
/// they run any and hand it to afterChildFrameCalls() instead.
class TRVBridgeCalls
{
public:
    /// The most tasks that wait at once (each a few hundred bytes of its own, and the drain runs
    /// them all in one turn).
    static constexpr int kMaxWaiting = 10000;
    /// The most page data the waiting tasks hold together (arguments, a page function's script,
    /// a callback's text; text counts two bytes a character, as held).
    static constexpr qint64 kMaxWaitingBytes = 16 * 1024 * 1024;
    /// At most one line about refused tasks in this time (the next one counts those between).
    static constexpr qint64 kRefusalLogMs = 10000;

    /// Whether a call on a child frame's `app` is in progress.
    static bool insideChildFrameCall();
    /// Runs `task` on a later turn of the event loop once no call on a child frame's `app` is in
    /// progress, after the tasks handed over before it; never once `guard` is gone. `what` names
    /// it in the log (an operation's or page function's name, never page data) and `bytes` is
    /// the page data it holds (sizeOf). False, the task dropped and the refusal logged, when it
    /// would take what waits over kMaxWaiting tasks or kMaxWaitingBytes.
    static bool afterChildFrameCalls(const QObject *guard, std::function<void()> task, const QString &what, qint64 bytes);
    /// Runs `task` now when no call on a child frame's `app` is in progress and nothing handed
    /// over waits; otherwise behind what waits (afterChildFrameCalls, bounded as there): what a
    /// page sends keeps its order whichever frame sent it.
    static bool inOrder(const QObject *guard, std::function<void()> task, const QString &what, qint64 bytes);
    /// The page data a value holds, as waiting counts it: text, bytes, and the members (and keys)
    /// of lists and maps; anything else a variant's own size.
    static qint64 sizeOf(const QVariant &value);
    /// How many tasks wait and the page data they hold, whether a drain of them is queued (at
    /// most one), and how many were refused since the process started, for tests.
    static int waitingCount();
    static qint64 waitingBytes();
    static bool drainQueued();
    static int refusedCount();

    /// Whether the operation is marked TRV_ACTS_ON_WINDOWS.
    static bool actsOnWindows(const QMetaMethod &method);
    /// Hands a call of `method` on `group` over to afterChildFrameCalls (named by the method,
    /// bounded by its arguments' sizeOf): its arguments (the engine's, as qt_metacall gets them)
    /// are copied now, and `invoke` gets them on the later turn (the result slot null).
    static void deferCall(const QObject *group, const QMetaMethod &method, void **arguments,
                          std::function<void(void **)> invoke);

    /// One call on a child frame's group, for its whole length (TRVChildFrameOperations).
    class Scope
    {
    public:
        Scope();
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
    };
};

/// A group made for a child frame's document: the same operations, each call (and each read of
/// a field) counted by TRVBridgeCalls for its whole length. The engine calls a bridge object's
/// methods through its qt_metacall, so the count costs the main frame's groups nothing.
template <typename Ops>
class TRVChildFrameOperations final : public Ops
{
public:
    using Ops::Ops;
    int qt_metacall(QMetaObject::Call call, int id, void **arguments) override
    {
        if (call == QMetaObject::InvokeMetaMethod && this->live()) {
            const QMetaMethod method = this->metaObject()->method(id);
            if (TRVBridgeCalls::actsOnWindows(method)) {
                // The whole operation waits; the engine's result slot keeps its empty value.
                TRVBridgeCalls::deferCall(this, method, arguments, [this, id](void **later) {
                    Ops::qt_metacall(QMetaObject::InvokeMetaMethod, id, later);
                });
                return -1;
            }
        }
        const TRVBridgeCalls::Scope scope;
        return Ops::qt_metacall(call, id, arguments);
    }
};

/// One document's hold on a bridge: the operation groups made for that document alone, their
/// parent. The page sees it only for the moment the fixed gathering script runs.
class TRVJSOCDocument : public QObject
{
    Q_OBJECT
public:
    explicit TRVJSOCDocument(QObject *parent) : QObject(parent) {}
    void add(TRVBridgeOperations *ops);
    /// The groups, for the gathering script only (it keeps them in its closures).
    Q_INVOKABLE QVariantList operationGroups() const;
    /// Disconnects the groups now and deletes the handle on a later turn of the event loop.
    void retire();

protected:
    bool event(QEvent *e) override;

private:
    QList<TRVBridgeOperations *> m_operations;
    bool m_retired = false;
};

class TRVBridgeDocuments : public QObject
{
    Q_OBJECT
public:
    /// Whether a document of this origin (scheme, host and port only) gets `app`.
    using OriginCheck = std::function<bool(const QUrl &origin)>;
    /// Makes a document's group (`childFrame`: for a child frame's document).
    using Maker = std::function<TRVBridgeOperations *(bool childFrame)>;

    /// `what` and `logTag` name the bridge in its log lines.
    TRVBridgeDocuments(OriginCheck check, const QString &what, quint64 logTag, QObject *parent);

    /// A group every document gets (made anew for each one): `Ops(owner)`, counted by
    /// TRVBridgeCalls in child frames (TRVChildFrameOperations).
    template <typename Ops, typename Owner>
    void addGroup(Owner *owner)
    {
        addGroup(&Ops::staticMetaObject, [owner](bool childFrame) -> TRVBridgeOperations * {
            if (childFrame)
                return new TRVChildFrameOperations<Ops>(owner);
            return new Ops(owner);
        });
    }
    void addGroup(const QMetaObject *meta, Maker make);
    QList<const QMetaObject *> groupTypes() const;
    /// Installs `app` at each window-object clear of `frame` and drops its document with it.
    void watch(QWebFrame *frame);
    /// The document handles alive now (one per frame whose document has `app`).
    int count() const { return m_documents.size(); }
    /// Drops every document: their functions throw from now on.
    void dropAll();
    /// A set of groups that belongs to no document (made at the first call), for tests.
    QVariantList detachedGroups();

    /// The document's own origin in `frame` (after any redirect), as a URL.
    static QUrl originOf(QWebFrame *frame);
    /// Which document `frame` holds: a number that changes with each new document of a watched
    /// frame (each window-object clear), whatever its origin. A task for a document compares it.
    quint64 documentSerial(QWebFrame *frame) const { return m_serials.value(frame); }

private:
    void exposeTo(QWebFrame *frame);
    void drop(QWebFrame *frame);

    struct Group
    {
        const QMetaObject *meta;
        Maker make;
    };
    OriginCheck m_check;
    QString m_what;
    quint64 m_logTag;
    std::vector<Group> m_groups;
    QHash<QWebFrame *, TRVJSOCDocument *> m_documents;  // children
    QHash<QWebFrame *, quint64> m_serials;              // watched frames' documents
    quint64 m_lastSerial = 0;
    TRVJSOCDocument *m_detached = nullptr;
};
