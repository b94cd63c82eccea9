// The script bridge on a real QWebView: which names a page sees, that each answers a bare call
// with its result type, native-to-page escaping, refused names, exposure by origin, load steps.

#include "BridgeFixture.h"

#include "core/HostStorage.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/VirtualTime.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QSet>
#include <QWebSettings>

#include <functional>

namespace {

// A row of the expectation tables: a name the page should see on `app`, and what `typeof` gives
// for the result of calling it with no arguments. The same rows drive both the enumeration test
// and the bare-call test.
struct NameType
{
    const char *name;
    const char *type;  // typeof the result of a bare call; "null" for an empty value the engine gives as null
};

// Every name of the service's table that is on every page, the console forwarders and the
// default-named helpers, with what a bare call gives.
const NameType kBaseNames[] = {
    {"getMeetingCapability", "number"}, {"getLang", "string"}, {"getTicket", "string"},
    {"CloseWindow", "undefined"}, {"FuzayQueryUsers", "string"}, {"GetDepartmentInfo", "string"},
    {"GetEnterpriseInfo", "string"}, {"QueryUserInfoByUserId", "string"}, {"RefreshParent", "undefined"},
    {"ShowAddParticipantDialog", "undefined"}, {"ShowHistoryMeetingDetails", "undefined"},
    {"ShowMeetingDetails", "undefined"}, {"ShowMyMeetingDialog", "undefined"}, {"Logout", "undefined"},
    {"ShowSettings", "undefined"}, {"JoinMeeting", "undefined"}, {"EnablePlayChimeWhenEnterOrExit", "undefined"},
    {"ChangeUserName", "undefined"}, {"CurrentUser", "undefined"}, {"SetToken", "undefined"},
    {"GetToken", "string"}, {"GetContactToken", "string"}, {"statusHandler", "undefined"},
    {"meetingcallback", "undefined"}, {"ShowIndividualDialog", "undefined"}, {"OpenUrl", "undefined"},
    {"isHaveContacts", "number"}, {"isShowContacts", "number"}, {"SkipToMeeting", "undefined"},
    {"GetMobileNo", "string"}, {"IsTrial", "number"}, {"jumpToSchedule", "undefined"},
    {"storeData", "undefined"}, {"getData", "string"}, {"copyText", "number"}, {"getGroups", "string"},
    {"GetAuthority", "string"}, {"GetClientInfo", "string"}, {"isSDKLoginSuccess", "number"},
    {"getRSAStringHandler", "string"}, {"writeLogs", "undefined"}, {"getMeetingStatusHandler", "number"},
    {"MeetingStatusChange", "number"}, {"UnMuteVideo", "undefined"}, {"MuteVideo", "undefined"},
    {"isUserDeprompt", "number"}, {"GetBroadcastStatus", "string"}, {"StartLiveStream", "undefined"},
    {"PromptORDeprompt", "number"}, {"AllowOrDisallowAttendeeTalk", "number"},
    {"IsSupportAttendeeTalk", "number"}, {"AllowOrDisallowPanelistStartVideo", "number"},
    {"GetChatStatus", "number"}, {"SendChatTo", "number"}, {"SendChat4WebinarMeeting", "number"},
    {"GetWebinarMeetingStatus", "null"}, {"RaiseHand", "number"}, {"LowerHand", "number"},
    {"LowerAllHands", "number"}, {"RecodingPermission", "number"}, {"CanUnMuteBySelf", "number"},
    {"playChimeWhenEnterOrExit", "number"}, {"JoinVoiceMeeting", "number"}, {"GetVoiceMeetingID", "string"},
    {"saveChatHistory", "number"}, {"CloseVoiceControl", "number"}, {"GetQuestionList", "null"},
    {"RequestError", "undefined"}, {"DownloadCloudFiles", "undefined"}, {"GetDownloadList", "string"},
    {"OpenDownloadFile", "undefined"}, {"CancleDownloadFile", "undefined"}, {"DeleteDownloadedFile", "undefined"},
    {"getFileStatus", "string"}, {"getCloudRecordAccess", "number"}, {"encryptionConfig", "string"},
    {"setUserAgent", "string"}, {"closeFeedBack", "undefined"}, {"RegistrationMerrow", "undefined"},
    {"updateUserInfoHandler", "undefined"}, {"OpenLocalBrowser", "undefined"}, {"getUserInfo", "string"},
    {"onSubtitlesConfigChange", "undefined"}, {"getSubtitlesConfig", "string"},
    {"ShowRealTimeTranscription", "undefined"}, {"ShowRealTimeSubtitles", "undefined"},
    {"shortProcessReportHandler", "undefined"}, {"openNativeSetting", "undefined"},
    {"rsaCodecHandler", "string"}, {"appToast", "undefined"}, {"turnOnTimer", "undefined"},
    {"joinMeetInfoHandler", "null"}, {"GetAIAssistantURL", "undefined"}, {"GetUserPrivilege", "string"},
    {"GetLocalRecordingCount", "string"}, {"ShowLocalRecording", "undefined"}, {"downloadPars", "undefined"},
    // console forwarders and default-named helpers
    {"log_", "undefined"}, {"warn_", "undefined"}, {"error_", "undefined"}, {"info_", "undefined"},
    {"currentTime", "number"}, {"showSubtitlesView", "undefined"}, {"clearStorage", "null"},
    {"clearRemainTimer", "null"}, {"StartBroadcast_", "undefined"}, {"AttendeeAudioStatusChange_", "null"},
    {"RefreshSignInList_", "null"}, {"RefreshSignInStatus_", "null"},
};

// These names are added only by the control helper, on top of every base name, so the control
// kind's expected set is the union of both tables.
const NameType kControlNames[] = {
    {"SpotlightVideo", "number"}, {"EnableMuteOnEntry", "number"}, {"LockMeeting", "number"},
    {"UnlockMeeting", "number"}, {"SetAsHost", "number"}, {"RemoveUser", "undefined"},
    {"GetMeetingParticipants", "string"}, {"MuteAudio", "number"}, {"UnMuteAudio", "number"},
    {"MuteAllAudio", "number"}, {"UnMuteAllAudio", "number"}, {"AskAttendeeToStartVideo", "number"},
    {"StopAttendeeVideo", "number"}, {"GetWatiRoomUserList", "string"},
};

// Rows of the table no bridge has, and what must never be visible.
const char *const kNeverVisible[] = {"GetQuestion", "GetAnswer", "AddQuestion", "CommentQuestion",
                                     "AnswerQuestion", "QuestionControl", "GetQuestionSettingValue",
                                     "QuestionSetting", "onOpenSubtitlesConfig", "webview", "sdk",
                                     "delegate", "ocCallJs", "taskDic", "taskArray"};

// Builds an expected name set. The nth size in `sizes` is read as the length of the nth table, so
// `sizes` needs one entry per table. The two data fields are added at the end. Because this is a
// set, any duplicate names collapse into one.
QSet<QString> namesOf(std::initializer_list<const NameType *> tables, std::initializer_list<size_t> sizes)
{
    QSet<QString> s;
    // This iterator moves in step with the outer loop, so each table is paired with the size in
    // the same position.
    auto size = sizes.begin();
    for (const NameType *t : tables) {
        for (size_t i = 0; i < *size; ++i)
            s.insert(QString::fromLatin1(t[i].name));
        ++size;
    }
    // These are the two data fields a page sees on `app` besides the operations.
    s << QStringLiteral("tabName") << QStringLiteral("startTime");
    return s;
}

// The names a page can enumerate on `app` (own and inherited), as they are.
QSet<QString> enumerated(BridgeFixture *f, QVariant (BridgeFixture::*js)(const QString &))
{
    // A `for..in` loop lists own and inherited enumerable keys. They are joined with newlines and
    // split again on the native side. When `app` has no keys, the split yields one empty string,
    // so the set holds "" instead of being empty.
    const QStringList keys = (f->*js)(QStringLiteral("var r=[];for(var k in app)r.push(k);r.join('\\n')")).toString().split(QLatin1Char('\n'));
    return QSet<QString>(keys.begin(), keys.end());
}

}  // namespace

