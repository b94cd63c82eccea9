// Script-bridge call cost: a page calling app.GetToken() in a script loop, against a bare
// Q_INVOKABLE returning the same text on a plain object of the same page kind, in the same run.
// The counter "ratio" is bridge time / bare time (goal: at most 2).

#include "core/TRVLoginManager.h"
#include "core/TRVUserInfo.h"
#include "main/TRVJSOCHelper.h"
#include "main/TRVPageAddress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

class BareObject : public QObject
{
    Q_OBJECT
public:
    QString token;
    Q_INVOKABLE QString GetToken(const QVariant & = QVariant()) { return token; }
};

constexpr int kCallsPerScript = 1000;

QString loop(const char *object)
{
    return QStringLiteral("(function(){var n=0;for(var i=0;i<%1;i++){n+=%2.GetToken().length;}return n;})()")
        .arg(kCallsPerScript)
        .arg(QLatin1String(object));
}

void BM_ScriptBridgeGetTokenVsBareInvokable(benchmark::State &state)
{
    ensureApplication();
    auto user = std::make_shared<TRVUserInfo>();
    user->UserId = QStringLiteral("100001");
    user->setToken(QStringLiteral("0123456789abcdef0123456789abcdef"));
    TRVLoginManager::sharedManager().setUserInfo(user);

    QWebView view;
    TRVJSOCHelper helper(&view);
    BareObject bare;
    bare.token = user->Token();
    QWebFrame *frame = view.page()->mainFrame();
    QObject::connect(frame, &QWebFrame::javaScriptWindowObjectCleared, [&] { frame->addToJavaScriptWindowObject(QStringLiteral("bare"), &bare); });
    frame->setHtml(QStringLiteral("<html><body></body></html>"), QUrl(TRVPageAddress::pageUrl(QStringLiteral("meeting"))));
    QCoreApplication::processEvents();
    if (frame->evaluateJavaScript(QStringLiteral("typeof app + typeof bare")).toString() != QLatin1String("objectobject")) {
        state.SkipWithError("the page has no app or no bare object");
        return;
    }
    const QString bridgeScript = loop("app"), bareScript = loop("bare");
    qint64 bridgeNs = 0, bareNs = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        benchmark::DoNotOptimize(frame->evaluateJavaScript(bridgeScript));
        bridgeNs += t.nsecsElapsed();
        t.start();
        benchmark::DoNotOptimize(frame->evaluateJavaScript(bareScript));
        bareNs += t.nsecsElapsed();
    }
    const double calls = double(state.iterations()) * kCallsPerScript;
    const double ratio = bareNs > 0 ? double(bridgeNs) / double(bareNs) : 0;
    state.counters["bridge_ns_per_call"] = double(bridgeNs) / calls;
    state.counters["bare_ns_per_call"] = double(bareNs) / calls;
    state.counters["ratio"] = ratio;
    std::printf("script bridge: app.GetToken() %.0f ns, bare Q_INVOKABLE %.0f ns per call, ratio %.2f (goal <= 2)\n",
                double(bridgeNs) / calls, double(bareNs) / calls, ratio);
}
BENCHMARK(BM_ScriptBridgeGetTokenVsBareInvokable)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

#include "ScriptBridgeBench.moc"
