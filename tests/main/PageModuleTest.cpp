// The pages module's registration and loading (TRVPageModule): a module that cannot be loaded is a
// clear error (state, message, log line) and answers every waiting continuation; loading twice is
// one load; continuations queued before the load run once after it, and not after their guard;
// what every page gets (the thin scroll bar).

#include "main/TRVPageKit.h"

#include "core/CustomHTTPProtocol.h"
#include "platform/TRVLogs.h"

#include "LogCapture.h"
#include "TestSupport.h"
#include "UiFixtures.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QObject>
#include <QTemporaryDir>
#include <QWebPage>
#include <QWebView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using TestSupport::pixelIs;
using TestSupport::renderAndLoad;

namespace {

/// A waiting caller: how often each of its continuations ran.
struct Waiter
{
    std::unique_ptr<QObject> guard = std::make_unique<QObject>();
    int ready = 0;
    int failed = 0;
    QString error;
    void wait(TRVPageModule &m)
    {
        m.whenReady(guard.get(), [this] { ++ready; }, [this](const QString &e) { ++failed; error = e; });
    }
};

}  // namespace

TEST(PageModuleTest, LinkedInPagesAreReadyFromTheStart)
{
    TRVPageModule &m = TRVPageModule::shared();
    EXPECT_TRUE(m.isReady());
    ASSERT_TRUE(m.factory());
    EXPECT_EQ(m.factoriesMade(), 1);
    // Ready: a continuation runs within the call; a null guard runs nothing.
    Waiter w;
    w.wait(m);
    EXPECT_EQ(w.ready, 1);
    m.whenReady(nullptr, [&] { ++w.ready; });
    EXPECT_EQ(w.ready, 1);
}

TEST(PageModuleTest, AModuleThatCannotBeLoadedIsAClearErrorForEveryWaiter)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString broken = dir.filePath(QStringLiteral("libtalvorine-pages.so"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not an ELF file\n");
    }
    struct Case
    {
        const char *what;
        QString path;
        const char *reason;
    };
    const Case cases[] = {
        {"missing", dir.filePath(QStringLiteral("none/libtalvorine-pages.so")), "is missing"},
        {"broken", broken, "could not be loaded"},
        {"relative", QStringLiteral("libtalvorine-pages.so"), "not an absolute path"},
    };
    for (const Case &c : cases) {
        TRVLogs::setLogDebug(true);
        auto log = LogCatcher::install();
        TRVPageModule &m = TRVPageModule::shared();
        m.unloadForTesting(true);
        Waiter before;
        before.wait(m);
        EXPECT_FALSE(m.load(c.path)) << c.what;
        EXPECT_EQ(m.state(), TRVPageModule::State::Failed) << c.what;
        EXPECT_FALSE(m.factory()) << c.what;
        EXPECT_TRUE(m.error().contains(QLatin1String(c.reason))) << c.what << ": " << m.error().toStdString();
        EXPECT_TRUE(log->contains(QStringLiteral("pages module: "))) << c.what;
        // The waiter hears of the failure once; one asking later hears at once.
        EXPECT_EQ(before.failed, 1) << c.what;
        EXPECT_EQ(before.ready, 0) << c.what;
        EXPECT_EQ(before.error, m.error()) << c.what;
        Waiter after;
        after.wait(m);
        EXPECT_EQ(after.failed, 1) << c.what;
        // Asking again answers the first outcome: no second attempt, no second message.
        EXPECT_FALSE(m.load(c.path)) << c.what;
        EXPECT_EQ(before.failed, 1) << c.what;
        EXPECT_EQ(m.pendingCount(), 0u) << c.what;
    }
}

