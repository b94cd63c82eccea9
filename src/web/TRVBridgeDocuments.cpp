#include "web/TRVBridgeDocuments.h"

#include "platform/Clock.h"
#include "platform/Scheduler.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"

#include <QEvent>
#include <QMetaMethod>
#include <QMetaObject>
#include <QPointer>
#include <QWebFrame>
#include <QWebSecurityOrigin>

#include <cstring>
#include <deque>
#include <memory>

namespace {

// Run in a checked frame right after the document's handle (TRVJSOCDocument) was put on `app`
// (before any page script). It takes the handle's operation groups and makes, for each name, a
// plain function that looks the operation up on its group at each call and calls it (the
// engine's method function calls its own object whatever `this` is), or throws once the group
// is gone with its document; fields become getters the same way. The page gets only these
// functions, on a plain object put frozen on `app` for good: never a group, never one of the
// engine's method objects (which the engine frees with their object's script wrapper, so one
// the page kept could be called after it was freed). The built-ins the functions use are taken
// now, before the page can replace them. A window kept for a document of the same origin keeps
// its `app` ("kept"). A constant: nothing from outside goes into it.
//
// The functions name as many parameters as the operation takes (none, one or two; its longest
// signature) and pass them on without trailing undefined ones, as an omitted argument: a function
// that reads `arguments` makes the engine build an arguments object at every call, which cost
// about a tenth of a call. An operation with more parameters passes `arguments` as it is.
//
// An object or function argument would run page code while the engine converts it (getters,
// toString, valueOf), and that code may end the document (remove its frame) in the middle of the
// engine's call, which the engine does not survive (seen as a crash in about one run of ten). So
// the function converts such an argument itself, before the call: to text where every form of the
// operation takes text there, otherwise to a plain copy (JSON's: what a page passes is JSON-like
// data; a function or a cycle is refused). It then asks its group whether it is still connected
// and throws when not (nothing was called), and calls the operation with values whose conversion
// runs no page code. Text, numbers and the rest pass as they are: those calls ask nothing more.
const char kGatherOperations[] = R"JS((function (w) {
  'use strict';
  var handle = w.app;
  if (!handle || typeof handle.operationGroups !== 'function')
    return 'kept';
  delete w.app;
  var groups = handle.operationGroups(), app = {}, operations = {};
  var apply = Function.prototype.call.bind(Function.prototype.apply), Failure = Error;
  var toText = String, stringify = JSON.stringify, parse = JSON.parse;
  var qobject = {objectName: 1, objectNameChanged: 1, destroyed: 1, deleteLater: 1, connected: 1};
  function gone(name) { return new Failure('app.' + name + ': this page is no longer connected to the client'); }
  function settled(g, name, result) {
    var connected;
    try { connected = g.connected === true; } catch (e) { connected = false; }
    if (!connected)
      throw gone(name);
    return result;
  }
  function isObject(a) {
    var t = typeof a;
    return a !== null && (t === 'object' || t === 'function');
  }
  // An object or function argument as a value whose conversion runs no page code: text where the
  // operation takes only text at `index`, a plain copy otherwise.
  function plain(name, texts, index, a) {
    if (texts[index] === true)
      return toText(a);
    var json;
    try { json = stringify(a); } catch (e) { throw new Failure('app.' + name + ': an argument that is not plain data'); }
    if (json === undefined)
      throw new Failure('app.' + name + ': an argument that is not plain data');
    return parse(json);
  }
  // After page code ran for the arguments: still connected, or nothing is called.
  function stillConnected(g, name) {
    settled(g, name, undefined);
    var f = g[name];
    if (typeof f !== 'function')
      throw gone(name);
    return f;
  }
  function operation(g, name, arity, texts) {
    // Each form reads the group (which throws, or gives no function, once the group is gone).
    if (arity === 0)
      return function () {
        var f = g[name];
        if (typeof f !== 'function')
          throw gone(name);
        return f();
      };
    if (arity === 1)
      return function (a) {
        var f = g[name];
        if (typeof f !== 'function')
          throw gone(name);
        if (a === undefined)
          return f();
        if (!isObject(a))
          return f(a);
        a = plain(name, texts, 0, a);
        return stillConnected(g, name)(a);
      };
    if (arity === 2)
      return function (a, b) {
        var f = g[name];
        if (typeof f !== 'function')
          throw gone(name);
        if (isObject(a) || isObject(b)) {
          if (isObject(a))
            a = plain(name, texts, 0, a);
          if (isObject(b))
            b = plain(name, texts, 1, b);
          f = stillConnected(g, name);
        }
        return b !== undefined ? f(a, b) : a !== undefined ? f(a) : f();
      };
    return function () {
      var f = g[name];
      if (typeof f !== 'function')
        throw gone(name);
      var args = [], converted = false;
      for (var i = 0; i < arguments.length; ++i) {
        var a = arguments[i];
        if (isObject(a)) {
          a = plain(name, texts, i, a);
          converted = true;
        }
        args.push(a);
      }
      if (converted)
        f = stillConnected(g, name);
      return apply(f, undefined, args);
    };
  }
  function field(g, name) {
    return function () {
      var v;
      try { v = g[name]; } catch (e) { v = null; }
      if (v === undefined || v === null)
        throw gone(name);
      return v;
    };
  }
  function parametersOf(key) {
    var list = key.slice(key.indexOf('(') + 1, key.lastIndexOf(')'));
    return list === '' ? [] : list.split(',');
  }
  groups.forEach(function (group) {
    var own = {};
    for (var key in group) {
      var name = key.split('(')[0];
      if (qobject[name] === 1 || (Object.prototype.hasOwnProperty.call(app, name) && own[name] !== 1))
        continue;
      if (key.indexOf('(') < 0) {
        Object.defineProperty(app, name, {enumerable: true, get: field(group, name)});
        continue;
      }
      own[name] = 1;
      // Per position: whether every form of the operation takes text there.
      var parameters = parametersOf(key), known = operations[name], texts = [];
      var arity = Math.max(parameters.length, known ? known.arity : 0);
      for (var i = 0; i < arity; ++i)
        texts.push((i >= parameters.length || parameters[i] === 'QString') && (!known || i >= known.arity || known.texts[i] === true));
      operations[name] = {group: group, arity: arity, texts: texts};
      Object.defineProperty(app, name, {enumerable: true, configurable: true, value: null});
    }
  });
  Object.keys(operations).forEach(function (name) {
    var o = operations[name];
    Object.defineProperty(app, name, {enumerable: true, configurable: false, writable: false,
                                      value: operation(o.group, name, o.arity, o.texts)});
  });
  Object.defineProperty(w, 'app', {value: Object.freeze(app), enumerable: true});
  return 'gathered';
})(window))JS";

