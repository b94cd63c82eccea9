// The reference for the start-up benchmark: a bare Qt Widgets program that shows one window and
// quits on the first turn of its event loop, as the client does with --quit-at-first-window.

#include <QApplication>
#include <QLabel>
#include <QMetaObject>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    QLabel window(QStringLiteral("bare window"));
    window.resize(350, 490);
    window.show();
    QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    return app.exec();
}
