// The service's web pages, as small pages that use `app` the way the real ones do:
//   GET  /h5/win/<name>         one page per page name ("meeting", "contact", "schedule", "file",
//                               "control", "voiceControl", "create_live", "feedback", "merrow",
//                               "order.html"); each defines the page functions native code calls
//                               and records every call in window.nativeCalls; window.pageInfo
//                               says what the page saw of `app`
//   GET  /h5/win/control, voiceControl, create_live   the participants (refreshUserStatus) and the
//                               control operations on buttons; window.controlLog; "control" also
//                               has the subtitle and transcription switches (#subtitles,
//                               #transcription) of the meeting named by "meeting/subtitleGroup"
//   GET  /h5/win/merrow         the binding page: updateUserInfoHandler (bound, unbound, extra fields)
//   GET  /miniapp/middle/index.html  the mini-app page (load it on https://localhost:PORT): back
//                               to its redirectUrl after 1.5 s; window.miniInfo
//   GET  /ai/                   the AI assistant: "filename=...&Signature=..." links, app.AIClose
//   GET  /h5/win/probe          calls every name of the bridge's name table bare and reports each
//                               result kind ("string", "number", "undefined", "null", "absent",
//                               "threw ...") to POST /__control/probe (page = the "page" query)
//   GET  /__control/probe       the reports so far, {page: {name: kind}}
//   GET  /h5/notes/question.html, /h5/win/v293/  plain pages (the address may carry "#...")
//   GET  /h5/win/child          a page on the page origin, for child frames
//   GET  /h5/win/framing        a page framing /h5/win/child and the foreign page
//   GET  /foreign/page.html     the foreign page: load it as https://localhost:PORT/foreign/page.html
//   GET  /h5/redirect           302 to the foreign page
//   GET  /h5/export/<name>      an exported spreadsheet; records whether "v-token" came with it
//                               (a session's, another, none: never the value)
//   GET  /__control/exports     those records
//   POST /__control/ipReport    code = the reply Code of "User/ReportIp" (3042; 0 success)
//   POST /live/auth/getToLiveUrl (and /api/...) Data {"Url": the create_live page}

#include "Faults.h"
#include "PageKit.h"
#include "Router.h"
#include "Routes.h"
#include "ServiceState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <array>
#include <initializer_list>