// The using-declaration makes `js` a public member here, so code outside the class, such as
// `enumerated`, can take `&JSOCHelperTest::js` and call it.
class JSOCHelperTest : public BridgeFixture
{
public:
    using BridgeFixture::js;
};

// For each helper kind, loads that kind's page and requires three name lists to match the expected
// set: the names the page enumerates on `app`, and the names the helper itself declares through
// `pageNames`. Operation names that belong to no kind, and Qt object members, must read as
// undefined.
TEST_F(JSOCHelperTest, PageSeesExactlyEachKindsNames)
{
    const QSet<QString> base = namesOf({kBaseNames}, {std::size(kBaseNames)});
    const QSet<QString> control = namesOf({kBaseNames, kControlNames}, {std::size(kBaseNames), std::size(kControlNames)});
    // These counts also prove the tables hold no duplicate names, since a duplicate would shrink
    // the set. The base set is 97 table names, plus 12 forwarders and helpers, plus 2 fields,
    // giving 111.
    EXPECT_EQ(base.size(), 97 + 12 + 2);
    // The control table adds 14 names to the base table's 109 names (written here as 111 + 12),
    // plus the 2 fields, giving 125.
    EXPECT_EQ(control.size(), 111 + 12 + 2);

    // Each entry holds a label, a way to build the helper, the page key passed to
    // `TRVPageAddress::pageUrl`, and a reference to one of the two sets above. Both sets outlive
    // the loop.
    struct Kind
    {
        const char *what;
        std::function<TRVJSOCHelper *()> make;
        const char *page;
        const QSet<QString> &names;
    };
    const Kind kinds[] = {
        {"plain", [this] { return make<TRVJSOCHelper>(); }, "file", base},
        {"meeting", [this] { return make<TRVMeetingHelper>(); }, "meeting", base},
        {"schedule", [this] { return make<TRVScheduleHelper>(); }, "schedule", base},
        {"contacts", [this] { return make<TRVCommuniHelper>(); }, "contact", base},
        {"control", [this] { return make<TRVControlHelper>(); }, "control", control},
    };
    for (const Kind &k : kinds) {
        // The helper is built before its page loads. `h` is kept so its declared names can be
        // compared with what the page enumerates.
        TRVJSOCHelper *h = k.make();
        show(QString(), TRVPageAddress::pageUrl(QLatin1String(k.page)));
        // Exactly the table's names, the helpers and the two fields: no Qt object members, no
        // signatures, nothing of the groups that carry the operations.
        const QSet<QString> seen = enumerated(this, &JSOCHelperTest::js);
        // On a mismatch, the message lists both set differences, so a failure shows which names
        // are extra and which are missing.
        EXPECT_EQ(seen, k.names) << k.what << " extra: " << QStringList((seen - k.names).values()).join(QLatin1Char(' ')).toStdString()
                                 << " missing: " << QStringList((k.names - seen).values()).join(QLatin1Char(' ')).toStdString();
        // The helper's own declaration must agree with the page's exposure, so neither can change
        // without the other.
        const QStringList declared = h->pageNames();
        EXPECT_EQ(QSet<QString>(declared.begin(), declared.end()), k.names) << k.what;
        // `LockMeeting` exists only in `kControlNames`, so it should be a function on the control
        // kind and undefined on every other kind.
        EXPECT_EQ(type(QStringLiteral("app.LockMeeting")), QLatin1String(k.names.contains(QStringLiteral("LockMeeting")) ? "function" : "undefined")) << k.what;
        for (const char *n : kNeverVisible)
            EXPECT_EQ(type(QStringLiteral("app.%1").arg(QLatin1String(n))), QStringLiteral("undefined")) << k.what << " " << n;
        // These are members a Qt-bridged object would normally carry, plus the helper's operation
        // groups. None of them may leak onto `app`.
        for (const char *n : {"objectName", "destroyed", "deleteLater", "objectNameChanged", "operationGroups"})
            EXPECT_EQ(type(QStringLiteral("app.%1").arg(QLatin1String(n))), QStringLiteral("undefined")) << k.what << " " << n;
    }
}