TEST(PageModuleTest, LoadingTwiceIsOneLoadAndContinuationsRunOnce)
{
    TRVPageModule &m = TRVPageModule::shared();
    m.unloadForTesting(false);  // as the executable before its hop: the pages not there yet
    const int made = m.factoriesMade();
    EXPECT_FALSE(m.isReady());
    EXPECT_FALSE(m.factory());

    Waiter first, second, gone;
    first.wait(m);
    second.wait(m);
    gone.wait(m);
    gone.guard.reset();  // its owner went before the load: dropped
    EXPECT_EQ(m.pendingCount(), 3u);
    EXPECT_EQ(first.ready + second.ready, 0);

    ASSERT_TRUE(m.load());
    EXPECT_TRUE(m.isReady());
    ASSERT_TRUE(m.factory());
    EXPECT_EQ(first.ready, 1);
    EXPECT_EQ(second.ready, 1);
    EXPECT_EQ(gone.ready, 0);
    EXPECT_EQ(first.failed + second.failed, 0);
    EXPECT_EQ(m.pendingCount(), 0u);

    TRVPageFactory *factory = m.factory();
    EXPECT_TRUE(m.load());
    EXPECT_TRUE(m.load(QStringLiteral("/nonexistent/libtalvorine-pages.so")));  // already loaded: no file looked at
    EXPECT_EQ(m.factory(), factory);
    EXPECT_EQ(m.factoriesMade(), made + 1);
    EXPECT_EQ(first.ready, 1);
    EXPECT_EQ(second.ready, 1);
}

TEST(PageModuleTest, AContinuationQueuingAnotherDuringTheLoadRunsItOnce)
{
    TRVPageModule &m = TRVPageModule::shared();
    m.unloadForTesting(false);
    QObject guard;
    int inner = 0;
    m.whenReady(&guard, [&] { m.whenReady(&guard, [&] { ++inner; }); });
    ASSERT_TRUE(m.load());
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(m.pendingCount(), 0u);
}

TEST(PageModuleTest, TheFactoryMakesEachPageKind)
{
    TRVPageFactory *pages = TRVPageModule::shared().factory();
    ASSERT_TRUE(pages);
    QWidget parent;
    const char *classes[] = {"TRVMeetingController", "TRVCommuniController", "TRVScheduleController", "TRVFileController"};
    for (int k = 0; k < 4; ++k) {
        QWidget *page = pages->makePageView(TRVPageKind(k), &parent);
        ASSERT_TRUE(page) << k;
        EXPECT_STREQ(page->metaObject()->className(), classes[k]);
        EXPECT_EQ(page->parent(), &parent);
    }
    std::unique_ptr<QWidget> window(pages->makePageWindow(QStringLiteral("https://pages.example/win/control")));
    ASSERT_TRUE(window);
    EXPECT_STREQ(window->metaObject()->className(), "TRVWindowContoller");
    // Calls on what is not a page of the module do nothing.
    QWidget plain;
    pages->loadPage(&plain, QStringLiteral("https://pages.example/"));
    pages->refreshSchedule(&plain);
    pages->reloadPageWindow(&plain);
    pages->callPageWindow(&plain, QStringLiteral("f"), QStringLiteral("1"));
    pages->clearFeedbackCookies(&plain);
}

// The feedback page keeps its cookies apart: its manager and jar are its own, the shared manager's
// jar is never replaced, and a second feedback page after the first has gone works (the first
// once took the shared manager's jar with it, and the second crashed setting a new one).
TEST(PageModuleTest, FeedbackPagesKeepTheirOwnCookies)
{
    TRVPageFactory *pages = TRVPageModule::shared().factory();
    ASSERT_TRUE(pages);
    QNetworkAccessManager *shared = CustomHTTPProtocol::sharedDemux();
    QNetworkCookieJar *sharedJar = shared->cookieJar();
    const QUrl site(QStringLiteral("https://127.0.0.1:9/feedback"));
    sharedJar->setCookiesFromUrl({QNetworkCookie("session", "main")}, site);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QWidget container;
        auto *web = qobject_cast<QWebView *>(pages->makeFeedbackPage(&container, QRect(0, 0, 200, 100), QStringLiteral("about:blank")));
        ASSERT_TRUE(web);
        QNetworkAccessManager *own = web->page()->networkAccessManager();
        EXPECT_NE(own, shared);
        EXPECT_EQ(shared->cookieJar(), sharedJar);
        own->cookieJar()->setCookiesFromUrl({QNetworkCookie("feedback", "x")}, site);
        EXPECT_EQ(sharedJar->cookiesForUrl(site).size(), 1);  // only "session"
        pages->clearFeedbackCookies(web);
        EXPECT_TRUE(own->cookieJar()->cookiesForUrl(site).isEmpty());
        EXPECT_EQ(sharedJar->cookiesForUrl(site).size(), 1);  // clearing the feedback jar left it
    }
    EXPECT_EQ(shared->cookieJar(), sharedJar);
}

