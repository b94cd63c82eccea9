// Every web view of the client meets a page it cannot show the same way (PageFailureGuard): one
// table of the view kinds (a tab, the feedback sheet, the control and live-stream windows, the
// modal control window, the cloud-drive window, the assistant page), each made as the client
// makes it (the pages module's makers) and never given a guard by the test, against the failure
// kinds (a dropped connection, a reply cut after its status line, a reply that stalls after part
// of its body or never starts, a file the engine cannot display, a server error page with a body,
// a 4xx reply with a body): the client's notice in words that say what happened, never the
// engine's error page, and what loads again.

#include "BridgeFixture.h"

#include "core/TRVLoginPresenter.h"
#include "core/TRVMeetingService.h"
#include "main/MRWWebWindowController.h"
#include "main/TRVAIAssistantController.h"
#include "main/TRVControlWindowController.h"
#include "main/TRVPageKit.h"
#include "main/TRVWebViewController.h"
#include "main/TRVWindowContoller.h"
#include "core/TRVSessionManager.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "uikit/KQLabel.h"
#include "web/PageFailureGuard.h"
#include "web/PageFailureView.h"

#include "FakeHttpServer.h"

#include <QJsonObject>
#include <QTest>

#include <functional>
#include <memory>

namespace {

enum class Mode { Up, Drop, Cut, Stall, Hang, StuckPart, File, ServerPage, NotFoundPage };

class PageFailureTest : public BridgeFixture
{
protected:
    void SetUp() override
    {
        BridgeFixture::SetUp();
        // The client's own English texts, as its start-up installs them (the notice's texts are
        // checked as shown, numbers included).
        Bundle::mainBundle().setLanguage(QStringLiteral("en"));
        QJsonObject info = QJsonObject::fromVariantMap(Bundle::mainBundle().infoDictionary());
        info.insert(QStringLiteral("EXTRA_CA_FILE"), FakeHttpServer::tlsAuthorityFile());
        Bundle::mainBundle().setInfoForTesting(info);
        m_user->IsVip = true;
        m_user->BindingMerrow = true;
        m_user->H5Domain = server.baseUrl();
        TRVSDKHelper::sharedHelper().setAIAssistantURL(server.baseUrl() + QStringLiteral("/assistant/"));
        const QStringList paths = {QStringLiteral("/win/schedule"), QStringLiteral("/win/feedback"),
                                   QStringLiteral("/win/control"),  QStringLiteral("/win/create_live"),
                                   QStringLiteral("/win/merrow"),   QStringLiteral("/assistant/")};
        for (const QString &path : paths)
            server.route(path, [this](const FakeRequest &) { return reply(); });
        // A part of the page (its picture) that never comes.
        server.route(QStringLiteral("/stuck.png"), [](const FakeRequest &) { return FakeReply::hang(); });
        // A frame of the page whose address never answers, and one that does.
        server.route(QStringLiteral("/never"), [this](const FakeRequest &) {
            ++neverAsked;
            return FakeReply::hang();
        });
        server.route(QStringLiteral("/answers"), [](const FakeRequest &) {
            return FakeReply::html("<html><body><p>a frame</p></body></html>");
        });
        server.route(QStringLiteral("/files/report.bin"), [this](const FakeRequest &) {
            ++fileAsked;
            return FakeReply::file(QByteArray(4096, 'x'));
        });
    }
    void TearDown() override
    {
        TRVSDKHelper::sharedHelper().setAIAssistantURL(QString());
        BridgeFixture::TearDown();
    }

    FakeReply reply()
    {
        ++asked;
        switch (mode) {
        case Mode::Up:
        case Mode::File:
            return FakeReply::html("<html><body style='background:white'>" + inPage + "<p>the service page</p></body></html>");
        case Mode::Drop:
            return FakeReply::drop();
        case Mode::Cut:
        case Mode::Stall: {
            FakeReply r = FakeReply::partial(mode == Mode::Cut ? FakeReply::Cut : FakeReply::Stall,
                                             "<html><body>" + inPage + "<p>" + QByteArray(8000, 'a') + "</p></body></html>",
                                             (mode == Mode::Cut ? 64 : 4000) + inPage.size());
            r.contentType = "text/html; charset=utf-8";
            return r;
        }
        case Mode::Hang:
            return FakeReply::hang();
        case Mode::StuckPart:
            return FakeReply::html("<html><body style='background:white'><p>the service page</p><img src='/stuck.png'></body></html>");
        case Mode::ServerPage:
            return FakeReply::html("<html><body>" + inPage + "<h1>Internal Server Error</h1><p>trace 0xdead</p></body></html>", 500);
        case Mode::NotFoundPage:
            return FakeReply::json(R"({"Code":-10002,"Message":"injected error"})", 404);
        }
        return FakeReply::drop();
    }

