// The reference for the start-up benchmark: a bare Qt Widgets program that shows one window and
// quits at its first paint, as the client does with --quit-at-first-window, saying when on the
// console in the same words ("first paint at <µs of the monotonic clock>").

#include "uikit/TRVFirstPaint.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <cstdio>
#include <ctime>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    QLabel window(QStringLiteral("bare window"));
    window.resize(350, 490);
    window.show();
    TRVFirstPaint::watch(&window, [] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::fprintf(stderr, "first paint at %lld us\n", static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000);
        QCoreApplication::quit();
    });
    QTimer::singleShot(10000, &app, &QCoreApplication::quit);
    return app.exec();
}