/// TRVBridgeCalls' state: the calls on child frames' groups in progress and what waits for them
/// (one queue, in the order handed over, drained by at most one queued task).
struct ChildFrameCalls
{
    struct Waiting
    {
        QPointer<const QObject> guard;
        std::function<void()> task;
        qint64 bytes = 0;  // the page data it holds
    };
    int inProgress = 0;
    bool drainQueued = false;
    qint64 bytes = 0;  // held by what waits (waiting and draining)
    int refused = 0;
    int refusedUnlogged = 0;           // since the last line about refusals
    qint64 lastRefusalLineMs = 0;      // that line's time (monotonic)
    bool refusalLogged = false;
    std::deque<Waiting> waiting;
    /// What the drain in progress took (a turn's share: what is handed over meanwhile waits for
    /// the next turn); a drain that a task's nested event loop runs goes on with it first.
    std::deque<Waiting> draining;
    bool empty() const { return waiting.empty() && draining.empty(); }
};

ChildFrameCalls &childFrameCalls()
{
    static SingletonHolder<ChildFrameCalls> holder;
    return holder.get();
}

void runWaiting();

void queueWaiting()
{
    ChildFrameCalls &calls = childFrameCalls();
    if (calls.empty() || calls.drainQueued)
        return;
    calls.drainQueued = true;
    Scheduler::instance().async([] { runWaiting(); });
}