// Compares the window of a page outside the bridge origins with the window of a page on one. The
// only added property must be `app`. `app` must be a frozen plain object holding nothing but
// operations and the two typed fields, and it must survive a page's attempts to delete, replace or
// overwrite it.
TEST_F(JSOCHelperTest, AppIsFixedAndNothingBesidesItIsReachable)
{
    make<TRVControlHelper>();
    // What the window has without the bridge, to compare with.
    show(QString(), QStringLiteral("https://localhost:1/h5/win/control"));
    ASSERT_EQ(type(QStringLiteral("window.app")), QStringLiteral("undefined"));
    const QSet<QString> plainWindow = [this] {
        const QStringList l = js(QStringLiteral("Object.getOwnPropertyNames(window).join(' ')")).toString().split(QLatin1Char(' '));
        return QSet<QString>(l.begin(), l.end());
    }();
    show(QString(), TRVPageAddress::pageUrl(QStringLiteral("control")));
    const QStringList own = js(QStringLiteral("Object.getOwnPropertyNames(window).join(' ')")).toString().split(QLatin1Char(' '));
    // Subtracting the baseline leaves exactly what the bridge added to the window.
    EXPECT_EQ(QSet<QString>(own.begin(), own.end()) - plainWindow, QSet<QString>{QStringLiteral("app")});
    // Every member is an operation or one of the two fields; the page can neither replace nor
    // remove them, nor `app` itself.
    EXPECT_TRUE(js(QStringLiteral("Object.isFrozen(app) && Object.getPrototypeOf(app) === Object.prototype")).toBool());
    // The filter keeps any key that is neither a function, nor a string-typed `tabName`, nor a
    // number-typed `startTime`. An empty join means no such key exists.
    EXPECT_EQ(js(QStringLiteral("Object.keys(app).filter(function(k){var t=typeof app[k];return t!=='function'&&!(k==='tabName'&&t==='string')&&!(k==='startTime'&&t==='number');}).join()")).toString(), QString());
    // Each attempt has its own `try`, so a throw from one attempt does not skip the next. The
    // attempts delete `app`, reassign it, overwrite `GetToken`, and delete `GetToken`.
    js(QStringLiteral("try{delete window.app}catch(e){} try{window.app={GetToken:function(){return 'fake'}}}catch(e){}"
                      "try{app.GetToken=function(){return 'fake'}}catch(e){} try{delete app.GetToken}catch(e){}"));
    // "tok-1" is the token the fixture supplies. It is unchanged after every tampering attempt.
    EXPECT_EQ(js(QStringLiteral("app.GetToken()")).toString(), QStringLiteral("tok-1"));
    // An operation's function carries no way back to its group or the bridge.
    EXPECT_EQ(js(QStringLiteral("Object.keys(app.GetToken).length")).toInt(), 0);
    // A Qt-bridged signal would offer `connect`. Here that call must throw, so the function
    // exposes nothing of Qt's wrapper.
    EXPECT_EQ(js(QStringLiteral("try{app.GetToken.connect(function(){});'connected'}catch(e){'refused'}")).toString(), QStringLiteral("refused"));
    // Called away from `app` it still answers (the function keeps its own object).
    EXPECT_EQ(js(QStringLiteral("var f=app.GetToken; f.call(null)")).toString(), QStringLiteral("tok-1"));
}

