// The script bridge on real QWebViews against devservice's pages: the probe page calls every name
// of the table bare; `app` reaches own frames only (not a foreign frame, not a document an
// off-origin redirect brought, and again after coming back or reloading); page exports get the
// session token only on the service's hosts and never replace a file.

#include "DesktopOpens.h"
#include "DevserviceFixture.h"
#include "FakeHttpServer.h"
#include "TestSupport.h"

#include "core/TRVGetConfig.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUserInfo.h"
#include "main/TRVBridgePage.h"
#include "main/TRVJSOCHelpers.h"
#include "main/TRVPageAddress.h"
#include "platform/Paths.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebFrame>
#include <QWebView>

namespace {

// Runs each bridge test in real time with a signed-in user holding kToken, a recorder in place of
// the desktop opener and page alerts swallowed. Every test repeats the setUpStopped check and
// returns at once when the base fixture stopped.
class BridgeE2E : public DevserviceFixture
{
protected:
    void SetUp() override
    {
        DevserviceFixture::SetUp();
        if (setUpStopped())
            return;
        // The waits below spin on the web engine's loads with wall-clock limits, so the client's
        // virtual time is not used here.
        TestSupport::useRealTime();
        TRVGetConfig::readConfig();
        // The bridge's token-handing calls, such as GetToken on the probe page and the export's
        // vToken, read this user's token.
        auto u = std::make_shared<TRVUserInfo>();
        u->UserId = Demo::kUserId;
        u->setToken(kToken);
        TRVLoginManager::sharedManager().setUserInfo(u);
        desktop = std::make_unique<TestSupport::DesktopOpens>();
        TRVBridgePage::setAlertPresenter([](const QString &) {});
        // The pages' port, reused below for other host names on the same devservice.
        port = QUrl(TRVPageAddress::pageBase()).port();
    }
    void TearDown() override
    {
        // The helper goes before the view it was built on, then the recorder, and only then the
        // base fixture.
        helper.reset();
        delete view;
        desktop.reset();
        DevserviceFixture::TearDown();
    }
    // Replaces the view and its helper. H picks the bridge kind (meeting, control, schedule), and
    // the default is the plain helper. The old helper is dropped before its view, as in TearDown.
    template <typename H = TRVJSOCHelper>
    void make()
    {
        helper.reset();
        delete view;
        view = new QWebView;
        helper.reset(new H(view));
    }
    // Loads url into the main frame and spins for up to 15 s. It returns true once loadFinished
    // came, whatever the signal's success flag said.
    bool load(const QString &url)
    {
        bool done = false;
        auto c = QObject::connect(view->page(), &QWebPage::loadFinished, [&](bool) { done = true; });
        view->page()->mainFrame()->load(QUrl(url));
        const bool ok = spinUntil([&] { return done; }, 15000);
        // The connection is removed so that a later load cannot write to the local flag after this
        // call has returned.
        QObject::disconnect(c);
        return ok;
    }
    // Runs script in frame f, or in the main frame when f is null, and returns its value.
    QVariant js(const QString &s, QWebFrame *f = nullptr) { return (f ? f : view->page()->mainFrame())->evaluateJavaScript(s); }
    QString base() const { return TRVPageAddress::pageBase(); }
    // Same port as the pages but under the name localhost, which the tests treat as a foreign
    // origin.
    QString foreign() const { return QStringLiteral("https://localhost:%1/foreign/page.html").arg(port); }

    int port = 0;
    QWebView *view = nullptr;
    std::unique_ptr<TRVJSOCHelper> helper;
    /// What reached the desktop's opener: browser addresses, and the folders of saved exports.
    std::unique_ptr<TestSupport::DesktopOpens> desktop;
    // Only the addresses that would go to a browser; saved exports reach the opener as local
    // folder paths.
    QList<QUrl> web() const
    {
        QList<QUrl> out;
        for (const QUrl &u : desktop->urls)
            if (!u.isLocalFile())
                out << u;
        return out;
    }
    // Once the recorder is gone in TearDown, this gives an empty list.
    QStringList revealed() const { return desktop ? desktop->paths() : QStringList(); }
};

// Keys whose reported value equals kind. For example, {"A":"absent","B":"string"} with "absent"
// gives {"A"}.
QSet<QString> kinds(const QJsonObject &results, const QString &kind)
{
    QSet<QString> s;
    for (auto it = results.begin(); it != results.end(); ++it)
        if (it.value().toString() == kind)
            s.insert(it.key());
    return s;
}

// Table names expected to be absent on both probe pages.
const QSet<QString> kAbsent{QStringLiteral("GetQuestion"), QStringLiteral("GetAnswer"), QStringLiteral("AddQuestion"),
                            QStringLiteral("CommentQuestion"), QStringLiteral("AnswerQuestion"), QStringLiteral("QuestionControl"),
                            QStringLiteral("GetQuestionSettingValue"), QStringLiteral("QuestionSetting"),
                            QStringLiteral("onOpenSubtitlesConfig")};
// Names present only on the control page, so the meeting page must also report them absent.
const QSet<QString> kControlOnly{
    QStringLiteral("SpotlightVideo"), QStringLiteral("EnableMuteOnEntry"), QStringLiteral("LockMeeting"),
    QStringLiteral("UnlockMeeting"), QStringLiteral("SetAsHost"), QStringLiteral("RemoveUser"),
    QStringLiteral("GetMeetingParticipants"), QStringLiteral("MuteAudio"), QStringLiteral("UnMuteAudio"),
    QStringLiteral("MuteAllAudio"), QStringLiteral("UnMuteAllAudio"), QStringLiteral("AskAttendeeToStartVideo"),
    QStringLiteral("StopAttendeeVideo"), QStringLiteral("GetWatiRoomUserList")};

}  // namespace