void runWaiting()
{
    ChildFrameCalls &calls = childFrameCalls();
    calls.drainQueued = false;
    if (calls.draining.empty())
        calls.draining.swap(calls.waiting);
    // A call on a child frame's `app` in progress (a nested event loop inside it, or one a task
    // opened): the rest waits, and that call's end queues the drain again.
    while (!calls.draining.empty() && calls.inProgress == 0) {
        ChildFrameCalls::Waiting w = std::move(calls.draining.front());
        calls.draining.pop_front();
        calls.bytes -= w.bytes;
        if (w.guard)
            w.task();
    }
    if (!calls.waiting.empty() && calls.inProgress == 0)
        queueWaiting();
}

}  // namespace

bool TRVBridgeCalls::insideChildFrameCall()
{
    return childFrameCalls().inProgress > 0;
}

namespace {
/// A task that would take what waits over a bound: counted, and one line at most every
/// kRefusalLogMs (a page's loop of refused calls writes one line, the next one counts them).
void refuse(const QString &what, const QString &reason)
{
    ChildFrameCalls &calls = childFrameCalls();
    ++calls.refused;
    ++calls.refusedUnlogged;
    const qint64 now = Clock::instance().monotonicMs();
    if (calls.refusalLogged && now - calls.lastRefusalLineMs < TRVBridgeCalls::kRefusalLogMs)
        return;
    TRVLogs::logLevelError(QStringLiteral("page call %1 refused: %2 (%3 refused since the last such line)")
                               .arg(what, reason)
                               .arg(calls.refusedUnlogged),
                           TRVLogs::TagPage);
    calls.refusalLogged = true;
    calls.lastRefusalLineMs = now;
    calls.refusedUnlogged = 0;
}
}  // namespace

bool TRVBridgeCalls::afterChildFrameCalls(const QObject *guard, std::function<void()> task, const QString &what, qint64 bytes)
{
    TRV_ASSERT_MAIN_THREAD();
    if (!guard)
        return false;
    ChildFrameCalls &calls = childFrameCalls();
    if (waitingCount() >= kMaxWaiting) {
        refuse(what, QStringLiteral("%1 calls already wait for the page's script to return").arg(kMaxWaiting));
        return false;
    }
    if (bytes > kMaxWaitingBytes - calls.bytes) {
        refuse(what, QStringLiteral("its %1 bytes of page data would take what waits over %2 bytes (%3 held)")
                         .arg(bytes)
                         .arg(kMaxWaitingBytes)
                         .arg(calls.bytes));
        return false;
    }
    calls.waiting.push_back({guard, std::move(task), bytes});
    calls.bytes += bytes;
    if (!insideChildFrameCall())
        queueWaiting();
    return true;
}

bool TRVBridgeCalls::inOrder(const QObject *guard, std::function<void()> task, const QString &what, qint64 bytes)
{
    TRV_ASSERT_MAIN_THREAD();
    if (!guard)
        return false;
    if (!insideChildFrameCall() && childFrameCalls().empty()) {
        task();
        return true;
    }
    return afterChildFrameCalls(guard, std::move(task), what, bytes);
}

namespace {
/// A map's or hash's keys and values, as TRVBridgeCalls::sizeOf counts them.
template <typename Members>
qint64 sizeOfMembers(const Members &members)
{
    qint64 n = 0;
    for (auto it = members.cbegin(); it != members.cend(); ++it)
        n += qint64(it.key().size()) * qint64(sizeof(QChar)) + TRVBridgeCalls::sizeOf(it.value());
    return n;
}
}  // namespace

