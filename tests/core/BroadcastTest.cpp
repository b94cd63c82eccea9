// The broadcast helpers: delivery to live answering targets, weak membership, observer entries.

#include "core/TRVProxy.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QStringList>

#include <memory>

namespace {

// Answers both messages the tests send; each call appends its name and the message or its argument
// to the shared log, so the tests can check which targets were reached and in what order.
class Receiver : public QObject
{
    Q_OBJECT
public:
    explicit Receiver(QStringList *log, QString name) : m_log(log), m_name(std::move(name)) {}
    Q_INVOKABLE void stopMeeting() { m_log->append(m_name + ":stop"); }
    Q_INVOKABLE void onRefreshParticipants(const QString &json) { m_log->append(m_name + ":" + json); }

private:
    QStringList *m_log;
    QString m_name;
};

// Declares no invokable methods, so it answers no message; the tests use it to show that targets
// which cannot answer are skipped.
class Mute : public QObject
{
    Q_OBJECT
};

}  // namespace

TEST(TRVProxyTest, UnansweredMessageSendsNothingAndDoesNotFail)
{
    Mute mute;
    // Registers the target with the one shared proxy instance that all these tests use.
    TRVProxy::proxyWithTarget(&mute);
    EXPECT_FALSE(TRVProxy::sharedInstance().respondsToSelector(TRVProxyMessage::stopMeeting));
    // runSelector returns how many targets received the message: zero here, because the only
    // member cannot answer.
    EXPECT_EQ(TRVProxy::runSelector(TRVProxyMessage::stopMeeting), 0);
    // Sent without the test: a logged no-op.
    EXPECT_EQ(TRVProxy::sharedInstance().send(TRVProxyMessage::stopMeeting), 0);
}

TEST(TRVProxyTest, EveryAnsweringLiveTargetReceivesOnceInOrder)
{
    QStringList log;
    Receiver a(&log, "a");
    Mute m;
    Receiver b(&log, "b");
    TRVProxy::proxyWithTarget(&a);
    TRVProxy::proxyWithTarget(&m);
    TRVProxy::proxyWithTarget(&b);
    // Registering a again still leaves three members (a, m, b), so membership is per object;
    // target() reports a, the first of them.
    TRVProxy::proxyWithTarget(&a);  // twice: still one member
    EXPECT_EQ(TRVProxy::sharedInstance().target(), &a);
    EXPECT_EQ(TRVProxy::sharedInstance().targetArr().size(), 3u);

    // Two, not three: the Mute member is skipped, and a is reached once even though it was
    // registered twice.
    EXPECT_EQ(TRVProxy::runSelector(TRVProxyMessage::stopMeeting), 2);
    EXPECT_EQ(TRVProxy::runSelector(TRVProxyMessage::onRefreshParticipants, QStringLiteral("{\"n\":1}")), 2);
    // For each message, delivery follows registration order.
    EXPECT_EQ(log, (QStringList{"a:stop", "b:stop", "a:{\"n\":1}", "b:{\"n\":1}"}));
}

TEST(TRVProxyTest, DestroyedTargetReceivesNothingAndNoLongerAnswers)
{
    QStringList log;
    auto a = std::make_unique<Receiver>(&log, "a");
    TRVProxy::proxyWithTarget(a.get());
    EXPECT_TRUE(TRVProxy::sharedInstance().respondsToSelector(TRVProxyMessage::stopMeeting));
    // Destroying the target removes it from everything the proxy reports, without any call to
    // unregister it.
    a.reset();
    EXPECT_FALSE(TRVProxy::sharedInstance().respondsToSelector(TRVProxyMessage::stopMeeting));
    EXPECT_EQ(TRVProxy::sharedInstance().target(), nullptr);
    EXPECT_EQ(TRVProxy::runSelector(TRVProxyMessage::stopMeeting), 0);
    EXPECT_TRUE(log.isEmpty());
}

TEST(TRVProxyTest, ArgumentThatDoesNotFitIsNotDelivered)
{
    QStringList log;
    Receiver a(&log, "a");
    TRVProxy::proxyWithTarget(&a);
    // A list cannot become the text parameter: refused, no crash.
    EXPECT_EQ(TRVProxy::runSelector(TRVProxyMessage::onRefreshParticipants, QVariantList{1, 2}), 0);
    EXPECT_TRUE(log.isEmpty());
}

TEST(SingleInstanceTest, RunBlockMethodVisitsAnsweringLiveObserversOnly)
{
    QStringList log;
    auto a = std::make_unique<Receiver>(&log, "a");
    Mute m;
    Receiver b(&log, "b");
    auto &reg = SingleInstance::sharedInstance();
    // These callbacks do nothing; runBlockMethod with a message hands each object to its own
    // function instead.
    reg.addObserver(a.get(), [] {});
    reg.addObserver(&m, [] {});
    reg.addObserver(&b, [] {});
    // The empty callback does not remove or add anything, so b keeps one entry and the count stays
    // three.
    reg.addObserver(&b, {});  // empty callback: ignored
    EXPECT_EQ(reg.count(), 3u);

    QList<QObject *> visited;
    // Only observers that are still alive and answer stopMeeting reach the function, in
    // registration order; m is left out.
    reg.runBlockMethod(TRVProxyMessage::stopMeeting, [&](QObject *o) { visited.append(o); });
    EXPECT_EQ(visited, (QList<QObject *>{a.get(), &b}));

    a.reset();  // its entry goes with it
    EXPECT_EQ(reg.count(), 2u);
    visited.clear();
    reg.runBlockMethod(TRVProxyMessage::stopMeeting, [&](QObject *o) { visited.append(o); });
    EXPECT_EQ(visited, (QList<QObject *>{&b}));
}

TEST(SingleInstanceTest, RemoveObserverIsIdempotentAndDetachesTheWatcher)
{
    QObject o;
    QObject never;
    int calls = 0;
    auto &reg = SingleInstance::sharedInstance();
    reg.addObserver(&o, [&] { ++calls; });
    // Adding an observer parents exactly one DeallocWatcher to the object, the child that runs
    // when the object is destroyed.
    EXPECT_EQ(o.findChildren<DeallocWatcher *>().size(), 1);
    reg.addObserver(&o, [&] { calls += 10; });  // replaces; still one watcher
    EXPECT_EQ(o.findChildren<DeallocWatcher *>().size(), 1);
    // With no message, runBlockMethod runs each stored callback; calls is 10, not 11, because the
    // second add replaced the first callback.
    reg.runBlockMethod();
    EXPECT_EQ(calls, 10);

    reg.removeObserver(&o);
    EXPECT_FALSE(reg.contains(&o));
    EXPECT_TRUE(o.findChildren<DeallocWatcher *>().isEmpty());
    // Removing o a second time, removing an object that was never added, and removing null are all
    // no-ops.
    reg.removeObserver(&o);
    reg.removeObserver(&never);
    reg.removeObserver(nullptr);
    // The count covers the whole shared registry, so it also relies on the earlier test's
    // observers having gone with their objects.
    EXPECT_EQ(reg.count(), 0u);
}

TEST(SingleInstanceTest, DeallocWatcherRunsOnceWhenItsObjectGoes)
{
    int runs = 0;
    {
        QObject owner;
        // The watcher gets its parent after construction; destroying the parent deletes the
        // watcher, and its callback runs exactly once.
        auto *w = new DeallocWatcher([&] { ++runs; });
        w->setParent(&owner);
    }
    EXPECT_EQ(runs, 1);
    // A watcher built without a callback can be deleted without running anything.
    delete new DeallocWatcher();  // no callback: nothing runs
}

#include "BroadcastTest.moc"
