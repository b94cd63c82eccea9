// The script bridge against pages that end their own documents or frames while they use it, and
// against clicks a script fakes: real pages in a real QWebView (BridgeFixture).

#include "../main/BridgeFixture.h"

#include "LogCapture.h"

#include "core/HostStorage.h"
#include "core/TRVProxy.h"
#include "platform/NotificationCenter.h"
#include "platform/TRVLogs.h"
#include "platform/VirtualTime.h"

#include <QCoreApplication>
#include <QApplication>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QSet>
#include <QVBoxLayout>

#include <functional>

namespace {

const char kChildFrame[] =
    "var f=document.createElement('iframe');document.body.appendChild(f);var c=f.contentWindow;";

/// What an operation reaches on its way to the desktop in the client (a notification's listeners,
/// the proxy's targets, the page controller), here with the effect the client's listener has on
/// a real window: it records whether it was reached inside a call on a child frame's `app`.
class WindowListeners : public QObject, public TRVJSOCProtocol
{
    Q_OBJECT
public:
    /// The effect of the next reach on the window (once).
    std::function<void()> effect;
    QStringList reached;
    int reachedInsideAChildFramesCall = 0;

    void reach(const QString &what)
    {
        reached << what;
        if (TRVBridgeCalls::insideChildFrameCall())
            ++reachedInsideAChildFramesCall;
        if (effect) {
            const auto e = std::move(effect);
            effect = nullptr;
            e();
        }
    }
    Q_INVOKABLE void mrwRegistrationWindowShow() { reach(QStringLiteral("proxy mrwRegistrationWindowShow")); }
    Q_INVOKABLE void mrwRegistrationWindowHide(const QVariant &) { reach(QStringLiteral("proxy mrwRegistrationWindowHide")); }
    void JumpToSchedule(const QString &) override { reach(QStringLiteral("delegate JumpToSchedule")); }
    void SkipToMeeting(const QString &) override { reach(QStringLiteral("delegate SkipToMeeting")); }
    void joinVoiceMeeting(const QString &) override { reach(QStringLiteral("delegate joinVoiceMeeting")); }
};

/// The operations marked TRV_ACTS_ON_WINDOWS on `helper`'s groups.
QSet<QString> operationsActingOnWindows(TRVJSOCHelper *helper)
{
    QSet<QString> names;
    for (const QVariant &g : helper->operationGroups()) {
        const QMetaObject *mo = qvariant_cast<QObject *>(g)->metaObject();
        for (int i = TRVBridgeOperations::staticMetaObject.methodCount(); i < mo->methodCount(); ++i) {
            if (TRVBridgeCalls::actsOnWindows(mo->method(i)))
                names << QString::fromLatin1(mo->method(i).name());
        }
    }
    return names;
}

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

TEST_F(BridgeFramesTest, AnOperationThatActsOnWindowsWaitsOutAChildFramesCall)
{
    // Closing, hiding or re-focusing a window makes the engine run the page's blur and focus
    // handlers at once, and a load runs its beforeunload; a handler that removes the child frame
    // whose `app` is inside a call took the engine down. Each operation marked TRV_ACTS_ON_WINDOWS
    // (every one that reaches a close, hide, focus change, load or reload, itself or through a
    // notification, the proxy or the page controller) is called on a child frame's `app` of a
    // page in a real window whose handler removes that frame, and what it reaches does to the
    // window what the client's listener does. The call gives its empty result; the operation
    // acts (and the handler runs) only on a later turn, never inside the call. Many rounds per
    // row in this one process: a crash in one call in ten shows in 50 rounds but for a chance of
    // 0.5 %. The two operations whose effect needs a meeting show only that they wait.
    constexpr int kRounds = 50;
    enum Effect { None, Close, Hide, FocusAway, FocusIn, Load, OwnWindow };
    struct Case
    {
        const char *call;     // on the child frame's `app`; `round` is the round's number
        const char *result;   // what the call gives at once
        const char *reaches;  // what the client's listener would be
        Effect effect;
        const char *logged;  // the operation's own log line
    } cases[] = {
        {"CloseVoiceControl()", "number 0", "Close_TRVControlWindowController", Close, "CloseVoiceControl"},
        {"StartLiveStream('{\"autoClose\":true}')", "undefined", "Close_TRVControlWindowController", Hide, "StartLiveStream: no current meeting"},
        {"updateUserInfoHandler('{\"BindingMerrow\":1}')", "undefined", "proxy mrwRegistrationWindowHide", Load, "updateUserInfoHandler"},
        {"RegistrationMerrow()", "undefined", "proxy mrwRegistrationWindowShow", FocusAway, "RegistrationMerrow"},
        {"RequestError(10331,'x')", "undefined", "NSNotificationCenter_token", Close, "RequestError"},
        {"closeFeedBack('x')", "undefined", "closeFeedBack_Notification", Close, "closeFeedBack"},
        {"GetAIAssistantURL()", "undefined", "pushAIAssistantController", FocusIn, "GetAIAssistantURL"},
        {"SkipToMeeting('x')", "undefined", "delegate SkipToMeeting", Hide, "SkipToMeeting"},
        {"jumpToSchedule('x')", "undefined", "delegate JumpToSchedule", Hide, "jumpToSchedule"},
        {"JoinVoiceMeeting('v-1')", "number 0", "delegate joinVoiceMeeting", FocusAway, "JoinVoiceMeeting"},
        {"ShowRealTimeTranscription()", "undefined", "ShowRealTimeTranscription", FocusAway, "ShowRealTimeTranscription"},
        {"ShowRealTimeSubtitles()", "undefined", "ShowRealTimeSubtitles", FocusIn, "ShowRealTimeSubtitles"},
        {"showSubtitlesView()", "undefined", "showSubtitlesHandler", FocusAway, ">showSubtitlesHandler<"},
        {"onSubtitlesConfigChange('{\"position\":'+(102-round%2)+'}')", "undefined", "showSubtitlesHandler,subtitlesPositionHandler", Close,
         ">subtitlesPositionHandler<"},
        {"turnOnTimer()", "undefined", "turnOnTimerHandler", Close, "turnOnTimer"},
        {"JoinMeeting('{}')", "undefined", "", None, "sdk "},
        {"openNativeSetting()", "undefined", "", OwnWindow, "openNativeSetting"},
    };
    make();
    // Every marked operation has its row.
    QSet<QString> rows;
    for (const Case &c : cases)
        rows << QString::fromLatin1(c.call).section(QLatin1Char('('), 0, 0);
    EXPECT_EQ(operationsActingOnWindows(m_helper.get()), rows);
    EXPECT_EQ(operationsActingOnWindows(make<TRVControlHelper>()), rows) << "the control page's own operations act on no window";

    TRVLogs::setLogDebug(true);
    const auto log = LogCatcher::install();
    const auto logged = [&log](const char *text) {
        int n = 0;
        for (const QString &l : log->lines())
            n += l.contains(QLatin1String(text)) ? 1 : 0;
        return n;
    };
    const QString state = QStringLiteral("'frames '+document.getElementsByTagName('iframe').length+', removed '+(window.name||0)");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        make();
        // The page in a real window beside another input; its handler removes the child frame.
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *other = new QLineEdit(&window);
        layout->addWidget(m_view);
        layout->addWidget(other);
        window.resize(400, 300);
        WindowListeners listeners;
        m_helper->setDelegate(&listeners, &listeners);
        TRVProxy::proxyWithTarget(&listeners);
        NotificationCenter::defaultCenter().addObserver(
            QString(), [&listeners](const Notification &n) { listeners.reach(n.name); }, &listeners);
        const char *event = c.effect == FocusIn ? "focus" : c.effect == Load ? "beforeunload" : "blur";
        const QString page = QStringLiteral("var f,c,round=0;function addChild(){f=document.createElement('iframe');"
                                            "document.body.appendChild(f);c=f.contentWindow;}"
                                            "function removeChild(){if(f&&f.parentNode){f.remove();window.name=String(Number(window.name||0)+1);}}"
                                            "window.addEventListener('%1',removeChild);")
                                 .arg(QLatin1String(event));
        const auto effect = [&] {
            switch (c.effect) {
            case Close: window.close(); break;
            case Hide: window.hide(); break;
            case FocusAway: other->setFocus(); break;
            case FocusIn: m_view->setFocus(); break;
            case Load: show(page); break;
            case None:
            case OwnWindow: break;
            }
        };
        const auto prepare = [&](int round) {
            window.show();
            TestSupport::processEvents();
            QApplication::setActiveWindow(&window);  // at once (the platform's activation may come later)
            if (c.effect == FocusIn)
                other->setFocus();
            else
                m_view->setFocus();
            js(QStringLiteral("Array.prototype.slice.call(document.getElementsByTagName('iframe')).forEach(function(x){x.remove()});"
                              "window.name='';round=%1;addChild()").arg(round));
        };
        show(page);
        // The effect itself runs the handler at once (what makes a call inside it unsafe).
        if (c.effect != None && c.effect != OwnWindow) {
            prepare(0);
            effect();
            EXPECT_EQ(js(state).toString(), QStringLiteral("frames 0, removed 1")) << "the window's effect runs the page's handler";
            show(page);
        }
        const QString expected =
            QStringLiteral("%1; nothing in the call; before its turn: frames 1, removed 0, logged 0; after: %2, logged 1")
                .arg(QLatin1String(c.result),
                     c.effect == None        ? QStringLiteral("frames 1, removed 0, reached ")
                     : c.effect == OwnWindow ? QStringLiteral("frames 0, removed 1, reached ")
                                      : QStringLiteral("frames 0, removed 1, reached %1").arg(QLatin1String(c.reaches)));
        int differing = 0;
        QString first;
        for (int round = 0; round < (c.effect == None ? 3 : kRounds); ++round) {
            prepare(round);
            listeners.reached.clear();
            listeners.effect = effect;
            const int loggedBefore = logged(c.logged);
            QString seen = js(QStringLiteral("(function(){try{var r=c.app.%1;}catch(e){return 'threw '+e.message}return r===null?'null':typeof r+(r===undefined?'':' '+r)})()")
                                  .arg(QLatin1String(c.call)))
                               .toString();
            seen += listeners.reached.isEmpty() ? QStringLiteral("; nothing in the call")
                                                : QStringLiteral("; reached in the call: ") + listeners.reached.join(QLatin1Char(','));
            seen += QStringLiteral("; before its turn: %1, logged %2").arg(js(state).toString()).arg(logged(c.logged) - loggedBefore);
            TestSupport::scheduler().advance(0);
            TestSupport::processEvents();
            seen += QStringLiteral("; after: %1, reached %2, logged %3")
                        .arg(js(state).toString(), listeners.reached.join(QLatin1Char(',')))
                        .arg(logged(c.logged) - loggedBefore);
            if (seen != expected && differing++ == 0)
                first = QStringLiteral("round %1: %2").arg(round).arg(seen);
        }
        EXPECT_EQ(differing, 0) << "first: " << first.toStdString() << "\nexpected: " << expected.toStdString();
        EXPECT_EQ(listeners.reachedInsideAChildFramesCall, 0);
        EXPECT_EQ(js(QStringLiteral("app.GetToken()")).toString(), QStringLiteral("tok-1")) << "the page's own app answers on";
        m_view->setParent(nullptr);
    }
}