namespace {

// The service pages of servicePage() ("control", "voiceControl", "create_live" and "merrow" have
// theirs: controlPage, merrowPage; "file" is FileRoutes.cpp's).
const char *const kPageNames[] = {"meeting", "contact", "schedule", "feedback", "order.html"};

// Every name of the bridge's name table, in its order.
const char kTableNames[] =
    "getMeetingCapability getLang getTicket CloseWindow FuzayQueryUsers GetDepartmentInfo GetEnterpriseInfo "
    "QueryUserInfoByUserId RefreshParent ShowAddParticipantDialog ShowHistoryMeetingDetails ShowMeetingDetails "
    "ShowMyMeetingDialog Logout ShowSettings JoinMeeting SpotlightVideo EnableMuteOnEntry "
    "EnablePlayChimeWhenEnterOrExit LockMeeting UnlockMeeting SetAsHost RemoveUser ChangeUserName CurrentUser "
    "SetToken GetToken GetContactToken statusHandler meetingcallback ShowIndividualDialog OpenUrl isHaveContacts "
    "isShowContacts SkipToMeeting GetMobileNo IsTrial jumpToSchedule storeData getData copyText getGroups "
    "GetAuthority GetClientInfo isSDKLoginSuccess getRSAStringHandler writeLogs getMeetingStatusHandler "
    "GetMeetingParticipants MuteAudio UnMuteAudio MuteAllAudio UnMuteAllAudio AskAttendeeToStartVideo "
    "StopAttendeeVideo MeetingStatusChange UnMuteVideo MuteVideo isUserDeprompt GetWatiRoomUserList "
    "GetBroadcastStatus StartLiveStream PromptORDeprompt AllowOrDisallowAttendeeTalk IsSupportAttendeeTalk "
    "AllowOrDisallowPanelistStartVideo GetChatStatus SendChatTo SendChat4WebinarMeeting GetWebinarMeetingStatus "
    "RaiseHand LowerHand LowerAllHands RecodingPermission CanUnMuteBySelf playChimeWhenEnterOrExit "
    "JoinVoiceMeeting GetVoiceMeetingID saveChatHistory CloseVoiceControl GetQuestionList GetQuestion GetAnswer "
    "AddQuestion CommentQuestion AnswerQuestion QuestionControl GetQuestionSettingValue QuestionSetting "
    "RequestError DownloadCloudFiles GetDownloadList OpenDownloadFile CancleDownloadFile DeleteDownloadedFile "
    "getFileStatus getCloudRecordAccess encryptionConfig setUserAgent closeFeedBack RegistrationMerrow "
    "updateUserInfoHandler OpenLocalBrowser getUserInfo onOpenSubtitlesConfig onSubtitlesConfigChange "
    "getSubtitlesConfig ShowRealTimeTranscription ShowRealTimeSubtitles shortProcessReportHandler "
    "openNativeSetting rsaCodecHandler appToast turnOnTimer joinMeetInfoHandler GetAIAssistantURL "
    "GetUserPrivilege GetLocalRecordingCount ShowLocalRecording downloadPars";

// The page functions native code calls; each page records the calls it receives.
const char kPageFunctions[] =
    "updateName refreshMeetingNums updateSchedule gotoJoinMeeting clearStorage clearRemainTimer StartBroadcast "
    "AttendeeAudioStatusChange RefreshSignInList RefreshSignInStatus MeetingStatusChange refreshUserStatus "
    "H323Handler RefushVoiceMeeting refreshLiveListHandler copyMeetingNumber userJoinHandler refreshParticipants "
    "RefreshDownloadFileStatus handCallBack getCloudRecordList refreshRealtimeTranscriptionHandler "
    "refreshRealtimeTranscriptionHandler1 refreshIntelligentRecordingHandler refreshIntelligentRecordingHandler1";

/// {"en": {...}, "zh": {...}} from rows of key, English, Chinese.
QJsonObject texts(std::initializer_list<std::array<const char *, 3>> rows)
{
    // Keys are read as Latin-1 and texts as UTF-8, so the Chinese literals survive intact. A key
    // repeated in rows keeps its last texts, because insert replaces the earlier value.
    QJsonObject en, zh;
    for (const auto &r : rows) {
        en.insert(QLatin1String(r[0]), QString::fromUtf8(r[1]));
        zh.insert(QLatin1String(r[0]), QString::fromUtf8(r[2]));
    }
    return QJsonObject{{QStringLiteral("en"), en}, {QStringLiteral("zh"), zh}};
}

/// A page in the kit's look with the title `title` in both languages (the pages for tests).
QByteArray html(const QString &title, const QString &body, const QString &script)
{
    // The same object serves both languages, so tr('title') returns title whichever language the
    // kit script settles on; only the lang attribute follows the fixed "en".
    const QJsonObject t{{QStringLiteral("title"), title}};
    return PageKit::page(QStringLiteral("en"), QJsonObject{{QStringLiteral("en"), t}, {QStringLiteral("zh"), t}},
                         body, script);
}

DevResponse page(const QByteArray &bytes) { return PageKit::response(bytes); }

// What every service page does: record native calls, look at `app` the way real pages do.
QString commonScript()
{
    // Each name of kPageFunctions becomes a global that records "name(arg)" in nativeCalls, with
    // only its first argument turned into text, and returns its own name; a page that needs real
    // behaviour assigns its own function afterwards. The names are spliced into a single-quoted
    // string split on spaces, so none may hold a quote. The app calls share one try block: the
    // first that throws leaves the later pageInfo fields unset and stores the error text. hasToken
    // compares GetToken's result strictly with ''.
    return QStringLiteral(
               "window.nativeCalls=[];"
               "'%1'.split(' ').forEach(function(n){window[n]=function(a){nativeCalls.push(n+'('+a+')');return n;};});"
               "window.pageInfo={hasApp:typeof window.app==='object'};"
               "if(window.app){try{pageInfo.lang=app.getLang();pageInfo.hasToken=app.GetToken()!=='';"
               "pageInfo.capability=app.getMeetingCapability();}catch(e){pageInfo.error=String(e);}}")
        .arg(QLatin1String(kPageFunctions));
}

// The meetings page: the upcoming meetings, and "Start my meeting", which starts the signed-in
// user's own meeting room through the bridge as the service's page does: the page asks the
// service for it ("meeting/myMeeting" with the session of app.GetToken()), so the client opens it
// as its host, whichever account is signed in.
DevResponse meetingPage(const QString &lang)
{
    // Each key serves a data-tr attribute in the body or a tr() call in the script. "own" also
    // becomes the Topic passed to JoinMeeting. "ownInfo" and "ownFailed" prefix the row's status
    // text.
    const QJsonObject t = texts({{"title", "Meetings", "会议"},
                                 {"own", "My meeting room", "我的会议室"},
                                 {"ownInfo", "Personal meeting ID", "个人会议号"},
                                 {"ownFailed", "Your meeting room could not be loaded:", "无法获取您的会议室："},
                                 {"start", "Start my meeting", "开始我的会议"},
                                 {"upcoming", "Upcoming meetings", "即将开始的会议"},
                                 {"m1", "Weekly sync", "每周例会"},
                                 {"m1info", "Today 10:00 · 123 456 789", "今天 10:00 · 123 456 789"},
                                 {"m2", "Design review", "设计评审"},
                                 {"m2info", "Today 14:30 · 987 654 321", "今天 14:30 · 987 654 321"}});
    // ownInfo starts as a non-breaking space so the row keeps its height until the answer arrives;
    // the two upcoming meetings are fixed texts.
    const QString body = QStringLiteral(
        "<main><div class=\"row\" id=\"ownRow\"><div class=\"title\" data-tr=\"own\"></div>"
        "<div class=\"muted\" id=\"ownInfo\">&nbsp;</div></div>"
        "<div class=\"muted\" data-tr=\"upcoming\" style=\"margin:16px 0 8px\"></div>"
        "<div class=\"row\"><div class=\"title\" data-tr=\"m1\"></div><div class=\"muted\" data-tr=\"m1info\"></div></div>"
        "<div class=\"row\"><div class=\"title\" data-tr=\"m2\"></div><div class=\"muted\" data-tr=\"m2info\"></div></div></main>");
    // The button waits (disabled) for the service's answer; an answer that names no meeting says
    // why in the row and leaves it disabled.
    const QString script = commonScript() + QStringLiteral(
        "window.myMeeting=null;"
        "if(pageInfo.hasApp){var b=el('button','',tr('start'));b.id='startOwn';b.disabled=true;"
        " var info=document.getElementById('ownInfo');"
        " document.getElementById('ownRow').appendChild(b);"
        " var failed=function(why){info.textContent=tr('ownFailed')+' '+why;info.className='muted error';};"
        " var x=new XMLHttpRequest();x.open('POST','/api/meeting/myMeeting',true);"
        " x.setRequestHeader('Content-Type','application/x-www-form-urlencoded');"
        " x.onload=function(){var r=null;try{r=JSON.parse(x.responseText);}catch(e){}"
        "  var m=r&&r.Code===0&&r.Data;"
        "  if(!m||!m.Id||!m.MeetingNo||!m.OwnerId){failed(r&&r.Message?String(r.Message):'HTTP '+x.status);return;}"
        "  window.myMeeting={Id:String(m.Id),MeetingNo:String(m.MeetingNo),OwnerId:String(m.OwnerId)};"
        "  info.textContent=tr('ownInfo')+' '+myMeeting.MeetingNo.replace(/(\\d{3})(?=\\d)/g,'$1 ');b.disabled=false;};"
        " x.onerror=function(){failed('HTTP '+(x.status||0));};"
        " x.send('Token='+encodeURIComponent(app.GetToken()));"
        " b.onclick=function(){if(!myMeeting)return;"
        "  app.JoinMeeting(JSON.stringify({Id:myMeeting.Id,MeetingNo:myMeeting.MeetingNo,OwnerId:myMeeting.OwnerId,Topic:tr('own')}));};}");
    // In the script above, the button exists only when app exists. An answer counts only with Code
    // 0 and a Data holding a truthy Id, MeetingNo and OwnerId; otherwise the row shows Message or
    // "HTTP <status>". The three values become strings, so numeric ids work. The number is grouped
    // by three from the left: "123456789" shows as "123 456 789", "1234" as "123 4". A click
    // before a valid answer does nothing, because myMeeting stays null.
    return page(PageKit::page(lang, t, body, script));
}

// The contacts page: the demo team, filtered as the user types.
DevResponse contactPage(const QString &lang)
{
    // The department keys also fill each person's second field, so tr(p[1]) names the department
    // in the page's language.
    const QJsonObject t = texts({{"title", "Contacts", "通讯录"},
                                 {"search", "Search contacts", "搜索联系人"},
                                 {"team", "Demo team", "演示团队"},
                                 {"none", "No contact matches", "没有匹配的联系人"},
                                 {"product", "Product", "产品部"},
                                 {"engineering", "Engineering", "研发部"},
                                 {"design", "Design", "设计部"},
                                 {"sales", "Sales", "销售部"}});
    // #search takes its placeholder from data-trph; #none stays hidden until a search matches
    // nobody.
    const QString body = QStringLiteral(
        "<main><div class=\"row\"><input type=\"text\" id=\"search\" data-trph=\"search\"></div>"
        "<div class=\"muted\" data-tr=\"team\" style=\"margin:16px 0 8px\"></div><div id=\"people\"></div>"
        "<div class=\"muted\" id=\"none\" data-tr=\"none\" style=\"display:none\"></div></main>");
    // show() rebuilds the list on every input, and clearing textContent drops the old rows. A
    // person matches when the lowercased query is a substring of the name, address and translated
    // department joined by spaces, so in Chinese "研发" finds the engineering people; an empty query
    // shows everyone. n counts the rows shown and alone decides whether #none is displayed. The
    // avatar is the name's first character. The final show() call fills the list before any
    // typing.
    const QString script = commonScript() + QStringLiteral(
        "var people=[['Ann Lee','product','ann.lee@example.com'],['Bob Chen','engineering','bob.chen@example.com'],"
        " ['Carla Diaz','design','carla.diaz@example.com'],['Dev Patel','engineering','dev.patel@example.com'],"
        " ['Emma Wang','sales','emma.wang@example.com']];"
        "function show(){var q=document.getElementById('search').value.toLowerCase();var list=document.getElementById('people');"
        " list.textContent='';var n=0;people.forEach(function(p){if(q&&(p[0]+' '+p[2]+' '+tr(p[1])).toLowerCase().indexOf(q)<0)return;"
        "  var r=el('div','row person');r.appendChild(el('span','avatar',p[0].charAt(0)));var d=el('div');"
        "  d.appendChild(el('div','title',p[0]));d.appendChild(el('div','muted',tr(p[1])+' · '+p[2]));r.appendChild(d);"
        "  list.appendChild(r);++n;});"
        " document.getElementById('none').style.display=n?'none':'block';}"
        "document.getElementById('search').oninput=show;show();");
    return page(PageKit::page(lang, t, body, script));
}

// The schedule page: a meeting's topic, date, time, length and password; "Schedule" checks them
// and lists the meeting on the page.
DevResponse schedulePage(const QString &lang)
{
    // The labels m30, h1 and h2 are also what a scheduled row shows as its length.
    const QJsonObject t = texts({{"title", "Schedule a meeting", "预约会议"},
                                 {"topic", "Topic", "会议主题"},
                                 {"topicHint", "e.g. Weekly sync", "例如：每周例会"},
                                 {"date", "Date", "日期"},
                                 {"time", "Start time", "开始时间"},
                                 {"length", "Length", "时长"},
                                 {"m30", "30 minutes", "30 分钟"},
                                 {"h1", "1 hour", "1 小时"},
                                 {"h2", "2 hours", "2 小时"},
                                 {"password", "Password (optional)", "会议密码（可选）"},
                                 {"schedule", "Schedule", "预约"},
                                 {"needTopic", "Please enter a topic", "请输入会议主题"},
                                 {"scheduled", "Scheduled", "已预约"}});
    // The select's values are minutes (30, 60, 120), with one hour preselected, and its option
    // labels come from data-tr. maxlength caps the topic at 60 characters and the password at 6.
    const QString body = QStringLiteral(
        "<main><div class=\"row\">"
        "<label class=\"field\"><span data-tr=\"topic\"></span><input type=\"text\" id=\"topic\" maxlength=\"60\" data-trph=\"topicHint\"></label>"
        "<label class=\"field\"><span data-tr=\"date\"></span><input type=\"date\" id=\"date\"></label>"
        "<label class=\"field\"><span data-tr=\"time\"></span><input type=\"time\" id=\"time\" value=\"10:00\"></label>"
        "<label class=\"field\"><span data-tr=\"length\"></span><select id=\"length\">"
        "<option value=\"30\" data-tr=\"m30\"></option><option value=\"60\" data-tr=\"h1\" selected></option>"
        "<option value=\"120\" data-tr=\"h2\"></option></select></label>"
        "<label class=\"field\"><span data-tr=\"password\"></span><input type=\"password\" id=\"password\" maxlength=\"6\"></label>"
        "<button id=\"schedule\" data-tr=\"schedule\"></button> <span class=\"status\" id=\"status\"></span></div>"
        "<div id=\"scheduledList\"></div></main>");
    // The date box starts at the local date as YYYY-MM-DD. getMonth() counts from 0, hence the +1,
    // and ('0'+n).slice(-2) pads, so 5 gives "05" and 12 gives "12". A topic that is empty after
    // trimming only shows needTopic. Otherwise the meeting is listed on this page alone, with no
    // request or bridge call, and its length is the selected option's translated label. The topic
    // box is then cleared.
    const QString script = commonScript() + QStringLiteral(
        "var today=new Date();document.getElementById('date').value=today.getFullYear()+'-'+('0'+(today.getMonth()+1)).slice(-2)"
        " +'-'+('0'+today.getDate()).slice(-2);"
        "document.getElementById('schedule').onclick=function(){var topic=document.getElementById('topic').value.trim();"
        " var st=document.getElementById('status');"
        " if(!topic){st.className='status error';st.textContent=tr('needTopic');return;}"
        " st.className='status muted';st.textContent=tr('scheduled');"
        " var lengthBox=document.getElementById('length');"
        " var r=el('div','row');r.appendChild(el('div','title',topic));"
        " r.appendChild(el('div','muted',document.getElementById('date').value+' '+document.getElementById('time').value+' · '"
        "  +lengthBox.options[lengthBox.selectedIndex].textContent));"
        " document.getElementById('scheduledList').appendChild(r);document.getElementById('topic').value='';};");
    return page(PageKit::page(lang, t, body, script));
}

// The feedback page (the settings menu's Feedback): the text goes to "feedback/opinion" with the
// session's token (app.GetToken()); once the service took it the page closes itself
// (app.closeFeedBack).
DevResponse feedbackPage(const QString &lang)
{
    // "failed" is shown with a detail: the service's Code, or the HTTP status when the answer
    // could not be parsed.
    const QJsonObject t = texts({{"title", "Feedback", "意见反馈"},
                                 {"ask", "What went wrong, or what would you like to see?", "请描述您遇到的问题或希望改进的地方。"},
                                 {"hint", "Your feedback", "您的反馈"},
                                 {"send", "Send", "发送"},
                                 {"empty", "Please enter your feedback", "请输入反馈内容"},
                                 {"sending", "Sending…", "正在发送…"},
                                 {"sent", "Thank you for your feedback", "感谢您的反馈"},
                                 {"failed", "Not sent, please try again", "发送失败，请重试"}});
    const QString body = QStringLiteral(
        "<main><div class=\"row\"><label class=\"field\"><span data-tr=\"ask\"></span>"
        "<textarea id=\"content\" maxlength=\"500\" data-trph=\"hint\"></textarea></label>"
        "<button id=\"send\" data-tr=\"send\"></button> <span class=\"status\" id=\"status\"></span></div></main>");
    // feedbackState appends " (detail)" only when the detail is truthy. The token is empty when
    // there is no app. The button stays disabled while the request runs. code keeps -1 only when
    // the body is not JSON, and then the HTTP status is the detail; status 0 adds none. Code 0
    // shows "sent", calls app.closeFeedBack('sent') and leaves the button disabled; any other
    // answer re-enables it. window.feedbackCode keeps the last code.
    const QString script = commonScript() + QStringLiteral(
        "function feedbackState(key,cls,detail){var st=document.getElementById('status');st.className='status '+cls;"
        " st.textContent=tr(key)+(detail?' ('+detail+')':'');}"
        "document.getElementById('send').onclick=function(){var text=document.getElementById('content').value.trim();"
        " if(!text){feedbackState('empty','error');return;}"
        " var token=window.app?String(app.GetToken()||''):'';var button=this;button.disabled=true;feedbackState('sending','muted');"
        " var x=new XMLHttpRequest();x.open('POST','/api/feedback/opinion',true);"
        " x.setRequestHeader('Content-Type','application/x-www-form-urlencoded');"
        " x.onreadystatechange=function(){if(x.readyState!==4)return;var code=-1;try{code=JSON.parse(x.responseText).Code;}catch(e){}"
        "  window.feedbackCode=code;"
        "  if(code===0){feedbackState('sent','muted');if(window.app)app.closeFeedBack('sent');}"
        "  else{button.disabled=false;feedbackState('failed','error',code===-1?x.status:code);}};"
        " x.send('Content='+encodeURIComponent(text)+'&Token='+encodeURIComponent(token));};");
    // The fifth argument turns on the body.compact rules.
    return page(PageKit::page(lang, t, body, script, true));
}

// The orders page: the account's plan and its orders.
DevResponse orderPage(const QString &lang)
{
    const QJsonObject t = texts({{"title", "Orders", "订单"},
                                 {"plan", "Business plan · 100 participants", "商务版 · 100 方"},
                                 {"renews", "Renews on 2027-01-01", "2027-01-01 续费"},
                                 {"history", "Order history", "订单记录"},
                                 {"o1", "Business plan, 12 months", "商务版，12 个月"},
                                 {"o1info", "2026-01-01 · paid", "2026-01-01 · 已支付"},
                                 {"o2", "Cloud recording, 100 GB", "云录制，100 GB"},
                                 {"o2info", "2026-03-15 · paid", "2026-03-15 · 已支付"}});
    const QString body = QStringLiteral(
        "<main><div class=\"row\"><div class=\"title\" data-tr=\"plan\"></div><div class=\"muted\" data-tr=\"renews\"></div></div>"
        "<div class=\"muted\" data-tr=\"history\" style=\"margin:16px 0 8px\"></div>"
        "<div class=\"row\"><div class=\"title\" data-tr=\"o1\"></div><div class=\"muted\" data-tr=\"o1info\"></div></div>"
        "<div class=\"row\"><div class=\"title\" data-tr=\"o2\"></div><div class=\"muted\" data-tr=\"o2info\"></div></div></main>");
    // The texts are fixed, and the page has no script beyond the common recorders and bridge
    // checks.
    return page(PageKit::page(lang, t, body, commonScript()));
}

DevResponse servicePage(const QString &name, const DevRequest &r)
{
    const QString lang = PageKit::requestLanguage(r);
    if (name == QLatin1String("meeting"))
        return meetingPage(lang);
    if (name == QLatin1String("contact"))
        return contactPage(lang);
    if (name == QLatin1String("schedule"))
        return schedulePage(lang);
    if (name == QLatin1String("feedback"))
        return feedbackPage(lang);
    // Any other name, "order.html" among them, gets the orders page. Only the names of kPageNames
    // and "schedule" (for /h5/win/v293/) reach this function.
    return orderPage(lang);
}

DevResponse probePage()
{
    // Every name is called with no arguments, and its result is reported as its typeof, except
    // null, which typeof would call "object". A name missing from app, or a missing app, gives
    // 'absent'. The page name is taken from the query only when it is letters and underscores,
    // else 'probe'. The POST is synchronous (third argument false), so the title becomes 'probe
    // done' only after the report was sent.
    const QString script = QStringLiteral(
                               "var names='%1'.split(' ');var results={};"
                               "names.forEach(function(n){"
                               " if(!window.app||typeof app[n]!=='function'){results[n]='absent';return;}"
                               " try{var r=app[n]();results[n]=r===null?'null':typeof r;}catch(e){results[n]='threw '+e;}});"
                               "window.probeResults=results;"
                               "var q=location.search.match(/page=([A-Za-z_]+)/);"
                               "var x=new XMLHttpRequest();x.open('POST','/__control/probe',false);"
                               "x.setRequestHeader('Content-Type','application/x-www-form-urlencoded');"
                               "x.send('page='+(q?q[1]:'probe')+'&results='+encodeURIComponent(JSON.stringify(results)));"
                               "document.title='probe done';")
                               .arg(QLatin1String(kTableNames));
    // There is no body; the title stays "probe" in both languages until the script changes it.
    return page(html(QStringLiteral("probe"), QString(), script));
}

DevResponse plainPage(const QString &title)
{
    // title is spliced unescaped into a single-quoted script string, so it must hold no quote;
    // every caller passes a fixed word. The resulting document title, such as "child:app" or
    // "foreign:none", tells whether that page saw the bridge object.
    return page(html(title, QString(),
                     QStringLiteral("window.pageInfo={hasApp:typeof window.app==='object'};"
                                    "document.title='%1:'+(pageInfo.hasApp?'app':'none');")
                         .arg(title)));
}

// The control pages: the participants (GetMeetingParticipants, GetWatiRoomUserList), refreshed by
// refreshUserStatus; a row's buttons act on that participant, the bar's on the meeting. Every event
// and answer goes to window.controlLog; the create_live page adds its live-stream start. The
// "control" page also has the meeting's subtitle and transcription switches (subtitleRow).
// The control page's subtitle and transcription switches, as the service's page offers them to the
// host: a switch tells the client (onSubtitlesConfigChange, as the page's settings), then the
// service ("meeting/subtitleSettings" or "meeting/summarySettings" for the meeting the client
// named with "meeting/subtitleGroup"; the service pushes Action 41 to the participants), and once
// the service took it on, shows the strip or the panel (ShowRealTimeSubtitles,
// ShowRealTimeTranscription). The switches start from getSubtitlesConfig. Answers go to controlLog.
QString subtitleRow()
{
    // The ids subtitles, transcription, timer and subtitleState are the ones subtitleScript binds;
    // controlPage inserts this row only for "control".
    return QStringLiteral("<div class=\"row\" id=\"subtitleBar\">"
                          "<label><input type=\"checkbox\" id=\"subtitles\"> <span data-tr=\"subtitles\"></span></label> "
                          "<label><input type=\"checkbox\" id=\"transcription\"> <span data-tr=\"transcription\"></span></label> "
                          "<button class=\"plain\" id=\"timer\" data-tr=\"timer\"></button> "
                          "<span class=\"muted\" id=\"subtitleState\"></span></div>");
}

// Example: with meeting id "m1" and a client config of {"isOpenSummary":true}, checking #subtitles
// sends {"isOpenSummary":true,"isOpenSubtitles":true} to onSubtitlesConfigChange. It then posts
// MeetingId=m1&OpenSubtitle=true to /api/meeting/subtitleSettings, and calls ShowRealTimeSubtitles
// once the answer has Code 0.
QString subtitleScript(const QString &meetingId)
{
    // The id as a JSON string literal, with "<" escaped so that it cannot end the script.
    const QString literal = QString::fromUtf8(QJsonDocument(QJsonArray{meetingId}).toJson(QJsonDocument::Compact))
                                .mid(1)
                                .chopped(1)
                                .replace(QLatin1String("<"), QLatin1String("\\u003c"));
    // This script uses log() and bind() from controlPage's script, so it must come after it. An
    // empty meeting id becomes '' and shows noMeeting. subtitleConfig() yields {} when
    // getSubtitlesConfig('') throws, returns text that is not JSON, or returns a non-object. A
    // switch first hands the client the whole config with its field changed, then asks the
    // service. Only Code 0 clears the state line and, for a switch turned on, calls the Show
    // function; any other code shows "not changed (code)".
    return QStringLiteral(
               "window.subtitleMeeting=%1;"
               "function subtitleConfig(){try{var c=JSON.parse(app.getSubtitlesConfig(''));return c&&typeof c==='object'?c:{};}catch(e){return {};}}"
               "function subtitleState(t){document.getElementById('subtitleState').textContent=t;}"
               "function serviceSwitch(path,key,on,then){var x=new XMLHttpRequest();x.open('POST','/api/'+path,true);"
               " x.setRequestHeader('Content-Type','application/x-www-form-urlencoded');"
               " x.onreadystatechange=function(){if(x.readyState!==4)return;var code=-1;"
               "  try{code=JSON.parse(x.responseText).Code;}catch(e){}"
               "  log(path+'='+code);subtitleState(code===0?'':tr('notChanged')+' ('+code+')');if(code===0)then();};"
               " x.send('MeetingId='+encodeURIComponent(subtitleMeeting)+'&'+key+'='+(on?'true':'false'));}"
               "function subtitleSwitch(id,field,path,key,show){bind(id,function(){if(!window.app)return;var on=this.checked;"
               " var c=subtitleConfig();c[field]=on;app.onSubtitlesConfigChange(JSON.stringify(c));log(field+'='+on);"
               " serviceSwitch(path,key,on,function(){if(on)app[show]();});});}"
               "if(window.app){var sc=subtitleConfig();"
               " document.getElementById('subtitles').checked=!!sc.isOpenSubtitles;"
               " document.getElementById('transcription').checked=!!sc.isOpenSummary;"
               " if(!subtitleMeeting)subtitleState(tr('noMeeting'));}"
               // The meeting timer (the host's timer panel in the meeting window).
               "bind('timer',function(){if(window.app){app.turnOnTimer('');log('turnOnTimer');}});"
               "subtitleSwitch('subtitles','isOpenSubtitles','meeting/subtitleSettings','OpenSubtitle','ShowRealTimeSubtitles');"
               "subtitleSwitch('transcription','isOpenSummary','meeting/summarySettings','OpenSummary','ShowRealTimeTranscription');")
        .arg(literal);
}

DevResponse controlPage(const QString &name, const QString &subtitleMeeting, const QString &lang)
{
    // create_live and voiceControl get their own titles, and every other name gets "Meeting
    // control".
    const char *title = name == QLatin1String("create_live") ? "Live stream" : name == QLatin1String("voiceControl") ? "Voice meeting" : "Meeting control";
    const char *titleZh = name == QLatin1String("create_live") ? "直播" : name == QLatin1String("voiceControl") ? "语音会议" : "会议控制";
    // The keys named after bridge methods (MuteAudio through RemoveUser) are what tr(b[1]) looks
    // up for each participant's buttons.
    const QJsonObject t = texts({{"title", title, titleZh},
                                 {"muteAll", "Mute all", "全体静音"},
                                 {"unmuteAll", "Unmute all", "解除全体静音"},
                                 {"lock", "Lock", "锁定会议"},
                                 {"unlock", "Unlock", "解锁会议"},
                                 {"entry", "Mute on entry", "入会时静音"},
                                 {"live", "Start live stream", "开始直播"},
                                 {"subtitles", "Subtitles", "字幕"},
                                 {"transcription", "Transcription", "实时转写"},
                                 {"timer", "Timer", "计时器"},
                                 {"noMeeting", "no meeting", "没有会议"},
                                 {"notChanged", "not changed", "未更改"},
                                 {"waiting", "Waiting room", "等候室"},
                                 {"MuteAudio", "Mute", "静音"},
                                 {"UnMuteAudio", "Unmute", "解除静音"},
                                 {"AskAttendeeToStartVideo", "Ask video", "请求开启视频"},
                                 {"StopAttendeeVideo", "Stop video", "停止视频"},
                                 {"SpotlightVideo", "Spotlight", "焦点视频"},
                                 {"SetAsHost", "Make host", "设为主持人"},
                                 {"RemoveUser", "Remove", "移出会议"},
                                 {"host", " (host)", "（主持人）"},
                                 {"me", " (me)", "（我）"},
                                 {"muted", "muted", "已静音"},
                                 {"speaking", "speaking", "未静音"},
                                 {"videoOn", "video on", "视频已开启"},
                                 {"videoOff", "video off", "视频已关闭"}});
    // %1 adds the live-stream button only on create_live, and %2 adds the subtitle row only on
    // control. bind() skips ids that are absent, so one script serves all three pages.
    const QString body = QStringLiteral(
                             "<main>"
                             "<div class=\"row\" id=\"bar\">"
                             "<button id=\"muteAll\" data-tr=\"muteAll\"></button> <button id=\"unmuteAll\" data-tr=\"unmuteAll\"></button> "
                             "<button id=\"lock\" data-tr=\"lock\"></button> <button id=\"unlock\" data-tr=\"unlock\"></button> "
                             "<label><input type=\"checkbox\" id=\"entry\"> <span data-tr=\"entry\"></span></label>"
                             "%1</div>"
                             "%2"
                             "<div id=\"people\"></div><div class=\"muted\" data-tr=\"waiting\"></div><div id=\"waiting\"></div></main>")
                             .arg(name == QLatin1String("create_live")
                                      ? QStringLiteral(" <button id=\"live\" data-tr=\"live\"></button>")
                                      : QString(),
                                  name == QLatin1String("control") ? subtitleRow() : QString());
    // controlLog keeps the latest 200 entries and drops the oldest. rows() reads Data.Participants
    // from a JSON string and yields [] for empty text, unparsable text or a missing Data. render()
    // rebuilds both lists from the bridge on each call. Each row has id "u-<UserID>" and one
    // button per operation; a button calls app[op](UserID), or SpotlightVideo(true, UserID), logs
    // "op(UserID)=result" and renders again. The subtitle script comes last, after log() and
    // bind() exist.
    const QString script = commonScript() + QStringLiteral(
        "window.controlLog=[];"
        "function log(t){controlLog.push(t);if(controlLog.length>200)controlLog.shift();}"
        "function rows(text){if(!text)return [];try{var d=JSON.parse(text).Data;return d.Participants||[];}catch(e){return [];}}"
        "function render(){if(!window.app)return;"
        " var list=rows(app.GetMeetingParticipants(''));var box=document.getElementById('people');box.textContent='';"
        " list.forEach(function(u){var d=document.createElement('div');d.className='row';d.id='u-'+u.UserID;"
        "  var n=document.createElement('b');n.textContent=u.Name+(u.IsHost?tr('host'):'')+(u.IsMySelf?tr('me'):'');d.appendChild(n);"
        "  var st=document.createElement('span');st.className='muted';"
        "  st.textContent=' '+tr(u.IsAudioMuted?'muted':'speaking')+' · '+tr(u.IsVideoOn?'videoOn':'videoOff')+(u.Email?' · '+u.Email:'');"
        "  d.appendChild(st);"
        "  [['Mute','MuteAudio'],['Unmute','UnMuteAudio'],['Ask video','AskAttendeeToStartVideo'],['Stop video','StopAttendeeVideo'],"
        "   ['Spotlight','SpotlightVideo'],['Make host','SetAsHost'],['Remove','RemoveUser']].forEach(function(b){"
        "   var k=document.createElement('button');k.textContent=tr(b[1]);k.className='op-'+b[1];"
        "   k.onclick=function(){var r=b[1]==='SpotlightVideo'?app.SpotlightVideo(true,u.UserID):app[b[1]](u.UserID);"
        "    log(b[1]+'('+u.UserID+')='+r);render();};d.appendChild(document.createTextNode(' '));d.appendChild(k);});"
        "  box.appendChild(d);});"
        " var w=rows(app.GetWatiRoomUserList(''));var we=document.getElementById('waiting');we.textContent='';"
        " w.forEach(function(u){var d=document.createElement('div');d.className='row';d.textContent=u.Name;we.appendChild(d);});"
        " window.participantCount=list.length;window.waitingCount=w.length;}"
        "window.refreshUserStatus=function(t){nativeCalls.push('refreshUserStatus('+t+')');log('event '+t);render();};"
        "window.H323Handler=function(a){nativeCalls.push('H323Handler('+a+')');log('H323Handler');render();};"
        "window.updateSchedule=function(a){nativeCalls.push('updateSchedule('+a+')');render();};"
        "window.MeetingStatusChange=function(a){nativeCalls.push('MeetingStatusChange('+a+')');log('status '+a);};"
        "function bind(id,f){var e=document.getElementById(id);if(e)e.onclick=f;}"
        "bind('muteAll',function(){log('MuteAllAudio='+app.MuteAllAudio(''));render();});"
        "bind('unmuteAll',function(){log('UnMuteAllAudio='+app.UnMuteAllAudio(''));render();});"
        "bind('lock',function(){log('LockMeeting='+app.LockMeeting(''));});"
        "bind('unlock',function(){log('UnlockMeeting='+app.UnlockMeeting(''));});"
        "bind('entry',function(){log('EnableMuteOnEntry='+app.EnableMuteOnEntry(this.checked));});"
        "bind('live',function(){app.StartLiveStream(JSON.stringify({autoClose:false}));log('StartLiveStream');});"
        "render();")
        + (name == QLatin1String("control") ? subtitleScript(subtitleMeeting) : QString());
    // (The page functions are assigned after the common recorders, which they replace.)
    return page(PageKit::page(lang, t, body, script));
}

// The binding page: reports the account state through updateUserInfoHandler. Arriving from the
// mini-app page it reports a bound account; its buttons report bound, unbound, or bound with
// fields a page must not change (Token, UserId, ApiDomain).
DevResponse merrowPage(const QString &lang)
{
    const QJsonObject t = texts({{"title", "Cloud drive", "云盘"},
                                 {"state", "Cloud drive", "云盘"},
                                 {"noApp", "no app", "无 app"},
                                 {"bound", "Bound", "已绑定"},
                                 {"unbound", "Unbound", "未绑定"},
                                 {"extra", "Bound with extra fields", "已绑定（附带多余字段）"}});
    const QString body = QStringLiteral(
        "<main><div class=\"row\" id=\"state\"></div>"
        "<button id=\"bound\" data-tr=\"bound\"></button> <button id=\"unbound\" data-tr=\"unbound\"></button> "
        "<button id=\"extra\" data-tr=\"extra\"></button></main>");
    // report() passes the object as a JSON string to updateUserInfoHandler when app exists, and
    // always keeps it in window.reported. The state line reads noApp without the bridge. A
    // referrer containing "/miniapp/" reports a bound account after 300 ms without a click.
    const QString script = commonScript() + QStringLiteral(
        "function report(o){if(window.app){app.updateUserInfoHandler(JSON.stringify(o));}window.reported=o;}"
        "document.getElementById('state').textContent=tr(pageInfo.hasApp?'state':'noApp');"
        "document.getElementById('bound').onclick=function(){report({BindingMerrow:true});};"
        "document.getElementById('unbound').onclick=function(){report({BindingMerrow:false});};"
        "document.getElementById('extra').onclick=function(){report({BindingMerrow:true,Token:'page-token',UserId:'1',ApiDomain:'https://evil.example'});};"
        "if(document.referrer.indexOf('/miniapp/')>=0)setTimeout(function(){report({BindingMerrow:true});},300);");
    return page(PageKit::page(lang, t, body, script));
}

// The operator's mini-app page: reads its fragment's query, shows what it got (never the key), and
// returns to redirectUrl after a moment as the real one does once the account is bound.
DevResponse miniAppPage()
{
    // Only the part of the fragment after its first "?" is read, up to any second "?". For
    // example, "#/bind?appTitle=Drive&uuid=7" yields appTitle "Drive" and uuid "7". A pair without
    // "=", or with an empty name, is skipped, and values are URI-decoded. miniInfo keeps the key
    // names but only the length of appKey. The redirect happens only for an address starting with
    // "https:".
    const QString script = QStringLiteral(
        "var q=location.hash.split('?')[1]||'';var p={};"
        "q.split('&').forEach(function(kv){var i=kv.indexOf('=');if(i>0)p[kv.slice(0,i)]=decodeURIComponent(kv.slice(i+1));});"
        "window.miniInfo={hasApp:typeof window.app!=='undefined',keys:Object.keys(p),appTitle:p.appTitle,"
        " redirectUrl:p.redirectUrl,uuid:p.uuid,keyLength:(p.appKey||'').length};"
        "document.getElementById('state').textContent='Binding the cloud drive of '+(p.mobile||'?')+' for '+(p.appTitle||'?');"
        "if(p.redirectUrl&&/^https:/.test(p.redirectUrl))setTimeout(function(){location.href=p.redirectUrl;},1500);");
    // This page is built with html(), so its texts do not follow the request's language.
    return page(html(QStringLiteral("Cloud drive"), QStringLiteral("<main><div class=\"row\" id=\"state\"></div></main>"), script));
}

// The AI assistant page: file links ("filename=...&Signature=...") to files of this service, and
// the close button (app.AIClose).
DevResponse aiPage()
{
    // Each link varies one part of a file address: a signed name, a name holding an encoded "/",
    // no Signature, an empty filename, and a page that is not a file. "%20" and "%2F" survive
    // because PageKit::page substitutes its arguments in one pass.
    const QString body = QStringLiteral(
        "<main>"
        "<div class=\"row\">Meeting summary ready. <a id=\"summary\" href=\"/files/test.mp4?size=2048&filename=Meeting%20summary.pdf&Signature=c2lnbmVk\">Meeting summary.pdf</a></div>"
        "<div class=\"row\"><a id=\"folder\" href=\"/files/test.mp4?size=1024&filename=notes%2Fdeep%2Fminutes.txt&Signature=c2ln\">minutes (folder path)</a></div>"
        "<div class=\"row\"><a id=\"nosig\" href=\"/files/test.mp4?size=512&filename=plain.txt&Expires=1\">plain.txt (no signature)</a></div>"
        "<div class=\"row\"><a id=\"noname\" href=\"/files/test.mp4?filename=&Signature=c2ln\">nameless link</a></div>"
        "<div class=\"row\"><a id=\"other\" href=\"/ai/other\">another assistant page</a></div>"
        "<div class=\"row\"><input type=\"file\" id=\"upload\"> <button id=\"close\">Close</button></div></main>");
    // names lists the bridge object's own keys, recording which methods this page was given.
    const QString script = QStringLiteral(
        "window.pageInfo={hasApp:typeof window.app==='object',names:window.app?Object.keys(app):[]};"
        "document.getElementById('close').onclick=function(){app.AIClose('');};");
    return page(html(QStringLiteral("AI Assistant"), body, script));
}

}  // namespace