qint64 TRVBridgeCalls::sizeOf(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::QString:
        return qint64(value.toString().size()) * qint64(sizeof(QChar));
    case QMetaType::QByteArray:
        return value.toByteArray().size();
    case QMetaType::QStringList: {
        qint64 n = 0;
        for (const QString &t : value.toStringList())
            n += qint64(t.size()) * qint64(sizeof(QChar));
        return n;
    }
    case QMetaType::QVariantList: {
        qint64 n = 0;
        for (const QVariant &v : value.toList())
            n += sizeOf(v);
        return n;
    }
    case QMetaType::QVariantMap:
        return sizeOfMembers(value.toMap());
    case QMetaType::QVariantHash:
        return sizeOfMembers(value.toHash());
    default:
        return qint64(sizeof(QVariant));
    }
}

int TRVBridgeCalls::waitingCount() { return int(childFrameCalls().waiting.size() + childFrameCalls().draining.size()); }

qint64 TRVBridgeCalls::waitingBytes() { return childFrameCalls().bytes; }

bool TRVBridgeCalls::drainQueued() { return childFrameCalls().drainQueued; }

int TRVBridgeCalls::refusedCount() { return childFrameCalls().refused; }

bool TRVBridgeCalls::actsOnWindows(const QMetaMethod &method)
{
    const char *tag = method.tag();
    return tag && *tag && std::strcmp(tag, "TRV_ACTS_ON_WINDOWS") == 0;
}

void TRVBridgeCalls::deferCall(const QObject *group, const QMetaMethod &method, void **arguments,
                               std::function<void(void **)> invoke)
{
    // Copies of the arguments, each as its parameter's type. The operations take QVariant: the
    // copy is then the argument itself, passed on as it is; another type is passed as its data.
    struct Saved
    {
        std::vector<QVariant> values;
        std::vector<bool> asVariant;
    };
    auto saved = std::make_shared<Saved>();
    qint64 bytes = 0;
    for (int i = 0; i < method.parameterCount(); ++i) {
        const int type = method.parameterType(i);
        const bool asVariant = type == QMetaType::QVariant;
        saved->asVariant.push_back(asVariant);
        saved->values.push_back(asVariant ? *static_cast<const QVariant *>(arguments[i + 1]) : QVariant(type, arguments[i + 1]));
        bytes += sizeOf(saved->values.back());
    }
    const QString what = QString::fromLatin1(method.name());
    afterChildFrameCalls(group, [saved, invoke = std::move(invoke)] {
        std::vector<void *> argv(saved->values.size() + 1, nullptr);  // [0]: no result wanted
        for (size_t i = 0; i < saved->values.size(); ++i) {
            QVariant &v = saved->values[i];
            argv[i + 1] = saved->asVariant[i] ? static_cast<void *>(&v) : v.data();
        }
        invoke(argv.data());
    }, what, bytes);
}

TRVBridgeCalls::Scope::Scope()
{
    ++childFrameCalls().inProgress;
}

TRVBridgeCalls::Scope::~Scope()
{
    ChildFrameCalls &calls = childFrameCalls();
    if (--calls.inProgress == 0)
        queueWaiting();
}

bool TRVBridgeOperations::event(QEvent *e)
{
    if (e->type() == QEvent::DeferredDelete) {
        e->accept();
        return true;
    }
    return QObject::event(e);
}

void TRVBridgeOperations::disconnectFromDocument()
{
    if (!m_connected)
        return;
    m_connected = false;
    const QMetaObject *mo = metaObject();
    for (int i = TRVBridgeOperations::staticMetaObject.methodCount(); i < mo->methodCount(); ++i)
        setProperty(mo->method(i).name().constData(), false);
}

void TRVJSOCDocument::add(TRVBridgeOperations *ops)
{
    ops->setParent(this);
    m_operations << ops;
}

QVariantList TRVJSOCDocument::operationGroups() const
{
    QVariantList groups;
    for (TRVBridgeOperations *ops : m_operations)
        groups << QVariant::fromValue<QObject *>(ops);
    return groups;
}

