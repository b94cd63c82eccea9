/*
 * Tests the default notification center. A post on the main thread calls the matching observers
 * before post returns, and observers can filter by sender, go away with their context object, and
 * remove one another during a delivery. Posts from another thread are queued and delivered on the
 * main thread when the test scheduler runs its pending work.
 */
#include "TestSupport.h"

#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

TEST(NotificationCenter, DeliversSynchronouslyOnTheMainThreadWithUserInfo)
{
    auto &nc = NotificationCenter::defaultCenter();
    QVariantMap seen;
    nc.addObserver(QStringLiteral("openUrlNotification"), [&](const Notification &n) { seen = n.userInfo; });
    // A nullptr sender ties the post to no object.
    nc.post(QStringLiteral("openUrlNotification"), nullptr, {{QStringLiteral("num"), QStringLiteral("123")}});
    EXPECT_EQ(seen.value(QStringLiteral("num")).toString(), QStringLiteral("123"));
}

TEST(NotificationCenter, SenderFilterAndNameFilter)
{
    auto &nc = NotificationCenter::defaultCenter();
    QObject a, b;
    int fromA = 0, any = 0;
    // The last argument restricts this observer to posts whose sender is a; the second observer
    // takes any sender.
    nc.addObserver(QStringLiteral("X"), [&](const Notification &) { ++fromA; }, nullptr, &a);
    nc.addObserver(QStringLiteral("X"), [&](const Notification &) { ++any; });
    nc.post(QStringLiteral("X"), &a);
    nc.post(QStringLiteral("X"), &b);
    nc.post(QStringLiteral("Y"), &a);
    // fromA counts only the X post from a; any counts both X posts, and neither counts the Y post.
    EXPECT_EQ(fromA, 1);
    EXPECT_EQ(any, 2);
}

TEST(NotificationCenter, ObserverGoesAwayWithItsContext)
{
    auto &nc = NotificationCenter::defaultCenter();
    int calls = 0;
    {
        QObject context;
        nc.addObserver(QStringLiteral("Logout_Notification"), [&](const Notification &) { ++calls; }, &context);
        nc.post(QStringLiteral("Logout_Notification"));
    }
    // Once context is destroyed, its observer neither runs nor counts toward observerCount.
    nc.post(QStringLiteral("Logout_Notification"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(nc.observerCount(QStringLiteral("Logout_Notification")), 0);
}

TEST(NotificationCenter, ObserverRemovedByAnEarlierHandlerIsNotCalled)
{
    auto &nc = NotificationCenter::defaultCenter();
    NotificationCenter::Token second = 0;
    int secondCalls = 0;
    // The first observer removes the second during delivery of the same post. second is assigned
    // before post runs, so the lambda sees the real token.
    nc.addObserver(QStringLiteral("N"), [&](const Notification &) { nc.removeObserver(second); });
    second = nc.addObserver(QStringLiteral("N"), [&](const Notification &) { ++secondCalls; });
    nc.post(QStringLiteral("N"));
    EXPECT_EQ(secondCalls, 0);
}

TEST(NotificationCenter, PostFromAWorkerThreadArrivesOnTheMainThreadLater)
{
    auto &nc = NotificationCenter::defaultCenter();
    bool onMain = false;
    int calls = 0;
    nc.addObserver(QStringLiteral("W"), [&](const Notification &) {
        ++calls;
        onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    QThread *t = QThread::create([&] { nc.post(QStringLiteral("W")); });
    t->start();
    t->wait();
    delete t;
    // Nothing has arrived after the worker thread posted; delivery waits for runPending on the
    // main thread.
    EXPECT_EQ(calls, 0);
    TestSupport::scheduler().runPending();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(onMain);
}