TEST_F(BridgeE2E, ProbePageCallsEveryTableNameBare)
{
    if (setUpStopped())
        return;
    struct Case { const char *page; bool control; };
    for (const Case c : {Case{"meeting", false}, Case{"control", true}}) {
        // Each page gets its own helper kind, so the two rounds check different tables on a fresh
        // view.
        c.control ? make<TRVControlHelper>() : make<TRVMeetingHelper>();
        ASSERT_TRUE(load(base() + QStringLiteral("/win/probe?page=") + QLatin1String(c.page)));
        ASSERT_EQ(js(QStringLiteral("document.title")).toString(), QStringLiteral("probe done"));
        // What the page reported to the service.
        const QString reported = js(QStringLiteral("var x=new XMLHttpRequest();x.open('GET','/__control/probe',false);x.send();x.responseText")).toString();
        const QJsonObject results = QJsonDocument::fromJson(reported.toUtf8()).object().value(QLatin1String(c.page)).toObject();
        // Every name of the table has a result, 120 in all.
        ASSERT_EQ(results.size(), 120) << c.page;
        EXPECT_EQ(kinds(results, QStringLiteral("absent")), c.control ? kAbsent : (kAbsent + kControlOnly)) << c.page;
        for (auto it = results.begin(); it != results.end(); ++it)
            EXPECT_FALSE(it.value().toString().startsWith(QLatin1String("threw"))) << it.key().toStdString() << " " << it.value().toString().toStdString();
        EXPECT_EQ(results.value(QStringLiteral("GetToken")).toString(), QStringLiteral("string"));
        EXPECT_EQ(results.value(QStringLiteral("IsTrial")).toString(), QStringLiteral("number"));
    }
}

TEST_F(BridgeE2E, ServicePagesUseAppAndReceiveNativeCalls)
{
    if (setUpStopped())
        return;
    make<TRVScheduleHelper>();
    ASSERT_TRUE(load(TRVPageAddress::pageUrl(QStringLiteral("schedule"))));
    EXPECT_TRUE(js(QStringLiteral("pageInfo.hasApp && pageInfo.hasToken")).toBool());
    static_cast<TRVScheduleHelper *>(helper.get())->updateSchedule();
    // The argument holds a quote, a double quote, a newline and a closing script tag, and it must
    // reach the page unchanged.
    helper->ocCallJs(QStringLiteral("RefreshSignInList:"), QStringLiteral("a'b\"c\n</script>"));
    // The page records each native call as name(argument). The bare updateSchedule call shows up
    // as "(null)".
    EXPECT_EQ(js(QStringLiteral("nativeCalls.join('|')")).toString(),
              QStringLiteral("updateSchedule((null))|RefreshSignInList(a'b\"c\n</script>)"));
    // A reload keeps the bridge.
    bool done = false;
    QObject::connect(view->page(), &QWebPage::loadFinished, [&](bool) { done = true; });
    view->reload();
    ASSERT_TRUE(spinUntil([&] { return done; }, 15000));
    EXPECT_TRUE(js(QStringLiteral("pageInfo.hasApp")).toBool());
}

TEST_F(BridgeE2E, AppReachesOwnFramesOnly)
{
    if (setUpStopped())
        return;
    make();
    // The framing page holds two child frames, one own and one foreign. Each sets its title to
    // "kind:app" or "kind:none" once it has checked for app.
    ASSERT_TRUE(load(base() + QStringLiteral("/win/framing")));
    const QList<QWebFrame *> children = view->page()->mainFrame()->childFrames();
    ASSERT_EQ(children.size(), 2);
    // Waits for both child titles to gain a colon, which shows that their scripts have run.
    ASSERT_TRUE(spinUntil([&] {
        return js(QStringLiteral("document.title"), children[0]).toString().contains(QLatin1Char(':'))
               && js(QStringLiteral("document.title"), children[1]).toString().contains(QLatin1Char(':'));
    }, 15000));
    EXPECT_EQ(js(QStringLiteral("typeof window.app")).toString(), QStringLiteral("object"));
    EXPECT_EQ(js(QStringLiteral("document.title"), children[0]).toString(), QStringLiteral("child:app"));
    EXPECT_EQ(js(QStringLiteral("document.title"), children[1]).toString(), QStringLiteral("foreign:none"));
}