// The page stores an operation and the `tabName` getter, tries to drop `app`, and makes lots of
// garbage. The test then forces a collection and checks that both stored functions still answer.
TEST_F(JSOCHelperTest, OperationKeptByThePageOutlivesAGarbageCollection)
{
    // The engine frees an operation's function with its object's script wrapper: were the
    // wrapper collectable while the page still held a function, the call would crash the client.
    make();
    // Twenty thousand small arrays, each replacing the last, give the collector plenty of dead
    // objects to free.
    show(QStringLiteral("window.kept=app.GetToken; window.keptField=Object.getOwnPropertyDescriptor(app,'tabName').get;"
                        "try{delete window.app}catch(e){} try{window.app=null}catch(e){}"
                        "for(var i=0;i<20000;i++){window.junk=[{a:i},{b:i}];}"));
    QWebSettings::clearMemoryCaches();  // collects garbage
    EXPECT_EQ(js(QStringLiteral("kept()")).toString(), QStringLiteral("tok-1"));
    // "File100001" is the value the fixture's `tabName` gives, as other tests here also expect.
    EXPECT_EQ(js(QStringLiteral("keptField()")).toString(), QStringLiteral("File100001"));
    // `app` survives the delete and assign attempts, and an extra argument does not change the
    // token returned.
    EXPECT_EQ(js(QStringLiteral("app.GetToken('x')")).toString(), QStringLiteral("tok-1"));
}