void registerPageRoutes(Router &router, ServiceState &state)
{
    // name is copied into each handler. The subtitle meeting is read from the shared state on
    // every request, so a change shows on the next load.
    for (const char *n : {"control", "voiceControl", "create_live"}) {
        const QString name = QString::fromLatin1(n);
        router.get(QStringLiteral("/h5/win/") + name, [name, &state](const DevRequest &r) {
            return withFault(state, r, [&] {
                return controlPage(name, state.with([](ServiceData &d) { return d.meeting.subtitleMeeting; }), PageKit::requestLanguage(r));
            });
        });
    }
    router.get(QStringLiteral("/h5/win/merrow"), [&state](const DevRequest &r) {
        return withFault(state, r, [&] { return merrowPage(PageKit::requestLanguage(r)); });
    });
    // The mini-app and AI pages are not wrapped in withFault and ignore the request's language.
    router.get(QStringLiteral("/miniapp/middle/index.html"), [](const DevRequest &) { return miniAppPage(); });
    router.get(QStringLiteral("/ai/"), [](const DevRequest &) { return aiPage(); });
    router.get(QStringLiteral("/ai/other"), [](const DevRequest &) { return plainPage(QStringLiteral("ai-other")); });
    // Each name of kPageNames gets one route, "order.html" included, so that page's address is
    // /h5/win/order.html.
    for (const char *n : kPageNames) {
        const QString name = QString::fromLatin1(n);
        router.get(QStringLiteral("/h5/win/") + name, [name, &state](const DevRequest &r) {
            return withFault(state, r, [&] { return servicePage(name, r); });
        });
    }
    router.get(QStringLiteral("/h5/win/probe"), [&state](const DevRequest &r) { return withFault(state, r, [] { return probePage(); }); });
    // The v293 address serves the same schedule page, built from the request's language.
    router.get(QStringLiteral("/h5/win/v293/"), [&state](const DevRequest &r) {
        return withFault(state, r, [&] { return servicePage(QStringLiteral("schedule"), r); });
    });
    router.get(QStringLiteral("/h5/notes/question.html"), [](const DevRequest &) { return plainPage(QStringLiteral("question")); });
    // The About box's two links.
    router.get(QStringLiteral("/h5/agreement/privacy.html"), [](const DevRequest &) { return plainPage(QStringLiteral("privacy")); });
    router.get(QStringLiteral("/h5/agreement/terms.html"), [](const DevRequest &) { return plainPage(QStringLiteral("terms")); });
    // The child page is wrapped in withFault like the other /h5/win pages; the foreign page is
    // not.
    router.get(QStringLiteral("/h5/win/child"), [&state](const DevRequest &r) {
        return withFault(state, r, [] { return plainPage(QStringLiteral("child")); });
    });
    router.get(QStringLiteral("/foreign/page.html"), [](const DevRequest &) { return plainPage(QStringLiteral("foreign")); });

    // The port comes from the state's context and is read once, at registration. The foreign page
    // is this server's own route, reached through a full localhost address that the framing page
    // and the redirect both use.
    const QString foreign = QStringLiteral("https://localhost:%1/foreign/page.html").arg(state.context().port);
    router.get(QStringLiteral("/h5/redirect"), [foreign](const DevRequest &) { return DevResponse::redirect(foreign); });
    // The frames load /h5/win/child by a relative address and the foreign page by the full one.
    // The framing page itself carries only the common script.
    router.get(QStringLiteral("/h5/win/framing"), [foreign, &state](const DevRequest &r) {
        return withFault(state, r, [&] {
        const QString body = QStringLiteral(""
                                            "<iframe id=\"own\" src=\"/h5/win/child\"></iframe>"
                                            "<iframe id=\"foreign\" src=\"%1\"></iframe>")
                                 .arg(foreign);
        return page(html(QStringLiteral("framing"), body, commonScript()));
        });
    });

    router.post(QStringLiteral("/__control/probe"), [&state](const DevRequest &r) {
        // A missing or unparsable results field becomes an empty object. The page name defaults to
        // "probe" and is cut to 64 characters. A later report for the same name replaces the
        // earlier one.
        const QJsonObject results = QJsonDocument::fromJson(r.field(QStringLiteral("results")).toUtf8()).object();
        const QString name = r.field(QStringLiteral("page"), QStringLiteral("probe")).left(64);
        state.with([&](ServiceData &d) { d.pages.probe.insert(name, results); return 0; });
        return DevResponse::json({{QStringLiteral("ok"), true}});
    });
    router.get(QStringLiteral("/__control/probe"), [&state](const DevRequest &) {
        // The answer holds every stored report, keyed by page name.
        return DevResponse::json(state.with([](ServiceData &d) { return d.pages.probe; }));
    });

    for (const char *n : {"sheet", "report"}) {
        const QString path = QStringLiteral("/h5/export/") + QLatin1String(n);
        router.get(path, [&state, path](const DevRequest &r) {
            // The token is classified, never stored. Empty gives "absent", a key of the state's
            // sessions gives "session", and anything else gives "other". The host header and path
            // are kept with it, and the list drops its oldest entries beyond
            // PageData::kMaxExports.
            const QString token = r.header(QStringLiteral("v-token"));
            state.with([&](ServiceData &d) {
                const QString kind = token.isEmpty() ? QStringLiteral("absent")
                                     : d.auth.sessions.contains(token) ? QStringLiteral("session")
                                                                       : QStringLiteral("other");
                d.pages.exports.append(QJsonObject{{QStringLiteral("host"), r.header(QStringLiteral("host"))},
                                                   {QStringLiteral("path"), path},
                                                   {QStringLiteral("vToken"), kind}});
                while (d.pages.exports.size() > PageData::kMaxExports)
                    d.pages.exports.removeFirst();
                return 0;
            });
            // The answer is a fixed two-row tab-separated table, whatever token came with the
            // request.
            return DevResponse::text("a\tb\n1\t2\n", 200, "application/vnd.ms-excel");
        });
    }
    router.get(QStringLiteral("/__control/exports"), [&state](const DevRequest &) {
        return DevResponse::json({{QStringLiteral("exports"), state.with([](ServiceData &d) { return d.pages.exports; })}});
    });
    router.post(QStringLiteral("/__control/ipReport"), [&state](const DevRequest &r) {
        // A missing or non-numeric code converts to 0, which then stands as success.
        const int code = r.field(QStringLiteral("code")).toInt();
        state.with([code](ServiceData &d) { d.meeting.ipReportCode = code; return 0; });
        return DevResponse::json({{QStringLiteral("ok"), true}, {QStringLiteral("code"), code}});
    });
    // Under the live-stream base ("API_LIVE_URL" + path) and, for completeness, the API base.
    auto liveUrl = [&state](const DevRequest &) {
        // The address is built from the context's origin on each request. The same handler answers
        // both the live-stream path and the API path.
        return DevResponse::success(QJsonObject{{QStringLiteral("Url"), state.context().origin() + QStringLiteral("/h5/win/create_live")}});
    };
    router.post(QStringLiteral("/live/auth/getToLiveUrl"), liveUrl);
    router.api(QStringLiteral("auth/getToLiveUrl"), liveUrl);
}
