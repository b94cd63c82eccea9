#pragma once
// A hook whose owner has not landed yet (a placeholder that only logs its call) reports each call
// here under its name ("TRVMainNeighbours::onLogoutClick"). The wiring test (tests/app) walks
// every hook of the production start-up and fails on a placeholder that is not in its one table
// of unfilled hooks, each naming the work that fills it (docs/ARCHITECTURE.md §10 "Unfilled
// hooks"). Whoever fills a hook removes its note() call with the placeholder body, and its row.
//
// Only the names are kept (at most one entry per placeholder). Thread-safe; reset between tests.

#include <QString>
#include <QStringList>

class UnfilledHooks
{
public:
    static void note(const QString &hook);
    /// The placeholders called since the last clear, in first-call order.
    static QStringList noted();
    static void clear();
};
