// The AI assistant page (TRVAIAssistantController: its address, its one-operation `app`, file
// links) and the cloud-drive window (MRWWebWindowController: binding page or mini-app page, the
// mini-app address, its fixed size), with pictures of both.

#include "BridgeFixture.h"
#include "FakeHttpServer.h"
#include "LogCapture.h"

#include "core/ToastSink.h"
#include "main/MRWWebWindowController.h"
#include "main/TRVAIAssistantController.h"
#include "main/TRVBridgeArguments.h"
#include "platform/Bundle.h"
#include "platform/TRVLogs.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "uikit/CTBaseButton.h"

#include <QImage>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QWebFrame>

#include <optional>
#include <set>

namespace {

const char kAssistant[] = "https://localhost:38443/assistant/";

}  // namespace

TEST(AIFileNameTest, FileLinksGiveOneSafeNameSplitBeforeDecoding)
{
    struct Case { const char *url; std::optional<QString> name; };
    const Case cases[] = {
        {"https://a.example/f?filename=report.pdf&Signature=abc&x=1", QStringLiteral("report.pdf")},
        {"https://a.example/f?filename=notes%2Fdeep%2Fminutes.txt&Signature=x", QStringLiteral("minutes.txt")},
        {"https://a.example/f?filename=..%2F..%2F.bashrc&Signature=x", QStringLiteral("bashrc")},
        {"https://a.example/f?filename=a%26b%3Dc.pdf&Signature=x", QStringLiteral("a&b=c.pdf")},  // split, then decode
        {"https://a.example/f?filename=Meeting%20summary.pdf&Signature=x", QStringLiteral("Meeting summary.pdf")},
        {"https://a.example/f?filename=plain.txt&Expires=1", QStringLiteral("plain.txt")},  // no Signature: up to "&"
        {"https://a.example/f?filename=last.txt", QStringLiteral("last.txt")},
        {"https://a.example/f?filename=&Signature=x", QString()},  // neither navigates nor downloads
        {"https://a.example/f?filename=%2F&Signature=x", QString()},
        {"https://a.example/f?q=filename%3Dx.txt", QStringLiteral("x.txt")},  // the key itself encoded
        {"https://a.example/assistant/", std::nullopt},
        {"https://a.example/f?name=report.pdf", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TRVBridgeArguments::aiFileName(QString::fromLatin1(c.url)), c.name) << c.url;
}

class AIAssistantTest : public BridgeFixture
{
protected:
    void SetUp() override
    {
        BridgeFixture::SetUp();
        TRVSDKHelper::sharedHelper().setAIAssistantURL(QString::fromLatin1(kAssistant));
        m_page = new QWidget;
        m_page->resize(700, 500);
        m_page->show();
    }
    void TearDown() override
    {
        TRVSDKHelper::sharedHelper().setAIAssistantURL(QString());
        delete m_page;
        BridgeFixture::TearDown();
    }
    TRVAIAssistantController *present()
    {
        m_ai = new TRVAIAssistantController(m_page);
        return m_ai;
    }
    void showAt(const QString &url, const QString &body = QString())
    {
        m_ai->webview()->page()->mainFrame()->setHtml(
            QStringLiteral("<html><body style='margin:0;background:#fff'>%1</body></html>").arg(body), QUrl(url));
        TestSupport::processEvents();
    }
    QVariant eval(const QString &script) { return m_ai->webview()->page()->mainFrame()->evaluateJavaScript(script); }

    QWidget *m_page = nullptr;
    QPointer<TRVAIAssistantController> m_ai;
};

TEST_F(AIAssistantTest, TheAssistantsOwnPageGetsAFrozenAppWithAICloseOnly)
{
    TRVAIAssistantController *ai = present();
    EXPECT_EQ(ai->assistantUrl(), QString::fromLatin1(kAssistant));  // the held address, no request
    EXPECT_EQ(ai->geometry(), m_page->rect());
    m_page->resize(640, 420);
    EXPECT_EQ(ai->geometry(), m_page->rect());  // follows the page

    showAt(QStringLiteral("https://localhost:38443/assistant/chat"));
    EXPECT_EQ(eval(QStringLiteral("Object.keys(app).join(',')")).toString(), QStringLiteral("AIClose"));
    EXPECT_TRUE(eval(QStringLiteral("Object.isFrozen(app)")).toBool());
    eval(QStringLiteral("try { window.app = {}; delete window.app; app.AIClose = 1; } catch (e) {}"));
    EXPECT_EQ(eval(QStringLiteral("typeof app.AIClose")).toString(), QStringLiteral("function"));

    // The service's own pages may be shown, but get no assistant `app`; other origins are not shown.
    const QString servicePage = TRVPageAddress::pageUrl(QStringLiteral("meeting"));
    showAt(servicePage);
    EXPECT_EQ(eval(QStringLiteral("location.href")).toString(), servicePage);
    EXPECT_EQ(eval(QStringLiteral("typeof window.app")).toString(), QStringLiteral("undefined"));
    for (const char *other : {"https://other.example/", "http://localhost:38443/assistant/"}) {
        showAt(QString::fromLatin1(other));
        EXPECT_EQ(eval(QStringLiteral("location.href")).toString(), servicePage) << other;
    }

    showAt(QStringLiteral("https://localhost:38443/assistant/"));
    eval(QStringLiteral("app.AIClose('ignored')"));
    EXPECT_TRUE(m_ai);  // never inside the page's own call
    EXPECT_FALSE(m_ai->isVisible());
    TestSupport::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(m_ai);
}

TEST_F(AIAssistantTest, FileLinksDownloadInsteadOfNavigatingAndOtherLinksNavigate)
{
    present();
    showAt(QStringLiteral("https://localhost:38443/assistant/"));
    const int toastsBefore = ToastSink::shownMessages().size();
    // A file link: the page stays, the download's toast shows.
    EXPECT_TRUE(m_ai->takeFileLink(QUrl(QStringLiteral("https://127.0.0.1:9/f?filename=report.pdf&Signature=x"))));
    EXPECT_EQ(ToastSink::shownMessages().size(), toastsBefore + 1);
    EXPECT_EQ(ToastSink::shownMessages().last(),
              Bundle::mainBundle().localizedString(QStringLiteral("During file download, you can view it in the download folder after the download is complete")));
    // No name: neither navigates nor downloads (no toast).
    EXPECT_TRUE(m_ai->takeFileLink(QUrl(QStringLiteral("https://localhost:38443/f?filename=&Signature=x"))));
    // Not http(s): refused.
    EXPECT_TRUE(m_ai->takeFileLink(QUrl(QStringLiteral("file:///etc/passwd?filename=passwd&Signature=x"))));
    EXPECT_EQ(ToastSink::shownMessages().size(), toastsBefore + 1);
    // Anything else is no file link.
    EXPECT_FALSE(m_ai->takeFileLink(QUrl(QStringLiteral("https://localhost:38443/assistant/next"))));

    eval(QStringLiteral("location.href = 'https://localhost:38443/assistant/x?filename=r.pdf&Signature=1'"));
    TestSupport::processEvents();
    EXPECT_EQ(m_ai->webview()->page()->mainFrame()->url(), QUrl(QStringLiteral("https://localhost:38443/assistant/")));
}

TEST_F(AIAssistantTest, PictureOfTheAssistantOverItsPage)
{
    m_page->setStyleSheet(QStringLiteral("background:#f5f7fa"));
    present();
    showAt(QStringLiteral("https://localhost:38443/assistant/"),
           QStringLiteral("<div style='background:#2f6bff;height:60px'></div><div style='margin:20px;height:80px;background:#e8f0fe'></div>"));
    const QString path = TestSupport::renderToPng(m_page, QStringLiteral("ai_assistant"));
    const QImage img(path);
    ASSERT_FALSE(img.isNull());
    const qreal dpr = qreal(img.width()) / m_page->width();
    auto px = [&](int x, int y) { return QColor(img.pixel(int(x * dpr), int(y * dpr))); };
    EXPECT_EQ(px(10, 10), QColor(0x2f, 0x6b, 0xff));  // the assistant covers its page from the top
    EXPECT_EQ(px(100, 120), QColor(0xe8, 0xf0, 0xfe));
    EXPECT_EQ(px(690, 490), QColor(Qt::white));
}

class CloudDriveWindowTest : public BridgeFixture
{
protected:
    void TearDown() override
    {
        delete m_window;
        BridgeFixture::TearDown();
    }
    MRWWebWindowController *open()
    {
        delete m_window;
        m_window = new MRWWebWindowController;
        return m_window;
    }
    /// An unbound VIP user whose bridge origin is `service` (https://127.0.0.1:<port>) and whose
    /// mini-app base is on the same server by its other name ("localhost": another origin).
    QString serveMiniApp(const FakeHttpServer &service)
    {
        const QString base = QStringLiteral("https://localhost:%1/miniapp").arg(service.port());
        QJsonObject info = QJsonObject::fromVariantMap(Bundle::mainBundle().infoDictionary());
        info.insert(QStringLiteral("EXTRA_CA_FILE"), FakeHttpServer::tlsAuthorityFile());
        info.insert(QStringLiteral("MINI_APP_BASE_URL"), base);
        Bundle::mainBundle().setInfoForTesting(info);
        m_user->IsVip = true;
        m_user->H5Domain = service.baseUrl();
        m_user->BindingMerrow = false;
        return base;
    }
    /// Opens the window, shown off screen; its main frame.
    QWebFrame *openShown()
    {
        MRWWebWindowController *w = open();
        w->setAttribute(Qt::WA_DontShowOnScreen);
        w->show();
        return w->webview()->page()->mainFrame();
    }
    /// The window's picture (saved as `name`) shows the mini-app page's blue block under the
    /// close button, not a white window.
    void expectTheMiniAppPagePainted(const char *name)
    {
        TestSupport::processEvents();
        const QImage img(TestSupport::renderToPng(m_window, QLatin1String(name)));
        ASSERT_FALSE(img.isNull());
        const qreal dpr = qreal(img.width()) / m_window->width();
        EXPECT_EQ(QColor(img.pixel(int(200 * dpr), int(120 * dpr))), QColor(0x2f, 0x6b, 0xff));
    }
    QPointer<MRWWebWindowController> m_window;
};

TEST_F(CloudDriveWindowTest, ABoundUserSeesTheBindingPageAnUnboundOneTheMiniApp)
{
    const QString binding = TRVPageAddress::pageUrl(QStringLiteral("merrow"));
    m_user->BindingMerrow = true;
    EXPECT_EQ(open()->loadedAddress(), binding);

    m_user->BindingMerrow = false;
    const QString mini = open()->loadedAddress();
    const QString base = Bundle::mainBundle().infoValue(QStringLiteral("MINI_APP_BASE_URL")).toString();
    ASSERT_TRUE(mini.startsWith(base + QStringLiteral("/middle/index.html#/middlePage?pageType=0&appId="))) << mini.toStdString();
    const QUrlQuery q(mini.section(QLatin1Char('?'), 1));
    EXPECT_EQ(q.queryItemValue(QStringLiteral("appId")), Bundle::mainBundle().infoValue(QStringLiteral("MINI_APP_ID")).toString());
    EXPECT_EQ(q.queryItemValue(QStringLiteral("appKey")).size(), 32);
    EXPECT_EQ(q.queryItemValue(QStringLiteral("mobile")), QStringLiteral("13800000001"));
    EXPECT_EQ(q.queryItemValue(QStringLiteral("redirectUrl"), QUrl::FullyDecoded), binding);
    EXPECT_EQ(q.queryItemValue(QStringLiteral("appTitle"), QUrl::FullyDecoded), Bundle::mainBundle().localizedString(QStringLiteral("AppName")));
    const QString uuid = QString::fromUtf8(QByteArray::fromBase64(q.queryItemValue(QStringLiteral("uuid")).toLatin1()));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1_\\d{20}$").arg(q.queryItemValue(QStringLiteral("appId")))).match(uuid).hasMatch())
        << uuid.toStdString();
    // A fresh uuid at every read.
    std::set<QString> seen;
    for (int i = 0; i < 6; ++i)
        seen.insert(m_window->uuid());
    EXPECT_GT(seen.size(), 1u);
}

// The unbound user's window through its own load: the mini-app page (another origin than the
// bridge's, by design) loads and shows; the client's load is its own, not a page's navigation.
// What a page starts is still held to the bridge origins: neither the mini-app page nor the
// binding page may take the main frame elsewhere by script, the binding page not even to the
// mini-app address the client itself loaded; the mini-app's return to the binding page goes.
TEST_F(CloudDriveWindowTest, TheMiniAppPageLoadsInTheWindowAndPagesStillCannotLeave)
{
    FakeHttpServer service{FakeHttpServer::Scheme::Https};
    FakeHttpServer elsewhere{FakeHttpServer::Scheme::Https};
    serveMiniApp(service);
    int miniAsked = 0;
    service.route(QStringLiteral("/miniapp/middle/index.html"), [&](const FakeRequest &) {
        ++miniAsked;
        return FakeReply::html("<html><body style='margin:0;background:#fff'><p>the mini-app page</p>"
                               "<div style='margin:40px;height:120px;background:#2f6bff'></div></body></html>");
    });
    service.route(QStringLiteral("/win/merrow"), FakeReply::html("<html><body><p>the binding page</p></body></html>"));
    elsewhere.route(QStringLiteral("/away"), FakeReply::html("<html><body><p>somewhere else</p></body></html>"));
    TRVLogs::setLogDebug(true);
    auto log = LogCatcher::install();
    auto refusals = [&] { return log->lines().filter(QStringLiteral("page navigation refused")).size(); };

    QWebFrame *frame = openShown();
    MRWWebWindowController *w = m_window;
    auto shown = [&] { return frame->toPlainText(); };
    ASSERT_TRUE(spinUntil([&] { return shown().contains(QLatin1String("the mini-app page")); }, 15000)) << log->all().toStdString();
    EXPECT_EQ(refusals(), 0);
    EXPECT_EQ(frame->url().host(), QStringLiteral("localhost"));
    EXPECT_EQ(frame->url().path(), QStringLiteral("/miniapp/middle/index.html"));
    EXPECT_EQ(frame->evaluateJavaScript(QStringLiteral("typeof window.app")).toString(), QStringLiteral("undefined"));
    expectTheMiniAppPagePainted("cloud_drive_mini_app");

    const QString binding = TRVPageAddress::pageUrl(QStringLiteral("merrow"));
    struct Row
    {
        const char *what;
        const char *from;  // the document that starts it
        QString to;
    };
    const Row refused[] = {
        {"the mini-app page to another origin", "the mini-app page", elsewhere.baseUrl() + QStringLiteral("/away")},
        {"the binding page to another origin", "the binding page", elsewhere.baseUrl() + QStringLiteral("/away")},
        {"the binding page to the mini-app address", "the binding page", w->loadedAddress()},
    };
    // A navigation by a script's click on a link (the engine decides it inside the click).
    auto goBy = [&](const QString &to) {
        return frame->evaluateJavaScript(QStringLiteral("var a = document.createElement('a'); a.href = '%1';"
                                                        "document.body.appendChild(a); a.click(); 'asked'")
                                             .arg(to));
    };
    for (const Row &r : refused) {
        SCOPED_TRACE(r.what);
        if (!shown().contains(QLatin1String(r.from))) {
            // The mini-app page's own return to the binding page (a bridge origin) goes.
            goBy(binding);
            ASSERT_TRUE(spinUntil([&] { return shown().contains(QLatin1String("the binding page")); }, 15000));
        }
        const int before = refusals();
        const int miniBefore = miniAsked;
        const QVariant ran = goBy(r.to);
        ASSERT_TRUE(spinUntil([&] { return refusals() > before; }, 15000))
            << ran.toString().toStdString() << " " << elsewhere.requests().size() << " " << frame->url().toString().toStdString() << "\n" << log->all().toStdString();
        TestSupport::processEvents();
        EXPECT_TRUE(shown().contains(QLatin1String(r.from))) << shown().toStdString();
        EXPECT_EQ(miniAsked, miniBefore);
    }
    EXPECT_TRUE(elsewhere.requests().isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}

// The mini-app address may answer the client's own load with a redirect to a page of its own
// origin (one hop or more): that redirect is part of the client's load, and the page shows. A
// redirect of it to another origin is not (the client chose the origin, not the page's server),
// and a page's own navigation stays held whatever answers it: the binding page's navigation to
// an address of its own origin that redirects to the mini-app origin is refused at the redirect,
// after the client's load is done.
TEST_F(CloudDriveWindowTest, TheClientsLoadFollowsItsRedirectsOnItsOriginAndAPagesRedirectStaysHeld)
{
    FakeHttpServer service{FakeHttpServer::Scheme::Https};
    FakeHttpServer elsewhere{FakeHttpServer::Scheme::Https};
    const QString mini = serveMiniApp(service);
    const auto redirect = [](int status, const QString &to) {
        FakeReply r = FakeReply::html("<html><body>moved</body></html>", status);
        r.headers.append({"Location", to.toUtf8()});
        return r;
    };
    int pageAsked = 0;
    service.route(QStringLiteral("/miniapp/app/page.html"), [&](const FakeRequest &) {
        ++pageAsked;
        return FakeReply::html("<html><body style='margin:0;background:#fff'><p>the mini-app page</p>"
                               "<div style='margin:40px;height:120px;background:#2f6bff'></div></body></html>");
    });
    service.route(QStringLiteral("/miniapp/step"), redirect(307, QStringLiteral("/miniapp/app/page.html")));
    service.route(QStringLiteral("/win/merrow"), FakeReply::html("<html><body><p>the binding page</p></body></html>"));
    // On the bridge origin (a page may go there), answered with a redirect to the mini-app origin.
    service.route(QStringLiteral("/win/bounce"), redirect(302, mini + QStringLiteral("/app/page.html")));
    elsewhere.route(QStringLiteral("/away"), FakeReply::html("<html><body><p>somewhere else</p></body></html>"));
    TRVLogs::setLogDebug(true);
    auto log = LogCatcher::install();
    auto refusals = [&] { return log->lines().filter(QStringLiteral("page navigation refused")).size(); };

    struct Row
    {
        const char *what;
        FakeReply answer;  // of the mini-app address
        bool shows;        // the mini-app page, or a refusal
    };
    const Row rows[] = {
        {"302 to a page of its origin", redirect(302, mini + QStringLiteral("/app/page.html")), true},
        {"a relative 301 to a page of its origin", redirect(301, QStringLiteral("../app/page.html")), true},
        {"two redirects on its origin", redirect(302, mini + QStringLiteral("/step")), true},
        {"302 to another origin", redirect(302, elsewhere.baseUrl() + QStringLiteral("/away")), false},
        {"302 to its host over http", redirect(302, QStringLiteral("http://localhost:%1/miniapp/app/page.html").arg(service.port())), false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        service.route(QStringLiteral("/miniapp/middle/index.html"), r.answer);
        const int refusedBefore = refusals();
        const int askedBefore = pageAsked;
        QWebFrame *frame = openShown();
        if (!r.shows) {
            ASSERT_TRUE(spinUntil([&] { return refusals() > refusedBefore; }, 15000)) << log->all().toStdString();
            TestSupport::processEvents();
            EXPECT_FALSE(frame->toPlainText().contains(QLatin1String("somewhere else")));
            EXPECT_EQ(pageAsked, askedBefore);
            continue;
        }
        ASSERT_TRUE(spinUntil([&] { return frame->toPlainText().contains(QLatin1String("the mini-app page")); }, 15000))
            << log->all().toStdString();
        EXPECT_EQ(refusals(), refusedBefore);
        EXPECT_EQ(frame->url().host(), QStringLiteral("localhost"));
        EXPECT_EQ(frame->url().path(), QStringLiteral("/miniapp/app/page.html"));
        EXPECT_EQ(frame->evaluateJavaScript(QStringLiteral("typeof window.app")).toString(), QStringLiteral("undefined"));
        expectTheMiniAppPagePainted("cloud_drive_mini_app_redirected");
    }
    EXPECT_TRUE(elsewhere.requests().isEmpty());

    // A page's navigation answered with a redirect: the mini-app page's own return to the binding
    // page (a bridge origin) goes; the binding page's to an address of its origin goes too, and
    // the redirect answering it, to the origin the client's load was on, is refused.
    service.route(QStringLiteral("/miniapp/middle/index.html"), rows[0].answer);
    QWebFrame *frame = openShown();
    ASSERT_TRUE(spinUntil([&] { return frame->toPlainText().contains(QLatin1String("the mini-app page")); }, 15000));
    auto goBy = [&](const QString &to) {
        frame->evaluateJavaScript(QStringLiteral("var a = document.createElement('a'); a.href = '%1';"
                                                 "document.body.appendChild(a); a.click();")
                                      .arg(to));
    };
    goBy(TRVPageAddress::pageUrl(QStringLiteral("merrow")));
    ASSERT_TRUE(spinUntil([&] { return frame->toPlainText().contains(QLatin1String("the binding page")); }, 15000));
    const int refusedBefore = refusals();
    const int askedBefore = pageAsked;
    goBy(service.baseUrl() + QStringLiteral("/win/bounce"));
    ASSERT_TRUE(spinUntil([&] { return refusals() > refusedBefore; }, 15000)) << log->all().toStdString();
    TestSupport::processEvents();
    int bounces = 0;
    for (const FakeRequest &q : service.requests())
        bounces += q.path == QLatin1String("/win/bounce") ? 1 : 0;
    EXPECT_EQ(bounces, 1) << "the page's navigation itself went";
    EXPECT_EQ(pageAsked, askedBefore);
    EXPECT_TRUE(frame->toPlainText().contains(QLatin1String("the binding page"))) << frame->toPlainText().toStdString();
    EXPECT_TRUE(opened.isEmpty());
}

TEST(MiniAppAddressTest, OnlyTheSyntaxCharactersOfTheTitleAndAddressAreEncoded)
{
    EXPECT_EQ(TRVBridgeArguments::miniAppTitle(QStringLiteral("Talvorine 会议")), QStringLiteral("Talvorine 会议"));
    EXPECT_EQ(TRVBridgeArguments::miniAppTitle(QStringLiteral("A#B")), QStringLiteral("A%23B"));
    EXPECT_EQ(TRVBridgeArguments::miniAppTitle(QStringLiteral("A&B=C?D")), QStringLiteral("A%26B%3DC%3FD"));
    EXPECT_EQ(TRVBridgeArguments::miniAppTitle(QStringLiteral("50%+[x]")), QStringLiteral("50%25%2B%5Bx%5D"));
    EXPECT_EQ(TRVBridgeArguments::miniAppQueryValue(QStringLiteral("https://h/win/merrow?a=1&b=2#f")),
              QStringLiteral("https://h/win/merrow%3Fa%3D1%26b%3D2%23f"));
}

TEST_F(CloudDriveWindowTest, TheWindowIsFixedAndItsCloseButtonClosesIt)
{
    MRWWebWindowController *w = open();
    EXPECT_EQ(w->size(), QSize(MRWWebWindowController::kWidth, MRWWebWindowController::kHeight));
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_EQ(w->closeButton()->geometry(), QRect(900 - 16 - 13, 15, 13, 13));
    w->show();
    // The bridge is the plain page bridge: the mini-app origin gets no app.
    w->webview()->page()->mainFrame()->setHtml(QStringLiteral("<p>x</p>"), QUrl(QStringLiteral("https://localhost:1/miniapp/middle/index.html")));
    TestSupport::processEvents();
    EXPECT_EQ(w->webview()->page()->mainFrame()->evaluateJavaScript(QStringLiteral("typeof window.app")).toString(), QStringLiteral("undefined"));

    // Picture: the page fills the window under the close button.
    w->webview()->page()->mainFrame()->setHtml(
        QStringLiteral("<html><body style='margin:0;background:#fff'><div style='margin:40px;height:120px;background:#e8f0fe'></div></body></html>"),
        QUrl(TRVPageAddress::pageUrl(QStringLiteral("merrow"))));
    TestSupport::processEvents();
    const QString path = TestSupport::renderToPng(w, QStringLiteral("cloud_drive_window"));
    const QImage img(path);
    ASSERT_FALSE(img.isNull());
    const qreal dpr = qreal(img.width()) / w->width();
    auto px = [&](int x, int y) { return QColor(img.pixel(int(x * dpr), int(y * dpr))); };
    EXPECT_EQ(px(10, 10), QColor(Qt::white));
    EXPECT_EQ(px(100, 100), QColor(0xe8, 0xf0, 0xfe));
    int cross = 0;
    for (int x = 871; x < 884; ++x)
        for (int y = 15; y < 28; ++y)
            cross += px(x, y).lightness() < 220;
    EXPECT_GT(cross, 5);  // the close button's grey cross

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(6, 6), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(6, 6), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w->closeButton(), &press);
    QCoreApplication::sendEvent(w->closeButton(), &release);
    TestSupport::processEvents();
    EXPECT_FALSE(w->isVisible());
}
