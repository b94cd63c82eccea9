// The script bridge against pages that end their own documents or frames while they use it, and
// against clicks a script fakes: real pages in a real QWebView (BridgeFixture).

#include "../main/BridgeFixture.h"

#include "core/HostStorage.h"
#include "platform/VirtualTime.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <functional>

namespace {

const char kChildFrame[] =
    "var f=document.createElement('iframe');document.body.appendChild(f);var c=f.contentWindow;";

}  // namespace

class BridgeFramesTest : public BridgeFixture
{
protected:
    /// The document handles of the bridge still alive: dropped ones too until they are deleted.
    int handlesAlive() const { return int(m_helper->findChildren<TRVJSOCDocument *>().size()); }
};

TEST_F(BridgeFramesTest, ACallWhoseArgumentRemovesItsFrameThrowsInsteadOfCrashing)
{
    // The engine runs the argument's getter while it converts the argument, after it looked the
    // operation's object up; the getter removes the frame whose document made the call. The
    // call must neither crash the client nor act: it throws the "no longer connected" error.
    make();
    HostStorage::setHostJSStoreData(QStringLiteral("before"));
    struct Case
    {
        const char *name;
        const char *script;  // run in the main frame, with f (the child frame) and c (its window)
    } cases[] = {
        {"appToast, the parent removes the frame", "c.app.appToast({get a(){ f.remove(); return 1; }})"},
        {"OpenLocalBrowser, the parent removes the frame",
         "c.app.OpenLocalBrowser({get url(){ f.remove(); return 'https://elsewhere.example/x'; }})"},
        {"storeData, the parent removes the frame", "c.app.storeData({get a(){ f.remove(); return 'after'; }})"},
        {"two arguments, the second removes the frame",
         "c.app.RequestError(1, {get a(){ f.remove(); return 1; }})"},
        {"downloadPars, the child removes itself",
         "c.eval(\"app.downloadPars({get a(){ frameElement.remove(); return 'https://elsewhere.example/e&filename=x'; }})\")"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        show(QLatin1String(kChildFrame));
        ASSERT_EQ(m_helper->documentCount(), 2);
        const QString outcome =
            js(QStringLiteral("(function(){try{%1;return 'returned'}catch(e){return String(e.message)}})()").arg(QLatin1String(c.script)))
                .toString();
        EXPECT_EQ(outcome.section(QLatin1Char(':'), 1).trimmed(), QStringLiteral("this page is no longer connected to the client"))
            << outcome.toStdString();
        TestSupport::processEvents();
        TestSupport::scheduler().advance(TRVJSOCHelper::kAppToastDelayMs + 1);
        EXPECT_EQ(js(QStringLiteral("document.getElementsByTagName('iframe').length")).toInt(), 0);
        EXPECT_EQ(m_helper->documentCount(), 1);
        EXPECT_EQ(js(QStringLiteral("app.GetToken()")).toString(), QStringLiteral("tok-1")) << "the page's own app answers on";
        EXPECT_EQ(opened, QList<QUrl>{});
        EXPECT_EQ(HostStorage::getHostJSStoreData(), QStringLiteral("before"));
    }
}

TEST_F(BridgeFramesTest, AnObjectArgumentArrivesAsPlainDataAndAnythingElseIsRefused)
{
    // The bridge reads an object argument itself (its getters run once, before the call, never
    // during the engine's conversion): its data arrives as it would have (the operations take
    // JSON text: a text object opens, an object is no text); a cycle or a function is refused
    // with an error and nothing is called.
    make();
    const QUrl away(QStringLiteral("https://elsewhere.example/x"));
    struct Case
    {
        const char *name;
        const char *script;
        const char *outcome;
        bool opens;
    } cases[] = {
        {"a text object", "app.OpenLocalBrowser(new String(JSON.stringify({url:'https://elsewhere.example/x'})))", "returned", true},
        {"an object with getters",
         "var n=0; app.OpenLocalBrowser({get url(){ ++n; return 'https://elsewhere.example/x'; }}); if(n!==1)throw new Error('read '+n)",
         "returned", false},
        {"a cycle", "var o={url:'https://elsewhere.example/x'}; o.o=o; app.OpenLocalBrowser(o)",
         "app.OpenLocalBrowser: an argument that is not plain data", false},
        {"a function", "app.OpenLocalBrowser(function(){})", "app.OpenLocalBrowser: an argument that is not plain data", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        show(QString());
        EXPECT_EQ(js(QStringLiteral("(function(){try{%1;return 'returned'}catch(e){return String(e.message)}})()").arg(QLatin1String(c.script)))
                      .toString(),
                  QString::fromLatin1(c.outcome));
        TestSupport::processEvents();
        EXPECT_EQ(opened, c.opens ? QList<QUrl>{away} : QList<QUrl>{});
    }
}

TEST_F(BridgeFramesTest, AFrameThatGoesToAForeignOriginLosesItsApp)
{
    // A child frame of the page's origin has `app`; the page keeps its members; the frame then
    // shows a document of another origin. That document has no `app`, and the kept members
    // throw instead of acting (the bridge drops the frame's old document).
    make();
    show(QLatin1String(kChildFrame)
         + QStringLiteral("window.k=c.app.GetToken; window.kf=Object.getOwnPropertyDescriptor(c.app,'tabName').get;"
                          "window.before=k()+' '+kf();"));
    ASSERT_EQ(m_helper->documentCount(), 2);
    ASSERT_EQ(js(QStringLiteral("before")).toString(), QStringLiteral("tok-1 File100001"));
    QWebFrame *child = m_view->page()->mainFrame()->childFrames().value(0);
    ASSERT_NE(child, nullptr);
    child->setHtml(QStringLiteral("<html><body><script>window.seen=typeof app;</script></body></html>"),
                   QUrl(QStringLiteral("https://foreign.example/")));
    TestSupport::processEvents();
    EXPECT_EQ(child->evaluateJavaScript(QStringLiteral("seen")).toString(), QStringLiteral("undefined"));
    EXPECT_EQ(m_helper->documentCount(), 1);
    EXPECT_EQ(js(QStringLiteral("(function(){var r=[];[k,kf].forEach(function(g){try{r.push('returned '+g())}catch(e){r.push('threw')}});"
                                "return r.join()})()"))
                  .toString(),
              QStringLiteral("threw,threw"));
    EXPECT_EQ(js(QStringLiteral("app.GetToken()")).toString(), QStringLiteral("tok-1"));
}

TEST_F(BridgeFramesTest, OnlyTheUsersOwnClickOnALinkLeavesForTheBrowser)
{
    // A press anywhere in the page once let any later link navigation out (a foreign frame's
    // script clicking its link to the top among them). Only the link the user pressed and
    // released on, in a page-origin document, shortly before, goes to the browser.
    make();
    m_view->resize(800, 600);
    m_view->show();
    const QUrl away(QStringLiteral("https://elsewhere.example/x"));
    const auto press = [this](const QPoint &p) {
        QMouseEvent e(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_view, &e);
    };
    const auto release = [this](const QPoint &p) {
        QMouseEvent e(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_view, &e);
        TestSupport::processEvents();
    };
    const auto click = [&](const QPoint &p) {
        press(p);
        release(p);
    };
    const QPoint link(20, 20), blank(600, 500);
    // The page's link (its first click held back by the page while window.hold is set) and a
    // child frame showing a foreign document with a link to the top.
    const QString page = QStringLiteral(
        "document.body.style.margin='0';window.hold=false;"
        "var a=document.createElement('a');a.id='l';a.href='https://elsewhere.example/x';a.textContent='away';"
        "a.onclick=function(e){if(window.hold)e.preventDefault();};"
        "a.style.cssText='position:absolute;left:0;top:0;width:200px;height:40px;display:block';document.body.appendChild(a);"
        "var f=document.createElement('iframe');f.style.cssText='position:absolute;left:0;top:100px;width:400px;height:200px;border:0';"
        "document.body.appendChild(f);");
    // The child frame's document, on a foreign origin, with a link to the top and maybe a script.
    const auto foreignChild = [this](const QString &body = QString()) -> QWebFrame * {
        QWebFrame *child = m_view->page()->mainFrame()->childFrames().value(0);
        if (!child)
            return nullptr;
        child->setHtml(QStringLiteral("<html><body style='margin:0'><a target=_top href='https://elsewhere.example/x' "
                                      "style='display:block;width:200px;height:40px'>top</a>%1</body></html>")
                           .arg(body),
                       QUrl(QStringLiteral("https://foreign.example/")));
        TestSupport::processEvents();
        return child;
    };
    const auto foreignScriptClick = [&] {
        QWebFrame *child = foreignChild();
        ASSERT_NE(child, nullptr);
        child->evaluateJavaScript(QStringLiteral("document.links[0].click()"));
        TestSupport::processEvents();
    };
    struct Case
    {
        const char *name;
        std::function<void()> act;
        bool toBrowser;
    } cases[] = {
        {"the user clicks the page's link", [&] { click(link); }, true},
        {"the page's own script sets location", [&] { js(QStringLiteral("location.href='https://elsewhere.example/x'")); }, false},
        {"a foreign frame's script sets top.location",
         [&] { foreignChild(QStringLiteral("<script>top.location='https://elsewhere.example/x'</script>")); }, false},
        {"the user clicks a foreign frame's link to the top", [&] { foreignChild(); click(QPoint(20, 120)); }, false},
        {"the user clicked in the page, then a foreign frame's script clicks its link",
         [&] { click(blank); foreignScriptClick(); }, false},
        {"the user pressed in the page and holds, then a foreign frame's script clicks its link",
         [&] { press(blank); foreignScriptClick(); release(blank); }, false},
        {"the user pressed on the page's link and released elsewhere, then the page's script clicks it",
         [&] { press(link); release(blank); js(QStringLiteral("a.click()")); }, false},
        {"the page's script clicks its link just after the user's click on it",
         [&] {
             js(QStringLiteral("window.hold=true"));
             click(link);
             js(QStringLiteral("window.hold=false; a.click()"));
         },
         true},
        {"the page's script clicks its link long after the user's click on it",
         [&] {
             js(QStringLiteral("window.hold=true"));
             click(link);
             TestSupport::scheduler().advance(TRVBridgePage::kUserClickMs + 1);
             js(QStringLiteral("window.hold=false; a.click()"));
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        show(page);
        c.act();
        TestSupport::processEvents();
        EXPECT_EQ(opened, c.toBrowser ? QList<QUrl>{away} : QList<QUrl>{});
        EXPECT_EQ(js(QStringLiteral("typeof app.GetToken")).toString(), QStringLiteral("function")) << "the page stays";
    }
}

TEST_F(BridgeFramesTest, AnOperationThatCallsThePageRunsItOnlyOutsideAChildFramesCall)
{
    // The operations that call a function of the main frame's page, which here removes the
    // child frame. Called on the child frame's `app`, the page function runs only once the call
    // has returned (the call gives null): removed inside the call, the frame took the engine
    // down (a crash in about one call in twenty). Called on the main frame's `app`, it runs at
    // once and its result comes back; the child frame's document, dropped inside that call, is
    // deleted only on a later turn. Each row calls on a child frame's `app` many times in this
    // one process (every round runs, whatever one shows): a crash in one call in twenty shows in
    // 90 rounds but for a chance of 1 %. The main frame's calls, which nothing makes uncertain,
    // run a few times.
    constexpr int kChildFrameRounds = 90;
    constexpr int kMainFrameRounds = 3;
    struct Case
    {
        const char *call;      // on `app`
        const char *received;  // what the page function records: its name and its argument
        bool control;          // the control page's bridge
        bool returnsResult;    // a main-frame call gives the page function's result
    } cases[] = {
        {"clearStorage()", "clearStorage:(null)", false, true},
        {"clearRemainTimer()", "clearRemainTimer:(null)", false, true},
        {"AttendeeAudioStatusChange_('{\"userID\":7}')", "AttendeeAudioStatusChange:{\"userID\":7}", false, true},
        {"RefreshSignInList_('list')", "RefreshSignInList:list", false, true},
        {"RefreshSignInStatus_('status')", "RefreshSignInStatus:status", false, true},
        {"MeetingStatusChange(3)", "MeetingStatusChange:3", true, false},
    };
    // One document per row; a child frame comes anew for each call (addChild).
    const QString page = QStringLiteral("var f,c,calls;function addChild(){calls=[];f=document.createElement('iframe');"
                                        "document.body.appendChild(f);c=f.contentWindow;}"
                                        "['clearStorage','clearRemainTimer','AttendeeAudioStatusChange','RefreshSignInList',"
                                        "'RefreshSignInStatus','MeetingStatusChange'].forEach(function(n){"
                                        "window[n]=function(x){calls.push(n+':'+x);f.remove();return n+' done';};});");
    const QString state = QStringLiteral("calls.join('|')+', frames '+document.getElementsByTagName('iframe').length");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        if (c.control)
            make<TRVControlHelper>();
        else
            make();
        show(page);
        const QString received = QString::fromUtf8(c.received);
        const QString function = received.section(QLatin1Char(':'), 0, 0);
        // Every round's steps in one line each; the first round that differs is shown.
        const auto rounds = [](int count, const QString &expected, const std::function<QString()> &round) {
            int differing = 0;
            QString first;
            for (int i = 0; i < count; ++i) {
                const QString seen = round();
                if (seen != expected && differing++ == 0)
                    first = QStringLiteral("round %1: %2").arg(i).arg(seen);
            }
            EXPECT_EQ(differing, 0) << "first: " << first.toStdString() << "\nexpected: " << expected.toStdString();
        };

        // The child frame's `app`: null now, the page function on a later turn.
        rounds(kChildFrameRounds,
               QStringLiteral("documents 2; null; before its turn: , frames 1; after: %1, frames 0; documents 1; own app tok-1").arg(received),
               [&] {
                   js(QStringLiteral("addChild()"));
                   QString seen = QStringLiteral("documents %1; ").arg(m_helper->documentCount());
                   seen += js(QStringLiteral("(function(){var r=c.app.%1;return r===null?'null':typeof r+' '+r})()").arg(QLatin1String(c.call)))
                               .toString();
                   seen += QStringLiteral("; before its turn: ") + js(state).toString();
                   TestSupport::scheduler().advance(0);
                   TestSupport::processEvents();
                   seen += QStringLiteral("; after: ") + js(state).toString();
                   seen += QStringLiteral("; documents %1").arg(m_helper->documentCount());
                   return seen + QStringLiteral("; own app ") + js(QStringLiteral("app.GetToken()")).toString();
               });

        // The main frame's `app`: at once, with the page function's result.
        rounds(kMainFrameRounds,
               QStringLiteral("handles 2; %1; %2, frames 0; documents 1; handles 2 in the call's turn, 1 after")
                   .arg(c.returnsResult ? function + QStringLiteral(" done") : QStringLiteral("null"), received),
               [&] {
                   js(QStringLiteral("addChild()"));
                   QString seen = QStringLiteral("handles %1; ").arg(handlesAlive());
                   seen += js(QStringLiteral("String(app.%1)").arg(QLatin1String(c.call))).toString();
                   seen += QStringLiteral("; ") + js(state).toString();
                   seen += QStringLiteral("; documents %1").arg(m_helper->documentCount());
                   const int inTheTurn = handlesAlive();
                   TestSupport::processEvents();
                   return seen + QStringLiteral("; handles %1 in the call's turn, %2 after").arg(inTheTurn).arg(handlesAlive());
               });
    }
}
