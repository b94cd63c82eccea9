// The messaging page's bridge in a real QtWebKit page: only the ten callbacks and getLang, frozen,
// only on the messaging origin; the sign-in call's quoting; only the main frame's load reported.

#include "messaging/TRVIMPage.h"
#include "web/TRVBridgeDocuments.h"

#include "FakeHttpServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWebFrame>
#include <QWebSettings>

namespace {

class Sink : public TRVIMPageSink
{
public:
    QStringList calls;
    QList<bool> loads;
    void pageCallback(const QString &name, const QString &text) override { calls << name + QLatin1Char(':') + text; }
    void pageMainFrameLoaded(bool ok) override { loads << ok; }
    QString pageLanguage() const override { return QStringLiteral("en-US"); }
};

const QUrl kAddress(QStringLiteral("https://im.example.test/im/?v=1"));

/// A messaging page whose document has a child frame `f` (its window `c`) and runs `script`.
TRVIMPage *withChildFrame(Sink &sink, const char *script = "")
{
    auto *page = new TRVIMPage(&sink);
    page->setAddressForTesting(kAddress);
    page->mainFrame()->setHtml(QStringLiteral("<html><body><script>var f=document.createElement('iframe');document.body.appendChild(f);"
                                              "var c=f.contentWindow;%1</script></body></html>")
                                   .arg(QLatin1String(script)),
                               QUrl(QStringLiteral("https://im.example.test/im/")));
    TestSupport::processEvents();
    return page;
}

TEST(IMPageTest, AppHasTheCallbacksOnlyAndOnlyOnTheMessagingOrigin)
{
    Sink sink;
    auto *page = new TRVIMPage(&sink);
    page->setAddressForTesting(kAddress);
    page->mainFrame()->setHtml(QStringLiteral("<script>var seen=typeof app;"
                                              "app.onIMConnect('c');app.onIMOnline();app.onIMReceiveMessages({a:1});"
                                              "function Login(a,b){window.got=[a,b];return 'ok';}</script>"),
                               QUrl(QStringLiteral("https://im.example.test/im/")));
    TestSupport::processEvents();
    EXPECT_EQ(sink.calls, (QStringList{"onIMConnect:c", "onIMOnline:", "onIMReceiveMessages:[object Object]"}));
    QWebFrame *f = page->mainFrame();
    QStringList names = TRVIMPage::appNames();
    names.sort();
    EXPECT_EQ(f->evaluateJavaScript(QStringLiteral("Object.keys(app).sort().join(',')")).toString(), names.join(QLatin1Char(',')));
    EXPECT_EQ(f->evaluateJavaScript(QStringLiteral("typeof app.deleteLater + typeof app.objectName + typeof app.destroyed")).toString(),
              QStringLiteral("undefinedundefinedundefined"));
    EXPECT_EQ(f->evaluateJavaScript(QStringLiteral("app.getLang()")).toString(), QStringLiteral("en-US"));
    f->evaluateJavaScript(QStringLiteral("try{app=null;delete window.app;}catch(e){}"));
    EXPECT_EQ(f->evaluateJavaScript(QStringLiteral("typeof app")).toString(), QStringLiteral("object"));

    // The sign-in call: a quote, a backslash and a line break in the id cannot end the literal.
    const QString id = QStringLiteral("it's \"me\"\\\n');alert(1);//");
    EXPECT_EQ(page->callFunction(QStringLiteral("Login"), {id, QStringLiteral("pw")}), QStringLiteral("ok"));
    EXPECT_EQ(f->evaluateJavaScript(QStringLiteral("got[0]")).toString(), id);
    EXPECT_EQ(f->evaluateJavaScript(QStringLiteral("got[1]")).toString(), QStringLiteral("pw"));
    EXPECT_TRUE(page->callFunction(QStringLiteral("Login();x"), {}).isEmpty());

    // The main frame does not go to another origin (another host, or http on the same host): no
    // document there ever sees app.
    for (const char *other : {"https://other.example.test/im/", "http://im.example.test/im/"}) {
        sink.calls.clear();
        f->setHtml(QStringLiteral("<script>if(window.app) app.onIMOnline('x');</script>"), QUrl(QString::fromLatin1(other)));
        TestSupport::processEvents();
        EXPECT_EQ(f->url().host(), QStringLiteral("im.example.test")) << other;
        EXPECT_EQ(f->url().scheme(), QStringLiteral("https")) << other;
        EXPECT_TRUE(sink.calls.isEmpty());
    }

    // Disposed: nothing more reaches the sink, and the page goes later.
    QPointer<TRVIMPage> alive(page);
    f->setHtml(QStringLiteral("<script>function later(){app.onIMOffline('x')}</script>"), QUrl(QStringLiteral("https://im.example.test/im/")));
    TestSupport::processEvents();
    sink.calls.clear();
    page->dispose();
    f->evaluateJavaScript(QStringLiteral("later()"));
    EXPECT_TRUE(sink.calls.isEmpty());
    EXPECT_FALSE(alive.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST(IMPageTest, AnAddressOffTheMessagingOriginIsAFailedLoad)
{
    // Refused before it starts (the engine itself would say nothing): reported once, on a later
    // turn, as a failed main-frame load.
    for (const char *address : {"http://im.example.test/im/?v=1", "?v=1", "", "https:///im/?v=1", "ftp://im.example.test/"}) {
        SCOPED_TRACE(address);
        Sink sink;
        auto *page = new TRVIMPage(&sink);
        page->load(QUrl(QString::fromLatin1(address)), QString());
        EXPECT_TRUE(sink.loads.isEmpty());  // never inside the caller's call
        TestSupport::scheduler().advance(0);
        TestSupport::processEvents();
        EXPECT_EQ(sink.loads, QList<bool>{false});
        // A second refused load before the first report: one report, for the newer load.
        sink.loads.clear();
        page->load(QUrl(QString::fromLatin1(address)), QString());
        page->load(QUrl(QString::fromLatin1(address)), QString());
        TestSupport::scheduler().advance(0);
        TestSupport::processEvents();
        EXPECT_EQ(sink.loads, QList<bool>{false});
        // Disposed before its turn: nothing.
        sink.loads.clear();
        page->load(QUrl(QString::fromLatin1(address)), QString());
        page->dispose();
        TestSupport::scheduler().advance(0);
        TestSupport::processEvents();
        EXPECT_TRUE(sink.loads.isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(IMPageTest, AFramesAppThrowsOnceTheFrameIsGoneInsteadOfCrashing)
{
    // The page keeps a same-origin child frame's getLang and removes the frame, or passes an
    // argument whose toString removes it while the engine converts it: each call throws instead
    // of crashing the client; nothing reaches the sink and the main frame's app answers on.
    Sink sink;
    auto *page = new TRVIMPage(&sink);
    page->setAddressForTesting(kAddress);
    QWebFrame *f = page->mainFrame();
    struct Case
    {
        const char *name;
        const char *script;  // a function body, with f (the child frame) and c (its window)
        bool duringTheCall;  // the frame goes while the engine converts the argument
    } cases[] = {
        {"kept getLang, frame removed", "var k=c.app.getLang; f.remove(); return k()", false},
        {"kept getLang, frame removed, garbage collected",
         "window.k=c.app.getLang; f.remove(); f=null; c=null; for(var i=0;i<20000;i++){window.junk=[{a:i}]} return 'later'", false},
        {"kept callback, frame removed", "var k=c.app.onIMOnline; f.remove(); return k('x')", false},
        {"argument's toString removes the frame", "return c.app.onIMOnline({toString:function(){ f.remove(); return 'x'; }})", true},
        {"getLang's argument's toString removes the frame", "return c.app.getLang({toString:function(){ f.remove(); return 'x'; }})", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        f->setHtml(QStringLiteral("<html><body><script>var f=document.createElement('iframe');document.body.appendChild(f);"
                                  "var c=f.contentWindow;</script></body></html>"),
                   QUrl(QStringLiteral("https://im.example.test/im/")));
        TestSupport::processEvents();
        ASSERT_EQ(page->documentCount(), 2);
        sink.calls.clear();
        const QString call = QStringLiteral("(function(){try{return 'returned '+(function(){%1})()}catch(e){return String(e.message)}})()");
        QString outcome = f->evaluateJavaScript(call.arg(QLatin1String(c.script))).toString();
        if (outcome == QLatin1String("returned later")) {
            QWebSettings::clearMemoryCaches();  // collects garbage
            TestSupport::processEvents();
            outcome = f->evaluateJavaScript(call.arg(QStringLiteral("return k()"))).toString();
        }
        // A kept function of a frame that went throws (the engine's own error once the frame's
        // script objects are gone); a call during which the frame went throws the bridge's.
        EXPECT_FALSE(outcome.startsWith(QLatin1String("returned"))) << outcome.toStdString();
        if (c.duringTheCall) {
            EXPECT_EQ(outcome, QStringLiteral("app.%1: this page is no longer connected to the client")
                                   .arg(QString::fromLatin1(c.script).section(QLatin1Char('.'), 2, 2).section(QLatin1Char('('), 0, 0)));
        }
        TestSupport::processEvents();
        EXPECT_EQ(page->documentCount(), 1);
        EXPECT_EQ(sink.calls, QStringList{});
        EXPECT_EQ(f->evaluateJavaScript(QStringLiteral("app.getLang()")).toString(), QStringLiteral("en-US"));
    }
    page->dispose();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(IMPageTest, ACallbackOfAChildFrameReachesTheSessionOnlyOnceTheCallHasReturned)
{
    // The session may call into the page from a callback (here: a page function that removes the
    // child frame). A child frame's callback reaches it only once the call has returned: the
    // frame removed inside the call took the engine down. The main frame's callback reaches it
    // at once; the child frame's document, dropped inside that call, is deleted on a later turn.
    // Many rounds in this one process: a crash in one call in twenty shows in 90 rounds but for
    // a chance of 1 %.
    constexpr int kRounds = 90;
    class CallingSink : public Sink
    {
    public:
        TRVIMPage *page = nullptr;
        void pageCallback(const QString &name, const QString &text) override
        {
            Sink::pageCallback(name, text);
            page->evaluate(QStringLiteral("removeChild()"));
        }
    } sink;
    auto *page = new TRVIMPage(&sink);
    sink.page = page;
    page->setAddressForTesting(kAddress);
    QWebFrame *f = page->mainFrame();
    const auto handlesAlive = [page] { return int(page->findChildren<TRVJSOCDocument *>().size()); };
    // One document; a child frame comes anew for each call.
    f->setHtml(QStringLiteral("<html><body><script>var f,c;function addChild(){f=document.createElement('iframe');"
                              "document.body.appendChild(f);c=f.contentWindow;}function removeChild(){f.remove();}</script></body></html>"),
               QUrl(QStringLiteral("https://im.example.test/im/")));
    TestSupport::processEvents();
    const auto show = [&] {
        f->evaluateJavaScript(QStringLiteral("addChild()"));
        sink.calls.clear();
    };
    const auto frames = [f] { return f->evaluateJavaScript(QStringLiteral("document.getElementsByTagName('iframe').length")).toInt(); };
    // What each round must see, step by step, in one line (every round runs, whatever it shows).
    const QString expected = QStringLiteral("child: before its turn: , frames 1; after: onIMOnline:x, frames 0; documents 1 | "
                                            "main: onIMOnline:y, frames 0; documents 1; handles 2 in the call's turn, 1 after");
    int differing = 0;
    QString first;
    for (int round = 0; round < kRounds; ++round) {
        QStringList seen;
        show();
        if (page->documentCount() != 2)
            seen << QStringLiteral("documents %1 before the call").arg(page->documentCount());
        f->evaluateJavaScript(QStringLiteral("c.app.onIMOnline('x')"));
        seen << QStringLiteral("child: before its turn: %1, frames %2").arg(sink.calls.join(QLatin1Char('|'))).arg(frames());
        TestSupport::scheduler().advance(0);
        TestSupport::processEvents();
        seen.last() += QStringLiteral("; after: %1, frames %2; documents %3").arg(sink.calls.join(QLatin1Char('|'))).arg(frames()).arg(page->documentCount());

        show();
        const int handlesBefore = handlesAlive();
        f->evaluateJavaScript(QStringLiteral("app.onIMOnline('y')"));
        seen << QStringLiteral("main: %1, frames %2; documents %3").arg(sink.calls.join(QLatin1Char('|'))).arg(frames()).arg(page->documentCount());
        const int handlesInTheTurn = handlesAlive();
        TestSupport::processEvents();
        seen.last() += QStringLiteral("; handles %1 in the call's turn, %2 after").arg(handlesInTheTurn).arg(handlesAlive());
        if (handlesBefore != 2)
            seen << QStringLiteral("handles %1 before the call").arg(handlesBefore);
        const QString line = seen.join(QStringLiteral(" | "));
        if (line != expected && differing++ == 0)
            first = QStringLiteral("round %1: %2").arg(round).arg(line);
    }
    EXPECT_EQ(differing, 0) << "first: " << first.toStdString() << "\nexpected: " << expected.toStdString();

    // Disposed while a child frame's callback waits: it reaches nothing.
    show();
    f->evaluateJavaScript(QStringLiteral("c.app.onIMOnline('z')"));
    page->dispose();
    TestSupport::scheduler().advance(0);
    TestSupport::processEvents();
    EXPECT_EQ(sink.calls, QStringList{});
}

TEST(IMPageTest, CallbacksReachTheSessionInThePagesOrderWhicheverFrameSentThem)
{
    // A child frame's callback waits until its call has returned; a callback sent while earlier
    // ones wait (from the main frame too) goes behind them: the session sees them in the order
    // the page sent them (a later main-frame "online" behind an earlier child "offline" left the
    // session offline).
    struct Case
    {
        const char *script;  // in the main frame; c is the child frame's window
        const char *before;  // what reached the session before the next turn
        const char *after;
    } cases[] = {
        {"c.app.onIMOffline('first');app.onIMOnline('second')", "", "onIMOffline:first|onIMOnline:second"},
        {"app.onIMOnline('a');c.app.onIMOffline('b');app.onIMConnect('c')", "onIMOnline:a", "onIMOnline:a|onIMOffline:b|onIMConnect:c"},
        {"c.app.onIMOffline('1');c.app.onIMOnline('2');app.onIMError('3');c.app.onIMDisconnect('4')", "",
         "onIMOffline:1|onIMOnline:2|onIMError:3|onIMDisconnect:4"},
        {"app.onIMOnline('alone')", "onIMOnline:alone", "onIMOnline:alone"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        Sink sink;
        TRVIMPage *page = withChildFrame(sink);
        QWebFrame *f = page->mainFrame();
        ASSERT_EQ(page->documentCount(), 2);
        f->evaluateJavaScript(QLatin1String(c.script));
        EXPECT_EQ(sink.calls.join(QLatin1Char('|')), QString::fromLatin1(c.before));
        TestSupport::scheduler().advance(0);
        TestSupport::processEvents();
        EXPECT_EQ(sink.calls.join(QLatin1Char('|')), QString::fromLatin1(c.after));
        page->dispose();
        TestSupport::processEvents();
    }
}

TEST(IMPageTest, CallbacksThatWaitAreBoundedAndTheQueuedOnesKeepTheirOrder)
{
    // A child frame's loop of callbacks with a 1 MB text: what waits for the loop to return holds
    // at most kMaxWaitingBytes of their text; the rest are refused (counted), and the ones that
    // waited reach the session in the page's order, the main frame's later callback behind them.
    Sink sink;
    TRVIMPage *page = withChildFrame(sink, "var big=new Array(1024*1024+1).join('x');");
    QWebFrame *f = page->mainFrame();
    ASSERT_EQ(page->documentCount(), 2);
    const int refusedBefore = TRVBridgeCalls::refusedCount();
    f->evaluateJavaScript(QStringLiteral("for(var i=0;i<300;++i)c.app.onIMError(i+':'+big);app.onIMOnline('last')"));
    const int waiting = TRVBridgeCalls::waitingCount();
    EXPECT_LE(TRVBridgeCalls::waitingBytes(), TRVBridgeCalls::kMaxWaitingBytes);
    EXPECT_GT(waiting, 1);
    EXPECT_EQ(TRVBridgeCalls::refusedCount() - refusedBefore, 301 - waiting);
    EXPECT_TRUE(sink.calls.isEmpty());
    TestSupport::scheduler().advance(0);
    TestSupport::processEvents();
    QStringList expected, got;
    for (int i = 0; i < waiting - 1; ++i)
        expected << QStringLiteral("onIMError:%1").arg(i);
    expected << QStringLiteral("onIMOnline:last");
    for (const QString &call : sink.calls)
        got << call.section(QLatin1Char(':'), 0, 1);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(TRVBridgeCalls::waitingBytes(), 0);
    page->dispose();
    TestSupport::processEvents();
}

}  // namespace

TEST(IMPageTest, APageDeletedWhileItsLoadRunsReportsNothing)
{
    // The engine stops a running load while the page is destroyed and reports it as a failed
    // load: by then the messaging page is no longer itself, and nothing may reach its sink.
    FakeHttpServer server;
    server.route(QStringLiteral("/never"), FakeReply::hang());
    Sink sink;
    auto *page = new TRVIMPage(&sink);
    page->setAddressForTesting(kAddress);
    page->mainFrame()->setHtml(QStringLiteral("<img src='%1/never'>").arg(server.baseUrl()), QUrl(QStringLiteral("https://im.example.test/im/")));
    ASSERT_TRUE(spinUntil([&] { return !server.requests().isEmpty(); }));
    ASSERT_TRUE(sink.loads.isEmpty()) << "still loading";
    delete page;
    TestSupport::processEvents();
    EXPECT_TRUE(sink.loads.isEmpty());
}
