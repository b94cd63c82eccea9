#include "TestSupport.h"

#include "platform/WeakObserverList.h"

#include <gtest/gtest.h>

namespace {
struct Observer
{
    virtual ~Observer() = default;
    virtual void ping() = 0;
};
struct QObserver : QObject, Observer
{
    int pings = 0;
    void ping() override { ++pings; }
};
struct PlainObserver : Observer
{
    void ping() override {}
};
}  // namespace

TEST(WeakObserverList, DestroyedObserversDropOutAndDuplicatesAreRefused)
{
    WeakObserverList<Observer> list;
    QObserver a;
    auto *b = new QObserver;
    EXPECT_TRUE(list.add(&a));
    EXPECT_FALSE(list.add(&a));
    EXPECT_TRUE(list.add(b));
    EXPECT_EQ(list.size(), 2u);
    delete b;
    EXPECT_EQ(list.size(), 1u);
    list.forEach([](Observer *o) { o->ping(); });
    EXPECT_EQ(a.pings, 1);
}

TEST(WeakObserverList, RefusesObserversWithoutALifetimeToTrack)
{
    WeakObserverList<Observer> list;
    PlainObserver p;
    EXPECT_FALSE(list.add(&p));
    EXPECT_FALSE(list.add(nullptr));
    QObject guard;
    EXPECT_TRUE(list.add(&p, &guard));
}

TEST(WeakObserverList, ObserverDestroyedDuringIterationIsSkipped)
{
    WeakObserverList<Observer> list;
    QObserver first;
    auto *second = new QObserver;
    list.add(&first);
    list.add(second);
    int visited = 0;
    list.forEach([&](Observer *o) {
        ++visited;
        if (o == &first)
            delete second;
    });
    EXPECT_EQ(visited, 1);
}
