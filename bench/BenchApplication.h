#pragma once
// The one application object of the benchmark process: the widget benchmarks make it on first
// use, offscreen, and it lives until the process ends.

#include <QApplication>

inline void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}
