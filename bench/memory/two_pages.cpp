// Idle-memory benchmark, the reference: a bare QtWebKit program, one 930 x 620 window holding web
// views as tabs (the first shown), each loading one of the given addresses; built with Qt only.
// Prints its resident set and heap in use once every page has loaded and the program idled.
//
// Usage: bench_memory_pages <ca.pem> <address>...   (the CA is trusted for https, as the client
// trusts the service's own)

#include "MemoryProbe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStackedWidget>
#include <QUrl>
#include <QWebSettings>
#include <QWebView>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <ca.pem> <address>...\n", argv[0]);
        return 2;
    }
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> cas = ssl.caCertificates();
    cas += QSslCertificate::fromPath(QString::fromLocal8Bit(argv[1]));
    ssl.setCaCertificates(cas);
    QSslConfiguration::setDefaultConfiguration(ssl);

    QStackedWidget window;
    window.resize(930, 620);
    int loaded = 0;
    const int pages = argc - 2;
    for (int i = 2; i < argc; ++i) {
        auto *view = new QWebView(&window);
        QObject::connect(view, &QWebView::loadFinished, [&loaded] { ++loaded; });
        view->load(QUrl(QString::fromLocal8Bit(argv[i])));
        window.addWidget(view);
    }
    window.show();
    QElapsedTimer t;
    t.start();
    while (loaded < pages && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (loaded < pages) {
        std::fprintf(stderr, "only %d of %d pages loaded\n", loaded, pages);
        return 1;
    }
    t.restart();
    while (t.elapsed() < 6000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (qEnvironmentVariableIsSet("TRV_BENCH_GC")) {  // as the client does before its readings
        QWebSettings::clearMemoryCaches();
        t.restart();
        while (t.elapsed() < 4000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    const MemoryProbe::Reading r = MemoryProbe::read();
    MemoryProbe::dumpMappings("reference");
    std::printf("reference pages=%d rss_kb=%ld heap_kb=%ld\n", pages, r.rssKb, r.heapKb);
    return 0;
}