TEST_F(BridgeE2E, OffOriginRedirectAndForeignMainFrameGetNothing)
{
    if (setUpStopped())
        return;
    make();
    int finished = 0;
    // Counts every main-frame load end, so the two loads below can each be waited for in turn.
    QObject::connect(view->page()->mainFrame(), &QWebFrame::loadFinished, view, [&](bool) { ++finished; });
    view->page()->mainFrame()->load(QUrl(base() + QStringLiteral("/redirect")));
    // The engine asks again at the redirect: not a click in the page, so the foreign address
    // goes neither into the page nor to the browser.
    spinUntil([&] { return finished >= 1; }, 5000);  // a refused load may end without a signal
    EXPECT_EQ(web(), QList<QUrl>{});
    EXPECT_NE(js(QStringLiteral("typeof window.app")).toString(), QStringLiteral("object"));

    // A foreign page loaded straight into the main frame gets no bridge either.
    view->page()->mainFrame()->load(QUrl(foreign()));
    spinUntil([&] { return finished >= 2; }, 5000);
    EXPECT_EQ(web(), QList<QUrl>{});
    EXPECT_NE(js(QStringLiteral("typeof window.app")).toString(), QStringLiteral("object"));

    // Back on the service's page the bridge is there again.
    ASSERT_TRUE(load(TRVPageAddress::pageUrl(QStringLiteral("meeting"))));
    EXPECT_EQ(js(QStringLiteral("typeof window.app")).toString(), QStringLiteral("object"));
}

TEST_F(BridgeE2E, ExportCarriesTheTokenOnlyToServiceHostsAndNeverReplaces)
{
    if (setUpStopped())
        return;
    make();
    ASSERT_TRUE(load(TRVPageAddress::pageUrl(QStringLiteral("file"))));
    // The own host with a filename carrying an encoded ../../ prefix. The save must still land
    // inside the folder under the bare name.
    const QString own = QStringLiteral("https://127.0.0.1:%1/h5/export/sheet&filename=..%2F..%2Fbudget").arg(port);
    // Same port under localhost, so the service must not receive the session token there.
    const QString other = QStringLiteral("https://localhost:%1/h5/export/report&filename=budget").arg(port);
    js(QStringLiteral("app.downloadPars('%1')").arg(own));
    ASSERT_TRUE(spinUntil([&] { return revealed().size() == 1; }, 15000));
    // The folder where the test expects saves: the downloads folder, or the temp folder when no
    // downloads folder is known.
    const QString dir = Paths::downloadsDir().isEmpty() ? QDir::tempPath() : Paths::downloadsDir();
    const QStringList only{QStringLiteral("budget*")};
    // Only budget.xls exists, so the path prefix was dropped rather than followed.
    EXPECT_EQ(QDir(dir).entryList(only, QDir::Files), QStringList{QStringLiteral("budget.xls")});
    js(QStringLiteral("app.downloadPars('%1')").arg(other));
    ASSERT_TRUE(spinUntil([&] { return revealed().size() == 2; }, 15000));
    // Each saved file's folder is shown; the second export got a name of its own.
    EXPECT_EQ(revealed(), (QStringList{QDir(dir).absolutePath(), QDir(dir).absolutePath()}));
    // The existing budget.xls was kept, and the second save took the next free name. The list is
    // sorted by name.
    EXPECT_EQ(QDir(dir).entryList(only, QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("budget (1).xls"), QStringLiteral("budget.xls")}));
    // Devservice's log of the export requests it received, newest last.
    const QString log = js(QStringLiteral("var x=new XMLHttpRequest();x.open('GET','/__control/exports',false);x.send();x.responseText")).toString();
    const QJsonArray e = QJsonDocument::fromJson(log.toUtf8()).object().value(QStringLiteral("exports")).toArray();
    ASSERT_GE(e.size(), 2);
    EXPECT_EQ(e[e.size() - 2].toObject().value(QStringLiteral("vToken")).toString(), QStringLiteral("other"));  // sent, not a session
    // The last entry, the localhost export, arrived with no token at all.
    EXPECT_EQ(e[e.size() - 1].toObject().value(QStringLiteral("vToken")).toString(), QStringLiteral("absent"));
}
