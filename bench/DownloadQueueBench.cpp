// Cloud-recording downloads: 100 files (256 KiB each) requested at once from a loopback file
// server, run three at a time by the file page's download manager, its events going into a real
// page through the bridge's ocCallJs. Printed: the longest main-thread stall (the longest gap
// between ticks of a 1 ms timer; goal: none over 16 ms), in wall time and in the main thread's
// processor time (the figure that holds on a busy machine), the mean and longest time of a page event
// (handCallBack and RefreshDownloadFileStatus calls), and the whole run's time.
// The server is a small in-process one (the same client path as against devservice). One
// download runs before the measured ones (the process's one-time network set-up, paid by a
// signed-in client at its first request).

#include "BenchApplication.h"
#include "ThreadCpu.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUserInfo.h"
#include "main/TRVDownloadManager.h"
#include "main/TRVJSOCHelper.h"
#include "main/TRVPageAddress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebFrame>
#include <QWebView>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>

namespace {

/// Answers every GET with `size` bytes, on the main thread.
class FileServer : public QTcpServer
{
public:
    explicit FileServer(int size) : m_body(size, 'd') { listen(QHostAddress::LocalHost); }

protected:
    void incomingConnection(qintptr fd) override
    {
        auto *s = new QTcpSocket(this);
        s->setSocketDescriptor(fd);
        connect(s, &QTcpSocket::readyRead, s, [this, s] {
            if (!s->readAll().contains("\r\n\r\n"))
                return;
            s->write("HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nContent-Length: " + QByteArray::number(m_body.size())
                     + "\r\nConnection: close\r\n\r\n");
            s->write(m_body);
            s->disconnectFromHost();
        });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    }

private:
    QByteArray m_body;
};

void BM_HundredQueuedDownloads(benchmark::State &state)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    ensureApplication();
    auto u = std::make_shared<TRVUserInfo>();
    u->UserId = QStringLiteral("100001");
    TRVLoginManager::sharedManager().setUserInfo(u);
    const int files = 100;

    for (auto _ : state) {
        FileServer server(256 * 1024);
        {
            // A signed-in client has made HTTP requests long before its file page downloads
            // anything: one download first, so that the process's one-time set-up of its settings
            // and network stack (15-25 ms, once per process) is not counted as the queue's.
            TRVDownloadManager warm(u->UserId, [](const QString &, const QString &) {}, nullptr,
                                    home.path() + QStringLiteral("/warm.sqlite"));
            warm.setUp();
            warm.DownloadCloudFiles(QStringLiteral("[{\"FileId\":\"w\",\"FileName\":\"w.mp4\",\"Path\":\"http://127.0.0.1:%1/w\"}]")
                                        .arg(server.serverPort()));
            QElapsedTimer w;
            w.start();
            while (warm.runningCount() > 0 && w.elapsed() < 10000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        QWebView view;
        TRVJSOCHelper bridge(&view);
        view.page()->mainFrame()->setHtml(
            QStringLiteral("<script>var n = 0; function handCallBack(t) { n++; JSON.parse(t); }"
                           "function RefreshDownloadFileStatus(t) { JSON.parse(t); }</script>"),
            QUrl(TRVPageAddress::pageUrl(QStringLiteral("file"))));
        qint64 eventNs = 0, longestEventNs = 0, events = 0;
        int done = 0;
        TRVDownloadManager manager(u->UserId, [&](const QString &fn, const QString &json) {
            QElapsedTimer t;
            t.start();
            bridge.ocCallJs(fn, json);
            const qint64 ns = t.nsecsElapsed();
            eventNs += ns;
            longestEventNs = qMax(longestEventNs, ns);
            ++events;
            if (fn == QLatin1String("handCallBack") && json.contains(QLatin1String("\"Event\":3")))
                ++done;
        }, nullptr, home.path() + QStringLiteral("/files.sqlite"));
        manager.setUp();

        QJsonArray list;
        for (int i = 0; i < files; ++i)
            list.append(QJsonObject{{QStringLiteral("FileId"), QStringLiteral("f%1").arg(i)},
                                    {QStringLiteral("FileName"), QStringLiteral("f%1.mp4").arg(i)},
                                    {QStringLiteral("Path"), QStringLiteral("http://127.0.0.1:%1/f%2").arg(server.serverPort()).arg(i)}});
        QElapsedTimer clock, tick;
        qint64 longestGapNs = 0, longestCpuGapNs = 0, lastCpuNs = threadCpuNs();
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestGapNs = qMax(longestGapNs, tick.nsecsElapsed());
            tick.restart();
            const qint64 cpu = threadCpuNs();
            longestCpuGapNs = qMax(longestCpuGapNs, cpu - lastCpuNs);
            lastCpuNs = cpu;
        });
        clock.start();
        tick.start();
        ticker.start();
        QElapsedTimer request;
        request.start();
        manager.DownloadCloudFiles(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
        const double requestMs = double(request.nsecsElapsed()) / 1e6;
        state.counters["request_call_ms"] = requestMs;
        while (done < files && clock.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ticker.stop();
        state.counters["longest_stall_ms"] = double(longestGapNs) / 1e6;
        state.counters["longest_stall_cpu_ms"] = double(longestCpuGapNs) / 1e6;
        state.counters["page_event_mean_us"] = events ? double(eventNs) / events / 1e3 : 0;
        state.counters["page_event_max_ms"] = double(longestEventNs) / 1e6;
        state.counters["events"] = double(events);
        std::printf("100 downloads: %lld ms, %d ended, the request call %.1f ms, longest main-thread stall %.1f ms (%.1f ms of its processor time), page event mean %.1f us (max %.2f ms, %lld events)\n",
                    static_cast<long long>(clock.elapsed()), done, requestMs, double(longestGapNs) / 1e6, double(longestCpuGapNs) / 1e6,
                    events ? double(eventNs) / events / 1e3 : 0.0, double(longestEventNs) / 1e6, static_cast<long long>(events));
    }
}
BENCHMARK(BM_HundredQueuedDownloads)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