void TRVJSOCDocument::retire()
{
    if (m_retired)
        return;
    m_retired = true;
    for (TRVBridgeOperations *ops : m_operations)
        ops->disconnectFromDocument();
    // Deferred deletion waits for the event loop the call came from (a modal loop an operation
    // opens does not delete it), so no call in progress ever runs on a deleted group.
    deleteLater();
}

bool TRVJSOCDocument::event(QEvent *e)
{
    // Only the handle's own retirement deletes it later; a script's deleteLater is ignored.
    if (e->type() == QEvent::DeferredDelete && !m_retired) {
        e->accept();
        return true;
    }
    return QObject::event(e);
}

TRVBridgeDocuments::TRVBridgeDocuments(OriginCheck check, const QString &what, quint64 logTag, QObject *parent)
    : QObject(parent)
    , m_check(std::move(check))
    , m_what(what)
    , m_logTag(logTag)
{
}

void TRVBridgeDocuments::addGroup(const QMetaObject *meta, Maker make)
{
    m_groups.push_back({meta, std::move(make)});
}

QList<const QMetaObject *> TRVBridgeDocuments::groupTypes() const
{
    QList<const QMetaObject *> out;
    for (const Group &g : m_groups)
        out << g.meta;
    return out;
}

QUrl TRVBridgeDocuments::originOf(QWebFrame *frame)
{
    const QWebSecurityOrigin origin = frame->securityOrigin();
    QUrl url;
    url.setScheme(origin.scheme());
    url.setHost(origin.host());
    if (origin.port() > 0)
        url.setPort(origin.port());
    return url;
}

void TRVBridgeDocuments::watch(QWebFrame *frame)
{
    TRV_ASSERT_MAIN_THREAD();
    if (!frame)
        return;
    QPointer<QWebFrame> f(frame);
    m_serials.insert(frame, ++m_lastSerial);
    connect(frame, &QObject::destroyed, this, [this, frame] {
        m_serials.remove(frame);
        drop(frame);
    });
    connect(frame, &QWebFrame::javaScriptWindowObjectCleared, this, [this, f] {
        if (!f)
            return;
        m_serials.insert(f, ++m_lastSerial);
        exposeTo(f);
    });
}

void TRVBridgeDocuments::exposeTo(QWebFrame *frame)
{
    const QUrl origin = originOf(frame);
    if (!m_check(origin)) {
        drop(frame);
        TRVLogs::logLevelInfo(QStringLiteral("%1: no app for %2").arg(m_what, origin.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)),
                              m_logTag);
        return;
    }
    auto *document = new TRVJSOCDocument(this);
    const bool childFrame = frame->parentFrame() != nullptr;
    for (const Group &g : m_groups)
        document->add(g.make(childFrame));
    frame->addToJavaScriptWindowObject(QStringLiteral("app"), document);
    const QString result = frame->evaluateJavaScript(QLatin1String(kGatherOperations)).toString();
    if (result == QLatin1String("gathered")) {
        drop(frame);  // the frame's previous document, if any
        m_documents.insert(frame, document);
        return;
    }
    delete document;  // kept: the window's `app` stays on its own document's handle
    if (result != QLatin1String("kept"))
        TRVLogs::logLevelError(QStringLiteral("%1: the page got no app (gathering failed)").arg(m_what), m_logTag);
}

void TRVBridgeDocuments::drop(QWebFrame *frame)
{
    // Disconnecting the groups is what makes the old document's functions throw; nothing of the
    // page holds them but those functions.
    if (TRVJSOCDocument *document = m_documents.take(frame))
        document->retire();
}

void TRVBridgeDocuments::dropAll()
{
    const auto documents = m_documents;
    m_documents.clear();
    for (TRVJSOCDocument *document : documents)
        document->retire();
}

QVariantList TRVBridgeDocuments::detachedGroups()
{
    if (!m_detached) {
        m_detached = new TRVJSOCDocument(this);
        for (const Group &g : m_groups)
            m_detached->add(g.make(false));
    }
    return m_detached->operationGroups();
}