    FakeHttpServer server{FakeHttpServer::Scheme::Https};
    Mode mode = Mode::Up;
    QByteArray inPage;  // markup at the start of the service page's body (Up, Cut, Stall, ServerPage)
    int asked = 0;
    int fileAsked = 0;
    int neverAsked = 0;
};

/// One web view of the client, made as the client makes it, on screen (offscreen).
struct Made
{
    std::unique_ptr<QWidget> top;
    QWebView *view = nullptr;
};

/// A tab as the pages module makes it, in a window that is drawn off screen once shown.
Made makeTab(TRVPageFactory *pages)
{
    Made m;
    m.top = std::make_unique<QWidget>();
    m.top->resize(700, 500);
    m.top->setAttribute(Qt::WA_DontShowOnScreen);
    QWidget *tab = pages->makePageView(TRVPageKind::Schedule, m.top.get());
    m.view = tab ? tab->findChild<QWebView *>() : nullptr;
    return m;
}

QString text(QWebView *view) { return view->page()->mainFrame()->toPlainText(); }

/// The notice of a server's error, as the client's English table words it.
QString serverErrorText(int status)
{
    return QStringLiteral("The service could not give this page (error %1). Please try again later.").arg(status);
}

}  // namespace

TEST_F(PageFailureTest, EveryWebViewTellsEachFailureForWhatItIs)
{
    ASSERT_TRUE(TRVPageModule::shared().load());
    TRVPageFactory *pages = TRVPageModule::shared().factory();
    ASSERT_TRUE(pages);

    struct ViewKind
    {
        const char *what;
        std::function<Made()> make;
    };
    // Each view as the client makes it: the pages module's makers (the modal control window has
    // none: its own constructor, as its opener would call it).
    const ViewKind views[] = {
        {"tab", [&] { return makeTab(pages); }},
        {"feedback sheet", [&] {
             Made m;
             m.top = std::make_unique<QWidget>();
             m.top->resize(402, 240);
             m.view = qobject_cast<QWebView *>(pages->makeFeedbackPage(m.top.get(), QRect(0, 10, 402, 230),
                                                                       TRVPageAddress::pageUrl(QStringLiteral("feedback"))));
             return m;
         }},
        {"control window", [&] {
             Made m;
             m.top.reset(pages->makePageWindow(TRVPageAddress::pageUrl(QStringLiteral("control"))));
             m.view = m.top ? m.top->findChild<QWebView *>() : nullptr;
             return m;
         }},
        {"live stream window", [&] {
             Made m;
             m.top.reset(pages->makePageWindow(TRVPageAddress::pageUrl(QStringLiteral("create_live"))));
             m.view = m.top ? m.top->findChild<QWebView *>() : nullptr;
             return m;
         }},
        {"modal control window", [] {
             Made m;
             auto *w = new TRVControlWindowController;
             m.top.reset(w);
             m.view = w->webview();
             return m;
         }},
        {"cloud-drive window", [&] {
             Made m;
             m.top.reset(pages->makeCloudDriveWindow());
             m.view = m.top ? m.top->findChild<QWebView *>() : nullptr;
             return m;
         }},
        {"assistant page", [&] {
             Made m;
             m.top = std::make_unique<QWidget>();
             m.top->resize(700, 500);
             pages->presentAIAssistant(m.top.get());
             auto *ai = m.top->findChild<TRVAIAssistantController *>();
             m.view = ai ? ai->webview() : nullptr;
             return m;
         }},
    };

    using Kind = PageFailureGuard::Kind;
    struct FailureKind
    {
        const char *what;
        Mode mode;
        Kind kind;
        QString message;
    };
    const FailureKind failures[] = {
        {"connection dropped", Mode::Drop, Kind::Network, TRVMeetingService::networkErrorText()},
        {"reply cut after its status line", Mode::Cut, Kind::Network, TRVMeetingService::networkErrorText()},
        {"reply stalled after part of its body", Mode::Stall, Kind::Network, TRVMeetingService::networkErrorText()},
        {"reply that never starts", Mode::Hang, Kind::Network, TRVMeetingService::networkErrorText()},
        {"a file the engine cannot display", Mode::File, Kind::CannotShow, TRVLocalized(QStringLiteral("PageCannotShow"))},
        {"server error page with a body", Mode::ServerPage, Kind::Server, serverErrorText(500)},
        {"4xx reply with a body", Mode::NotFoundPage, Kind::Server, serverErrorText(404)},
    };

    for (const ViewKind &v : views) {
        for (const FailureKind &f : failures) {
            SCOPED_TRACE(std::string(v.what) + ", " + f.what);
            mode = f.mode == Mode::File ? Mode::Up : f.mode;
            asked = fileAsked = 0;
            Made made = v.make();
            ASSERT_TRUE(made.view);
            made.top->setAttribute(Qt::WA_DontShowOnScreen);
            made.top->show();
            // The view's own guard, as the client attached it; the test never makes one.
            auto guardOf = [&] { return made.view->findChild<PageFailureGuard *>(QString(), Qt::FindDirectChildrenOnly); };
            PageFailureGuard *guard = nullptr;
            auto noticeUp = [&] {
                guard = guardOf();
                return guard && guard->failureView() && guard->failureView()->isVisible() && !guard->failureView()->isRetrying();
            };
            if (f.mode == Mode::File) {
                // The page is up; it goes to a file of its own origin that no view can show.
                ASSERT_TRUE(spinUntil([&] { return text(made.view).contains(QLatin1String("the service page")); }, 15000));
                made.view->page()->mainFrame()->evaluateJavaScript(
                    QStringLiteral("location.href = '%1/files/report.bin'").arg(server.baseUrl()));
            }
            if (f.mode == Mode::Stall || f.mode == Mode::Hang) {
                // Nothing more comes: the notice waits for the service calls' time-out, no less.
                if (f.mode == Mode::Stall)
                    ASSERT_TRUE(spinUntil([&] { return text(made.view).contains(QLatin1String("aaaa")); }, 15000));
                else
                    ASSERT_TRUE(spinUntil([&] { return asked > 0; }, 15000));
                TestSupport::processEvents();
                TestSupport::scheduler().advance(TRVSessionManager::kRequestTimeoutMs - 1);
                TestSupport::processEvents();
                EXPECT_FALSE(noticeUp());
                TestSupport::scheduler().advance(1);
            }
            ASSERT_TRUE(spinUntil(noticeUp, 15000));
            PageFailureView *notice = guard->failureView();
            EXPECT_EQ(guard->kind(), f.kind);
            EXPECT_EQ(notice->messageLabel()->text(), f.message);
            EXPECT_EQ(notice->hintLabel()->text(), PageFailureGuard::hintFor(f.kind));
            EXPECT_EQ(notice->parentWidget(), made.view);
            EXPECT_EQ(notice->geometry(), made.view->rect());
            // Nothing of the engine's own error page, whatever the failure: a network failure
            // leaves a blank document, a server's error page stays under the notice.
            const QString shown = text(made.view);
            EXPECT_FALSE(shown.contains(QLatin1String("Failed to load"))) << shown.toStdString();
            if (f.kind == Kind::Network && f.mode != Mode::Stall) {
                EXPECT_TRUE(shown.trimmed().isEmpty()) << shown.left(200).toStdString();
            }
            EXPECT_TRUE(notice->isVisible());

            if (f.kind == Kind::CannotShow) {
                // The page shown before stays at its own address; nothing asks for the file again:
                // not the view shown again, not the network back, not a click (it only takes the
                // notice away), not a reload (the page's own address).
                EXPECT_TRUE(guard->failedAddress().isEmpty());
                EXPECT_TRUE(shown.contains(QLatin1String("the service page"))) << shown.toStdString();
                EXPECT_FALSE(made.view->url().path().endsWith(QLatin1String(".bin")));
                made.top->hide();
                made.top->show();
                TRVReachabilityMonitor::setSource([] { return false; });
                TRVReachabilityMonitor::shared().checkNow();
                TRVReachabilityMonitor::setSource([] { return true; });
                TRVReachabilityMonitor::shared().checkNow();
                QTest::mouseClick(notice, Qt::LeftButton, Qt::NoModifier, notice->rect().center());
                EXPECT_FALSE(notice->isVisible());
                const int pageAsked = asked;
                made.view->reload();
                ASSERT_TRUE(spinUntil([&] { return asked > pageAsked; }, 15000));
                TestSupport::processEvents();
                EXPECT_EQ(fileAsked, 1);
            } else {
                // The failed address waits, under a blank document (or the server's page, covered);
                // a click loads it again, and once it loads the notice goes.
                if (f.mode != Mode::Hang)  // a reply that never started left the frame where it was
                    EXPECT_EQ(guard->failedAddress().path(), made.view->url().path());
                EXPECT_FALSE(guard->failedAddress().isEmpty());
                EXPECT_EQ(guard->failedAddress().port(), server.port());
                mode = Mode::Up;
                const int before = asked;
                QTest::mouseClick(notice, Qt::LeftButton, Qt::NoModifier, notice->rect().center());
                ASSERT_TRUE(spinUntil([&] { return guard->failedAddress().isEmpty(); }, 15000));
                EXPECT_EQ(asked, before + 1);
                EXPECT_FALSE(notice->isVisible());
                EXPECT_TRUE(text(made.view).contains(QLatin1String("the service page")));
            }
            TRVReachabilityMonitor::setSource(nullptr);
            made.top.reset();
            TestSupport::processEvents();
        }
    }
}