TEST_F(BridgeFramesTest, APageFunctionThatWaitedRunsOnlyInTheDocumentItWasMeantFor)
{
    // A child frame's clearStorage calls the main frame's page function on a later turn. If the
    // main frame holds another document by then (even of the same origin), the call is dropped:
    // what was meant for one document never reaches the next. A change inside the same document
    // (its address's fragment) keeps it.
    const QString page = QStringLiteral(
        "var f=document.createElement('iframe');document.body.appendChild(f);var c=f.contentWindow;"
        "window.received=[];window.clearStorage=function(x){received.push('clearStorage:'+x);};");
    struct Case
    {
        const char *name;
        std::function<void()> between;  // before the turn
        const char *received;           // by the document the main frame holds after the turn
    } cases[] = {
        {"nothing changes", [] {}, "clearStorage:(null)"},
        {"a new document of the same origin", [&] { show(page, TRVPageAddress::pageUrl(QStringLiteral("schedule"))); }, ""},
        {"the same address loaded again", [&] { show(page, TRVPageAddress::pageUrl(QStringLiteral("meeting"))); }, ""},
        {"a fragment in the same document", [&] { js(QStringLiteral("location.hash='next'")); }, "clearStorage:(null)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        make();
        show(page);
        EXPECT_EQ(js(QStringLiteral("String(c.app.clearStorage())")).toString(), QStringLiteral("null"));
        c.between();
        TestSupport::scheduler().advance(0);
        TestSupport::processEvents();
        EXPECT_EQ(js(QStringLiteral("received.join('|')")).toString(), QString::fromLatin1(c.received));
    }
}

TEST_F(BridgeFramesTest, WhatWaitsOnChildFrameCallsIsOneQueueDrainedOnce)
{
    // However many child frames' calls end while something waits, one task drains the queue
    // (at most one queued): counted, the scheduler holds one task after the page's loop, and
    // that one runs everything, in the order handed over.
    constexpr int kCalls = 2000;
    struct Case
    {
        const char *name;
        const char *loop;  // the page's loop (in the main frame, over the child frame's `app`)
        int waiting;       // what waits after it
    } cases[] = {
        {"one child call defers, many then return", "c.app.clearStorage();for(var i=0;i<N;++i)c.app.getLang();", 1},
        {"every child call defers", "for(var i=0;i<N;++i)c.app.clearRemainTimer(i);", kCalls},
        {"child calls defer operations acting on windows", "for(var i=0;i<N;++i)c.app.turnOnTimer(i);", kCalls},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        make();
        int timers = 0;
        NotificationCenter::defaultCenter().addObserver(QStringLiteral("turnOnTimerHandler"), [&timers](const Notification &) { ++timers; },
                                                        m_helper.get());
        show(QStringLiteral("var f=document.createElement('iframe');document.body.appendChild(f);var c=f.contentWindow,N=%1,runs=0;"
                            "window.clearStorage=window.clearRemainTimer=function(){++runs;};")
                 .arg(kCalls));
        TestSupport::scheduler().runPending();
        const size_t pendingBefore = TestSupport::scheduler().pendingCount();
        js(QLatin1String(c.loop));
        EXPECT_EQ(TRVBridgeCalls::waitingCount(), c.waiting);
        EXPECT_EQ(TestSupport::scheduler().pendingCount() - pendingBefore, 1u) << "one drain queued";
        EXPECT_EQ(TestSupport::scheduler().runPending(), 1) << "one task ran them all";
        EXPECT_EQ(TRVBridgeCalls::waitingCount(), 0);
        EXPECT_FALSE(TRVBridgeCalls::drainQueued());
        EXPECT_EQ(js(QStringLiteral("runs")).toInt() + timers, c.waiting);
    }
}

TEST_F(BridgeFramesTest, WhatWaitsOnChildFrameCallsIsBoundedAndWhatWaitsRunsInOrder)
{
    // A page's loop runs whole before anything that waits runs, so what a child frame's calls
    // copy into the queue is bounded: a call that would take it over kMaxWaiting tasks or
    // kMaxWaitingBytes of page data is refused (counted, one log line naming it, none of its
    // text), and the calls that were queued still run, in order. Unbounded, 1,500 calls of a 1 MB
    // argument held about 3 GB until the loop returned.
    constexpr int kBig = 1024 * 1024;  // characters: two bytes each as held
    struct Case
    {
        const char *name;
        const char *call;  // on the child frame's `app`, with the argument `a`
        int calls;
        bool big;          // `a` is the call's number, ':' and kBig characters; else its number
        const char *logged;
    } cases[] = {
        {"an operation acting on windows, 1 MB arguments", "SkipToMeeting(a)", 300, true, "page call SkipToMeeting refused"},
        {"a page function, 1 MB arguments", "AttendeeAudioStatusChange_(a)", 300, true,
         "page call page function AttendeeAudioStatusChange refused"},
        {"more small calls than may wait", "jumpToSchedule(a)", TRVBridgeCalls::kMaxWaiting + 300, false, "page call jumpToSchedule refused"},
    };
    class Received : public QObject, public TRVJSOCProtocol
    {
    public:
        QStringList numbers;  // of the arguments, in the order they arrived
        void note(const QString &a) { numbers << a.section(QLatin1Char(':'), 0, 0); }
        void JumpToSchedule(const QString &a) override { note(a); }
        void SkipToMeeting(const QString &a) override { note(a); }
        void joinVoiceMeeting(const QString &) override {}
    };
    TRVLogs::setLogDebug(true);
    const auto log = LogCatcher::install();
    const auto lines = [&log](const char *text) { return log->lines().filter(QLatin1String(text)); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        make();
        Received received;
        m_helper->setDelegate(&received, &received);
        show(QStringLiteral("var f=document.createElement('iframe');document.body.appendChild(f);var c=f.contentWindow;"
                            "window.numbers=[];window.AttendeeAudioStatusChange=function(a){numbers.push(String(a).split(':')[0]);};"
                            "var big=new Array(%1).join('x');")
                 .arg(kBig + 1));
        TestSupport::scheduler().runPending();
        TestSupport::clock().advance(TRVBridgeCalls::kRefusalLogMs);  // a line for this case's first refusal
        const int refusedBefore = TRVBridgeCalls::refusedCount();
        const int linesBefore = log->lines().size();
        js(QStringLiteral("for(var i=0;i<%1;++i){var a=%2;c.app.%3;}")
               .arg(c.calls)
               .arg(c.big ? QStringLiteral("i+':'+big") : QStringLiteral("String(i)"), QLatin1String(c.call)));
        // Nothing ran yet, so what waits now is the most that waited during the loop.
        const int waiting = TRVBridgeCalls::waitingCount();
        const qint64 bytes = TRVBridgeCalls::waitingBytes();
        EXPECT_LE(waiting, TRVBridgeCalls::kMaxWaiting);
        EXPECT_LE(bytes, TRVBridgeCalls::kMaxWaitingBytes);
        if (c.big) {
            EXPECT_GT(bytes, TRVBridgeCalls::kMaxWaitingBytes - 2 * (kBig + 64)) << "filled up to the bound, no further";
            EXPECT_GT(waiting, 0);
        } else {
            EXPECT_EQ(waiting, TRVBridgeCalls::kMaxWaiting);
        }
        EXPECT_EQ(TRVBridgeCalls::refusedCount() - refusedBefore, c.calls - waiting);
        const QStringList logged = log->lines().mid(linesBefore).filter(QStringLiteral(" refused"));
        ASSERT_EQ(logged.size(), 1) << logged.join(QLatin1Char('\n')).left(2000).toStdString();
        EXPECT_TRUE(logged.first().contains(QLatin1String(c.logged))) << logged.first().toStdString();
        EXPECT_FALSE(logged.first().contains(QLatin1String("xxxx"))) << "no argument text";

        TestSupport::scheduler().runPending();
        TestSupport::processEvents();
        EXPECT_EQ(TRVBridgeCalls::waitingCount(), 0);
        EXPECT_EQ(TRVBridgeCalls::waitingBytes(), 0);
        QStringList expected;
        for (int i = 0; i < waiting; ++i)
            expected << QString::number(i);
        const QStringList ran = received.numbers.isEmpty() ? js(QStringLiteral("numbers")).toStringList() : received.numbers;
        EXPECT_EQ(ran, expected) << "the calls queued ran, in order";

        // A shorter loop again at once: counted, no line; a line once kRefusalLogMs have passed
        // counts them all (the first loop's after its line, the second's, and its own).
        const int again = c.big ? waiting + 20 : c.calls;
        const auto loopAgain = [&] {
            js(QStringLiteral("for(var i=0;i<%1;++i){var a=%2;c.app.%3;}")
                   .arg(again)
                   .arg(c.big ? QStringLiteral("i+':'+big") : QStringLiteral("String(i)"), QLatin1String(c.call)));
        };
        const int linesAfterFirst = lines(" refused").size();
        loopAgain();
        EXPECT_EQ(lines(" refused").size(), linesAfterFirst);
        TestSupport::scheduler().runPending();
        TestSupport::clock().advance(TRVBridgeCalls::kRefusalLogMs);
        loopAgain();
        const QStringList later = lines(" refused").mid(linesAfterFirst);
        ASSERT_EQ(later.size(), 1);
        EXPECT_TRUE(later.first().contains(QStringLiteral("(%1 refused since the last such line)").arg(c.calls + again - 2 * waiting)))
            << later.first().toStdString();
        TestSupport::scheduler().runPending();
        TestSupport::processEvents();
        EXPECT_EQ(TRVBridgeCalls::waitingBytes(), 0);
    }
}

#include "BridgeFramesTest.moc"