TEST_F(JSOCHelperTest, KeptOperationOfAGoneDocumentThrowsInsteadOfActing)
{
    // A page keeps a child frame's operation and field, then removes the frame (and collects
    // garbage), or the frame gets a new document: each kept member throws a script error (it
    // neither acts nor crashes the client); the page's own `app` answers on.
    make();
    // This script stores three members of the child frame's `app` in the main page: an operation,
    // the `tabName` getter, and a four-argument operation. It also records their answers while the
    // child document still exists.
    const QString keep = QStringLiteral(
        "window.k=c.app.GetToken; window.kf=Object.getOwnPropertyDescriptor(c.app,'tabName').get;"
        "window.k3=c.app.SendChat4WebinarMeeting; window.before=k()+' '+kf();");
    // Runs each stored member in its own `try` and records either "returned ..." or "threw", in
    // the order `k`, `kf`, `k3`. `k3` is wrapped so that it is called with four arguments.
    const QString outcome = QStringLiteral(
        "(function(){var r=[];[k,kf,function(){return k3(1,2,3,4)}].forEach(function(f){"
        "try{r.push('returned '+f())}catch(e){r.push('threw')}});"
        "return r.join()})()");
    struct Case
    {
        const char *name;
        // Each case's way of ending the child document: removing the frame, removing it and
        // collecting garbage, or loading a new document into it.
        std::function<void()> end;
    } cases[] = {
        {"frame removed", [this] { js(QStringLiteral("f.remove(); f=null; c=null;")); }},
        {"frame removed, garbage collected",
         [this] {
             // This uses `removeChild` instead of `remove()`, then makes garbage, so the forced
             // collection below has the wrapper to free.
             js(QStringLiteral("f.parentNode.removeChild(f); f=null; c=null; for(var i=0;i<20000;i++){window.junk=[{a:i}]}"));
             QWebSettings::clearMemoryCaches();
         }},
        {"frame navigated",
         [this] {
             // The first child frame is navigated from the native side, which gives the frame a
             // new document at the meeting page address.
             QWebFrame *child = m_view->page()->mainFrame()->childFrames().value(0);
             ASSERT_NE(child, nullptr);
             child->setHtml(QStringLiteral("<html><body>next</body></html>"), TRVPageAddress::pageUrl(QStringLiteral("meeting")));
             TestSupport::processEvents();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh page holding one iframe. `keep` runs against that iframe's
        // `app`.
        show(QStringLiteral("var f=document.createElement('iframe');document.body.appendChild(f);var c=f.contentWindow;") + keep);
        // The bridge counts the main document and the child's document separately.
        ASSERT_EQ(m_helper->documentCount(), 2);
        EXPECT_EQ(js(QStringLiteral("before")).toString(), QStringLiteral("tok-1 File100001"));
        c.end();
        TestSupport::processEvents();
        // The stored reference is still a function object; only calling it throws.
        EXPECT_EQ(js(QStringLiteral("typeof k")).toString(), QStringLiteral("function"));
        EXPECT_EQ(js(outcome).toString(), QStringLiteral("threw,threw,threw"));
        // The main document's own `app` keeps answering after the child's document ends.
        EXPECT_EQ(js(QStringLiteral("app.GetToken()")).toString(), QStringLiteral("tok-1"));
    }
    // With the bridge gone, the page's own members throw too.
    m_helper.reset();
    EXPECT_EQ(js(QStringLiteral("try{app.GetToken()}catch(e){'threw'}")).toString(), QStringLiteral("threw"));
}

// Checks that each reload and each same-origin child frame gets its own, distinct `app` object,
// with the same names and the same answers.
TEST_F(JSOCHelperTest, EachNewDocumentAndChildFrameGetsItsOwnApp)
{
    make<TRVMeetingHelper>();
    show(QStringLiteral("window.first=app;"));
    const QSet<QString> names = enumerated(this, &JSOCHelperTest::js);
    // 111 is the size of the base set, which the meeting kind exposes.
    ASSERT_EQ(names.size(), 111);
    // A new document (a reload) gets `app` again, a new one, with the same names.
    show(QStringLiteral("window.wasThere=typeof window.first;"));
    EXPECT_EQ(js(QStringLiteral("wasThere")).toString(), QStringLiteral("undefined"));
    EXPECT_EQ(enumerated(this, &JSOCHelperTest::js), names);
    EXPECT_EQ(js(QStringLiteral("app.GetToken()")).toString(), QStringLiteral("tok-1"));
    // A same-origin child frame has an `app` of its own, with the same names, that answers.
    show(QStringLiteral("var f=document.createElement('iframe');document.body.appendChild(f);"
                        "var c=f.contentWindow; window.childKeys=[]; for(var k in c.app) childKeys.push(k);"
                        "window.childToken=c.app.GetToken(); window.sameApp=(c.app===app);"));
    const QStringList child = js(QStringLiteral("childKeys.join(' ')")).toString().split(QLatin1Char(' '));
    EXPECT_EQ(QSet<QString>(child.begin(), child.end()), names);
    EXPECT_EQ(js(QStringLiteral("childToken")).toString(), QStringLiteral("tok-1"));
    // The child's `app` is a separate object from the parent's, even though both expose the same
    // names.
    EXPECT_FALSE(js(QStringLiteral("sameApp")).toBool());
}

// Calls every name with no arguments on the control page and compares the result's kind with its
// table row. `null` is reported as "null" because `typeof null` is "object".
TEST_F(JSOCHelperTest, EveryNameAnswersABareCallWithItsResultType)
{
    make<TRVControlHelper>();
    // The page defines its own `MeetingStatusChange`, which `app.MeetingStatusChange(3)` is then
    // checked against below.
    show(QStringLiteral("function MeetingStatusChange(s){return 1}"), TRVPageAddress::pageUrl(QStringLiteral("control")));
    for (const NameType &n : kBaseNames) {
        if (QLatin1String(n.name) == QLatin1String("MeetingStatusChange"))
            continue;  // the control page's own form, below
        // A throwing call returns "threw" plus the error text, so a mismatch shows the script
        // error instead of a bare type.
        const QString call = QStringLiteral("(function(){try{var r=app.%1(); return r===null?'null':typeof r}catch(e){return 'threw '+e}})()").arg(QLatin1String(n.name));
        EXPECT_EQ(js(call).toString(), QLatin1String(n.type)) << n.name;
    }
    for (const NameType &n : kControlNames) {
        const QString call = QStringLiteral("(function(){try{var r=app.%1(); return r===null?'null':typeof r}catch(e){return 'threw '+e}})()").arg(QLatin1String(n.name));
        EXPECT_EQ(js(call).toString(), QLatin1String(n.type)) << n.name;
    }
    EXPECT_EQ(js(QStringLiteral("app.MeetingStatusChange(3)")).toString(), QString());  // nothing

    // A plain helper on the default page, where the bare `MeetingStatusChange` gives a number,
    // unlike on the control page.
    make<TRVJSOCHelper>();
    show(QString());
    EXPECT_EQ(js(QStringLiteral("typeof app.MeetingStatusChange()")).toString(), QStringLiteral("number"));
    EXPECT_EQ(js(QStringLiteral("typeof app.tabName + ' ' + app.tabName")).toString(), QStringLiteral("string File100001"));
    EXPECT_EQ(js(QStringLiteral("typeof app.startTime")).toString(), QStringLiteral("number"));
    // Read-only fields stay as they are.
    js(QStringLiteral("app.tabName = 'x'"));
    EXPECT_EQ(js(QStringLiteral("app.tabName")).toString(), QStringLiteral("File100001"));
}

// Sends each text to the page function `echo` through `ocCallJs`. It must arrive unchanged,
// `echo`'s return value must come back, and `calls` must rise by exactly one each time. So text
// shaped to end a quoted string or a script block never runs as code.
TEST_F(JSOCHelperTest, NativeToPageTextArrivesUnchanged)
{
    make();
    show(QStringLiteral("var calls=0; function echo(s){calls++; window.got=s; return 'r'+s.length}"));
    // The cases cover quotes, backslashes, every line-break form, U+2028 and U+2029 (which end a
    // line in script source), a script closing tag, text that tries to leave single or double
    // quotes, NUL, non-Latin text with an emoji, and a null string.
    const QString cases[] = {
        QStringLiteral("it's"), QStringLiteral("say \"hi\""), QStringLiteral("back\\slash\\"),
        QStringLiteral("cr\rlf\ncrlf\r\n"), QString(QChar(0x2028)) + QChar(0x2029),
        QStringLiteral("</script><script>calls=100</script>"), QStringLiteral("');calls=100;('"),
        QStringLiteral("\");calls=100;(\""), QStringLiteral("tab\tnul") + QChar(0) + QStringLiteral("end"),
        QString::fromUtf8("中文 ✓ 😀"), QString(),
    };
    int n = 0;
    for (const QString &c : cases) {
        // A null string is sent as an invalid `QVariant`. The page then receives the text
        // "(null)", so `echo` returns "r6".
        const QVariant param = c.isNull() ? QVariant() : QVariant(c);
        const QString expected = c.isNull() ? QStringLiteral("(null)") : c;
        // The trailing colon in "echo:" is accepted, as "ok::" is below.
        const QVariant r = m_helper->ocCallJs(QStringLiteral("echo:"), param);
        ++n;
        EXPECT_EQ(js(QStringLiteral("window.got")).toString(), expected);
        EXPECT_EQ(r.toString(), QStringLiteral("r%1").arg(expected.size()));
        // If any case had run extra code, `calls` would have jumped to 100 and this check would
        // fail.
        EXPECT_EQ(js(QStringLiteral("calls")).toInt(), n) << expected.toStdString();
    }
}

// The sign-out's end (the SDK's sign-out report) clears the page's storage through its
// clearStorage function, once per sign-out; a bridge that is gone is not called.
TEST_F(JSOCHelperTest, TheSignOutsEndClearsThePagesStorage)
{
    make();
    show(QStringLiteral("var store={user:'100001'}; var cleared=0; function clearStorage(){cleared++; store={};}"));
    ASSERT_EQ(js(QStringLiteral("store.user")).toString(), QStringLiteral("100001"));
    // Each logout report calls the page's `clearStorage` once, so `cleared` counts the reports one
    // to one.
    TRVLoginManager::sharedManager().onVexoSDKLogout();
    EXPECT_EQ(js(QStringLiteral("cleared")).toInt(), 1);
    EXPECT_EQ(type(QStringLiteral("store.user")), QStringLiteral("undefined"));
    TRVLoginManager::sharedManager().onVexoSDKLogout();
    EXPECT_EQ(js(QStringLiteral("cleared")).toInt(), 2);
    // Once the helper is reset, the next report below must not reach the page.
    m_helper.reset();
    TRVLoginManager::sharedManager().onVexoSDKLogout();  // nothing left to call
}

TEST_F(JSOCHelperTest, PageFunctionNamesThatAreNotIdentifiersAreRefused)
{
    make();
    show(QStringLiteral("var ran=0; function ok(s){ran++}"));
    // Each name that is not a plain identifier is refused with an invalid result. The list covers
    // an empty name, a space, call text, a leading digit, parentheses, member access, a hyphen and
    // a non-ASCII letter. Because `ran` stays 0, none of them ran `ok`.
    for (const char *bad : {"", "a b", "x);ran=9;(", "1abc", "ok()", "ok.call", "a-b", "ök"})
        EXPECT_FALSE(m_helper->ocCallJs(QString::fromUtf8(bad), QStringLiteral("v")).isValid()) << bad;
    EXPECT_EQ(js(QStringLiteral("ran")).toInt(), 0);
    // A name followed by colons counts as `ok` and runs it.
    m_helper->ocCallJs(QStringLiteral("ok::"), QStringLiteral("v"));
    EXPECT_EQ(js(QStringLiteral("ran")).toInt(), 1);
    // A function the page lacks gives nothing and the caller goes on.
    EXPECT_FALSE(m_helper->ocCallJs(QStringLiteral("missing")).isValid());
}

// `app` appears only when the page is at the configured page address, or, for a VIP user, at an
// https H5 domain. Each other case changes one part of the address: the port, host or scheme, or
// the VIP flag.
TEST_F(JSOCHelperTest, AppOnlyOnHttpsBridgeOrigins)
{
    struct Case
    {
        const char *what;
        bool vip;
        QString h5Domain;
        QString page;
        bool expected;
    };
    const QString base = TRVPageAddress::pageUrl(QStringLiteral("meeting"));
    const Case cases[] = {
        {"configured page", false, QString(), base, true},
        {"other port", false, QString(), QStringLiteral("https://127.0.0.1:1/h5/win/meeting"), false},
        {"other host", false, QString(), QStringLiteral("https://localhost:38443/h5/win/meeting"), false},
        {"http", false, QString(), QStringLiteral("http://127.0.0.1:38443/h5/win/meeting"), false},
        {"vip https domain", true, QStringLiteral("https://vip.example:8443/h5"), QStringLiteral("https://vip.example:8443/h5/win/meeting"), true},
        {"vip page on app base", true, QStringLiteral("https://vip.example:8443/h5"), base, true},
        {"vip http domain", true, QStringLiteral("http://vip.example/h5"), QStringLiteral("http://vip.example/h5/win/meeting"), false},
        {"non-vip domain", false, QStringLiteral("https://vip.example:8443/h5"), QStringLiteral("https://vip.example:8443/h5/win/meeting"), false},
    };
    for (const Case &c : cases) {
        // The user fields are set before the helper and page are made, so both see this case's
        // values.
        m_user->IsVip = c.vip;
        m_user->H5Domain = c.h5Domain;
        // `opened` collects the addresses handed to a browser. It is cleared so each case counts
        // only its own.
        opened.clear();
        make();
        show(QString(), c.page);
        EXPECT_EQ(type(QStringLiteral("window.app")) == QLatin1String("object"), c.expected) << c.what;
        if (!c.expected) {
            // Not a click in a page of the bridge origins: the address goes to no browser either.
            EXPECT_EQ(opened.size(), 0) << c.what;
        }
    }
}

// The H5 domain replaces the configured app base only when the user is VIP and the domain is
// https. Every other case, including having no user at all, falls back to the app base plus
// "/win/file".
TEST_F(JSOCHelperTest, PageAddressRule)
{
    const QString app = TRVLoginManager::sharedManager().configInfoModel()->app;
    struct Case { bool vip; QString h5; QString expected; };
    const Case cases[] = {
        {false, QString(), app + QStringLiteral("/win/file")},
        {false, QStringLiteral("https://vip.example"), app + QStringLiteral("/win/file")},
        {true, QStringLiteral("https://vip.example"), QStringLiteral("https://vip.example/win/file")},
        {true, QString(), app + QStringLiteral("/win/file")},
        {true, QStringLiteral("http://vip.example"), app + QStringLiteral("/win/file")},
    };
    for (const Case &c : cases) {
        m_user->IsVip = c.vip;
        m_user->H5Domain = c.h5;
        EXPECT_EQ(TRVPageAddress::pageUrl(QStringLiteral("file")), c.expected);
    }
    // With no user info set, the rule falls back to the app base.
    TRVLoginManager::sharedManager().setUserInfo(nullptr);
    EXPECT_EQ(TRVPageAddress::pageUrl(QStringLiteral("file")), app + QStringLiteral("/win/file"));
}

TEST_F(JSOCHelperTest, BridgeOriginIsTheExactOriginOfTheConfiguredPages)
{
    // Each address beside the configured page origin, and whether it is a bridge origin: the same
    // origin only (a host suffix, a sub-domain, another port or scheme are others).
    const QUrl app(TRVLoginManager::sharedManager().configInfoModel()->app);
    ASSERT_FALSE(app.host().isEmpty());
    const QString host = app.host();
    // `port(443)` gives 443 when the configured address names no port, which is the https default.
    const int port = app.port(443);
    const auto at = [&](const QString &scheme, const QString &h, int p) {
        return QUrl(QStringLiteral("%1://%2:%3/win/x").arg(scheme, h).arg(p));
    };
    struct Case
    {
        const char *name;
        QUrl url;
        bool bridge;
    } cases[] = {
        {"the origin", at(QStringLiteral("https"), host, port), true},
        {"the origin, host in capitals", at(QStringLiteral("https"), host.toUpper(), port), true},
        {"a longer host ending in it", at(QStringLiteral("https"), QStringLiteral("x") + host, port), false},
        {"a sub-domain of it", at(QStringLiteral("https"), QStringLiteral("a.") + host, port), false},
        {"its host with a suffix", at(QStringLiteral("https"), host + QStringLiteral(".evil.example"), port), false},
        {"the next port", at(QStringLiteral("https"), host, port + 1), false},
        {"http on its port", at(QStringLiteral("http"), host, port), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TRVPageAddress::isBridgeOrigin(c.url), c.bridge) << c.name << " " << c.url.toString().toStdString();
}

TEST_F(JSOCHelperTest, LoadFinishedSteps)
{
    int urlErrors = 0;
    // Counts "updateUrl_error" notifications posted while pages finish loading.
    NotificationCenter::defaultCenter().addObserver(QStringLiteral("updateUrl_error"), [&](const Notification &) { ++urlErrors; });
    const QString base = TRVLoginManager::sharedManager().configInfoModel()->app;
    make<TRVScheduleHelper>();
    show(QString(), base + QStringLiteral("/win/v293/"));
    EXPECT_EQ(urlErrors, 0);
    // The doubled "v293/v293" path posts at least one error, while the single "v293/" path posts
    // none.
    show(QString(), base + QStringLiteral("/win/v293/v293/#/list"));
    EXPECT_GE(urlErrors, 1);

    // The join hand-over runs on the meeting page only, once, a second later.
    HostStorage::setHostJSStoreData(QStringLiteral("1"));
    show(QStringLiteral("var joins=0; function gotoJoinMeeting(s){joins++; window.arg=s}"));
    TestSupport::scheduler().advance(1000);
    EXPECT_EQ(js(QStringLiteral("joins")).toInt(), 0);
    EXPECT_EQ(HostStorage::getHostJSStoreData(), QStringLiteral("1"));

    make<TRVMeetingHelper>();
    show(QStringLiteral("var joins=0; function gotoJoinMeeting(s){joins++; window.arg=s}"));
    // On the meeting page the flag is reset to "0" as soon as the page loads, before the delayed
    // call runs.
    EXPECT_EQ(HostStorage::getHostJSStoreData(), QStringLiteral("0"));
    // After 999 ms nothing has run; one more millisecond reaches 1000 ms and triggers exactly one
    // call.
    TestSupport::scheduler().advance(999);
    EXPECT_EQ(js(QStringLiteral("joins")).toInt(), 0);
    TestSupport::scheduler().advance(1);
    EXPECT_EQ(js(QStringLiteral("joins")).toInt(), 1);
    // The call passes no value, which reaches the page as "(null)", the same text a null parameter
    // gives in the escaping test above.
    EXPECT_EQ(js(QStringLiteral("window.arg")).toString(), QStringLiteral("(null)"));
    TestSupport::scheduler().advance(5000);
    // Another 5000 ms adds no further call, so the hand-over runs only once.
    EXPECT_EQ(js(QStringLiteral("joins")).toInt(), 1);
}

TEST_F(JSOCHelperTest, DelayedPageCallsAreDroppedWithTheBridge)
{
    make();
    show(QStringLiteral("var got=[]; function StartBroadcast(s){got.push(s)}"));
    // `StartBroadcast_` on the page schedules the page's own `StartBroadcast` to run 1000 ms
    // later, as the two advances below show.
    js(QStringLiteral("app.StartBroadcast_('1')"));
    TestSupport::scheduler().advance(999);
    EXPECT_EQ(js(QStringLiteral("got.join()")).toString(), QString());
    TestSupport::scheduler().advance(1);
    EXPECT_EQ(js(QStringLiteral("got.join()")).toString(), QStringLiteral("1"));
    // A native `StartBroadcast` is queued and then the bridge is reset. Two seconds later `got`
    // still holds only "1".
    m_helper->StartBroadcast(QStringLiteral("0"));
    m_helper.reset();
    TestSupport::scheduler().advance(2000);  // nothing runs on a gone bridge
    EXPECT_EQ(js(QStringLiteral("got.join()")).toString(), QStringLiteral("1"));
}

TEST_F(JSOCHelperTest, PageCannotDeleteItsBridge)
{
    make();
    show(QString());
    QPointer<TRVJSOCHelper> alive(m_helper.get());
    // `deleteLater` is not on `app`, so the call throws and the `catch` swallows the error.
    js(QStringLiteral("try { app.deleteLater() } catch (e) {}"));
    // Flushes pending deferred deletions, so a `deleteLater` posted by the page would take effect
    // before the check below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TestSupport::processEvents();
    ASSERT_TRUE(alive);
    EXPECT_EQ(js(QStringLiteral("app.GetToken()")).toString(), QStringLiteral("tok-1"));
}

TEST_F(JSOCHelperTest, PageAlertShowsThePagesText)
{
    make();
    show(QStringLiteral("alert('hello page')"));
    // `alerts` collects the text of each page alert the fixture sees; exactly one alert with the
    // page's text is expected.
    EXPECT_EQ(alerts, QStringList{QStringLiteral("hello page")});
    // The view also turns off its context menu.
    EXPECT_EQ(m_view->contextMenuPolicy(), Qt::NoContextMenu);
}