// A page that came whole while one of its parts (a picture) never comes is shown: the time-out
// says nothing over it, and its load goes on.
TEST_F(PageFailureTest, APageWhosePartNeverComesStaysWithoutANotice)
{
    ASSERT_TRUE(TRVPageModule::shared().load());
    TRVPageFactory *pages = TRVPageModule::shared().factory();
    ASSERT_TRUE(pages);
    mode = Mode::StuckPart;
    Made made = makeTab(pages);
    QWebView *view = made.view;
    ASSERT_TRUE(view);
    made.top->show();
    ASSERT_TRUE(spinUntil([&] { return text(view).contains(QLatin1String("the service page")); }, 15000));
    ASSERT_TRUE(server.waitForRequests(2, 15000));  // the page, then its picture
    TestSupport::scheduler().advance(TRVSessionManager::kRequestTimeoutMs * 2);
    TestSupport::processEvents();
    auto *guard = view->findChild<PageFailureGuard *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(guard);
    EXPECT_FALSE(guard->failureView() && guard->failureView()->isVisible());
    EXPECT_TRUE(guard->failedAddress().isEmpty());
    EXPECT_TRUE(text(view).contains(QLatin1String("the service page")));
}

// The time-out, and what it stops and tells, are the main frame's own document's: a frame of the
// page whose address never answers (one in its markup, or one the page adds long after its load)
// neither covers a page that shows nor keeps the notice of a main document that failed from
// showing, and no frame's load, ended or started, changes or takes away a notice shown.
TEST_F(PageFailureTest, AFrameOfThePageNeitherRaisesNorHoldsBackTheNotice)
{
    ASSERT_TRUE(TRVPageModule::shared().load());
    TRVPageFactory *pages = TRVPageModule::shared().factory();
    ASSERT_TRUE(pages);
    using Kind = PageFailureGuard::Kind;
    const QByteArray never = "<iframe src='/never'></iframe>";
    const QString network = TRVMeetingService::networkErrorText();
    const QString server = serverErrorText(500);
    struct Case
    {
        const char *what;
        Mode mode;
        QByteArray inPage;  // a frame in the page's markup
        const char *later;  // the address of a frame the page adds a minute after its load (or null)
        bool notice;        // the client's notice covers the view, of this kind and text:
        Kind kind;
        QString message;
    };
    const Case cases[] = {
        {"a frame added after the page loaded whole", Mode::Up, {}, "/never", false, Kind::Network, {}},
        {"a frame in a page that came whole", Mode::Up, never, nullptr, false, Kind::Network, {}},
        {"a frame in a reply that stalls", Mode::Stall, never, nullptr, true, Kind::Network, network},
        {"a frame in a reply cut", Mode::Cut, never, nullptr, true, Kind::Network, network},
        {"a frame in a server error page", Mode::ServerPage, never, nullptr, true, Kind::Server, server},
        {"a frame that answers, added under a server error's notice", Mode::ServerPage, {}, "/answers", true, Kind::Server,
         server},
        {"a frame that never answers, added under a server error's notice", Mode::ServerPage, {}, "/never", true,
         Kind::Server, server},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        mode = c.mode;
        inPage = c.inPage;
        asked = neverAsked = 0;
        Made made = makeTab(pages);
        QWebView *view = made.view;
        ASSERT_TRUE(view);
        int framesLoaded = 0;
        QObject::connect(view->page(), &QWebPage::frameCreated, made.top.get(), [&](QWebFrame *frame) {
            QObject::connect(frame, &QWebFrame::loadFinished, made.top.get(), [&] { ++framesLoaded; });
        });
        made.top->show();
        PageFailureGuard *guard = nullptr;
        auto noticeUp = [&] {
            guard = view->findChild<PageFailureGuard *>(QString(), Qt::FindDirectChildrenOnly);
            return guard && guard->failureView() && guard->failureView()->isVisible();
        };
        auto expectAsCase = [&] {
            if (c.notice) {
                ASSERT_TRUE(spinUntil(noticeUp, 15000));
                EXPECT_EQ(guard->kind(), c.kind);
                EXPECT_EQ(guard->failureView()->messageLabel()->text(), c.message);
                EXPECT_EQ(guard->failedAddress().path(), QStringLiteral("/win/schedule"));
            } else {
                EXPECT_FALSE(noticeUp());
                ASSERT_TRUE(guard);
                EXPECT_TRUE(guard->failedAddress().isEmpty());
                EXPECT_TRUE(text(view).contains(QLatin1String("the service page"))) << text(view).toStdString();
            }
        };
        // The main load as far as it goes: the document (the service's page or its error page)
        // whole, unless its reply stalls or is cut, and the frame in it asked for; or, with no
        // frame in it, its load ended.
        const bool comesWhole = c.mode == Mode::Up || c.mode == Mode::ServerPage;
        const QString shows = c.mode == Mode::ServerPage ? QStringLiteral("Internal Server Error") : QStringLiteral("the service page");
        auto state = [&] {
            // Before the document comes the frame has an empty one, already "complete".
            if (!text(view).contains(shows))
                return QString();
            return view->page()->mainFrame()->evaluateJavaScript(QStringLiteral("document.readyState")).toString();
        };
        if (!c.inPage.isEmpty()) {
            ASSERT_TRUE(spinUntil([&] { return neverAsked == 1 && (!comesWhole || state() == "interactive"); }, 15000));
        } else {
            ASSERT_TRUE(spinUntil([&] { return state() == "complete"; }, 15000));
        }
        TestSupport::processEvents();
        TestSupport::scheduler().advance(TRVSessionManager::kRequestTimeoutMs);
        TestSupport::processEvents();
        expectAsCase();
        if (c.later) {
            TestSupport::scheduler().advance(60000);
            const int neverBefore = neverAsked;
            const int loadedBefore = framesLoaded;
            view->page()->mainFrame()->evaluateJavaScript(
                QStringLiteral("var f = document.createElement('iframe'); f.src = '%1'; document.body.appendChild(f);")
                    .arg(QLatin1String(c.later)));
            if (qstrcmp(c.later, "/never") == 0)
                ASSERT_TRUE(spinUntil([&] { return neverAsked > neverBefore; }, 15000));
            else
                ASSERT_TRUE(spinUntil([&] { return framesLoaded > loadedBefore; }, 15000));
            TestSupport::processEvents();
            TestSupport::scheduler().advance(TRVSessionManager::kRequestTimeoutMs * 2);
            TestSupport::processEvents();
            expectAsCase();
        }
    }
}
