// The messaging page's bridge in a real QtWebKit page: only the ten callbacks and getLang, frozen,
// only on the messaging origin; the sign-in call's quoting; only the main frame's load reported.

#include "messaging/TRVIMPage.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWebFrame>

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

}  // namespace