// Every page of the client gets the kit's thin scroll bar (an 8 px lane, a #c1c4cc thumb, no
// track and no arrows) instead of the platform's wide bar: the feedback page as the settings menu
// shows it, a tab page and a page window. A page's own scroll-bar style wins over it.
TEST(PageModuleTest, PagesGetTheThinScrollBarUnlessTheyStyleTheirOwn)
{
    TRVPageFactory *pages = TRVPageModule::shared().factory();
    ASSERT_TRUE(pages);
    const QColor thumb(0xC1, 0xC4, 0xCC);
    const QString tall = QStringLiteral("<html><body style='margin:0;background:#ffffff'>"
                                        "<div style='height:3000px'>feedback</div></body></html>");
    const QString ownStyle = QStringLiteral("<html><head><style>::-webkit-scrollbar{width:20px}"
                                            "::-webkit-scrollbar-thumb{background:#ff0000}</style></head>"
                                            "<body style='margin:0;background:#ffffff'>"
                                            "<div style='height:3000px'>own</div></body></html>");
    struct Case
    {
        const char *name;
        std::function<QWebView *(QWidget &container)> make;
        QString html;
        bool own;
    };
    const Case cases[] = {
        {"feedback",
         [&](QWidget &c) {
             return qobject_cast<QWebView *>(pages->makeFeedbackPage(&c, QRect(0, 10, 402, 230), QStringLiteral("about:blank")));
         },
         tall, false},
        {"tab page",
         [&](QWidget &c) {
             QWidget *page = pages->makePageView(TRVPageKind::Meeting, &c);
             if (!page)
                 return static_cast<QWebView *>(nullptr);
             page->setGeometry(0, 0, 402, 240);
             return page->findChild<QWebView *>();
         },
         tall, false},
        {"page styling its own",
         [&](QWidget &c) {
             return qobject_cast<QWebView *>(pages->makeFeedbackPage(&c, QRect(0, 10, 402, 230), QStringLiteral("about:blank")));
         },
         ownStyle, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget container;
        container.resize(402, 240);
        QWebView *web = c.make(container);
        ASSERT_TRUE(web);
        web->setHtml(c.html);
        container.show();
        TestSupport::processEvents();
        const QImage img = renderAndLoad(web, QStringLiteral("web-scroll-bar-%1").arg(QString::fromLatin1(c.name).replace(' ', '-')));
        ASSERT_FALSE(img.isNull());
        const int w = img.width();
        if (c.own) {
            // The page's own 20 px red thumb stands.
            EXPECT_TRUE(pixelIs(img, QPoint(w - 10, 10), QColor(0xFF, 0, 0), 10));
            continue;
        }
        // The thumb at the top of the 8 px lane; beside the lane, the page's white (the platform's
        // bar is wider and has a track and arrows there).
        EXPECT_TRUE(pixelIs(img, QPoint(w - 4, 12), thumb, 10));
        EXPECT_TRUE(pixelIs(img, QPoint(w - 12, 12), Qt::white, 6));
        EXPECT_TRUE(pixelIs(img, QPoint(w - 12, img.height() - 4), Qt::white, 6));
        // Below the thumb (a 230 px view over 3000 px), no track: the lane is light.
        EXPECT_GT(qGray(img.pixel(w - 4, img.height() - 20)), 0xE0);
    }
}
