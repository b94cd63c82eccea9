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

#include "DemoData.h"
#include "Router.h"
#include "Routes.h"
#include "ServiceState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace {

// The pages without a behaviour of their own ("control", "voiceControl", "create_live" and "merrow"
// have theirs: controlPage, merrowPage).
const char *const kPageNames[] = {"meeting", "contact", "schedule", "file", "feedback", "order.html"};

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

QByteArray html(const QString &title, const QString &body, const QString &script)
{
    return QStringLiteral(
               "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
               "<style>body{font-family:sans-serif;margin:0;background:#f5f7fa;color:#222}"
               "header{background:#2f6bff;color:#fff;padding:14px 20px;font-size:18px}"
               "main{padding:16px 20px}.row{background:#fff;border-radius:6px;padding:12px;margin:0 0 10px;"
               "box-shadow:0 1px 2px rgba(0,0,0,.08)}.muted{color:#888;font-size:12px}</style></head>"
               "<body>%2<script>%3</script></body></html>")
        .arg(title, body, script)
        .toUtf8();
}

DevResponse page(const QByteArray &bytes) { return DevResponse::text(bytes, 200, "text/html; charset=utf-8"); }

// What every service page does: record native calls, look at `app` the way real pages do.
QString commonScript()
{
    return QStringLiteral(
               "window.nativeCalls=[];"
               "'%1'.split(' ').forEach(function(n){window[n]=function(a){nativeCalls.push(n+'('+a+')');return n;};});"
               "window.pageInfo={hasApp:typeof window.app==='object'};"
               "if(window.app){try{pageInfo.lang=app.getLang();pageInfo.hasToken=app.GetToken()!=='';"
               "pageInfo.capability=app.getMeetingCapability();}catch(e){pageInfo.error=String(e);}}")
        .arg(QLatin1String(kPageFunctions));
}

DevResponse servicePage(const QString &name)
{
    const QString body = QStringLiteral(
                             "<header>%1</header><main>"
                             "<div class=\"row\">Weekly sync<div class=\"muted\">Today 10:00 · 123 456 789</div></div>"
                             "<div class=\"row\">Design review<div class=\"muted\">Today 14:30 · 987 654 321</div></div>"
                             "<div class=\"row\" id=\"state\"></div></main>")
                             .arg(name.toHtmlEscaped());
    QString script = commonScript()
                     + QStringLiteral("document.getElementById('state').textContent="
                                      "pageInfo.hasApp?'signed in ('+pageInfo.lang+')':'no app';");
    if (name == QLatin1String("meeting")) {
        // The meetings page starts the demo account's own meeting through the bridge, as the
        // service's page does: the client then opens it as its host.
        script += QStringLiteral(
                      "if(pageInfo.hasApp){var b=document.createElement('button');b.id='startOwn';"
                      "b.textContent='Start my meeting';b.onclick=function(){app.JoinMeeting(JSON.stringify("
                      "{Id:'m-demo',MeetingNo:'123456789',OwnerId:'%1',Topic:'Weekly sync'}));};"
                      "document.querySelector('main').appendChild(b);}")
                      .arg(QLatin1String(DemoData::kUserId));
    }
    return page(html(name, body, script));
}

DevResponse probePage()
{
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
    return page(html(QStringLiteral("probe"), QStringLiteral("<header>probe</header>"), script));
}

DevResponse plainPage(const QString &title)
{
    return page(html(title, QStringLiteral("<header>%1</header>").arg(title.toHtmlEscaped()),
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
    return QStringLiteral("<div class=\"row\" id=\"subtitleBar\">"
                          "<label><input type=\"checkbox\" id=\"subtitles\"> Subtitles</label> "
                          "<label><input type=\"checkbox\" id=\"transcription\"> Transcription</label> "
                          "<span class=\"muted\" id=\"subtitleState\"></span></div>");
}

QString subtitleScript(const QString &meetingId)
{
    // The id as a JSON string literal, with "<" escaped so that it cannot end the script.
    const QString literal = QString::fromUtf8(QJsonDocument(QJsonArray{meetingId}).toJson(QJsonDocument::Compact))
                                .mid(1)
                                .chopped(1)
                                .replace(QLatin1String("<"), QLatin1String("\\u003c"));
    return QStringLiteral(
               "window.subtitleMeeting=%1;"
               "function subtitleConfig(){try{var c=JSON.parse(app.getSubtitlesConfig(''));return c&&typeof c==='object'?c:{};}catch(e){return {};}}"
               "function subtitleState(t){document.getElementById('subtitleState').textContent=t;}"
               "function serviceSwitch(path,key,on,then){var x=new XMLHttpRequest();x.open('POST','/api/'+path,true);"
               " x.setRequestHeader('Content-Type','application/x-www-form-urlencoded');"
               " x.onreadystatechange=function(){if(x.readyState!==4)return;var code=-1;"
               "  try{code=JSON.parse(x.responseText).Code;}catch(e){}"
               "  log(path+'='+code);subtitleState(code===0?'':'not changed ('+code+')');if(code===0)then();};"
               " x.send('MeetingId='+encodeURIComponent(subtitleMeeting)+'&'+key+'='+(on?'true':'false'));}"
               "function subtitleSwitch(id,field,path,key,show){bind(id,function(){if(!window.app)return;var on=this.checked;"
               " var c=subtitleConfig();c[field]=on;app.onSubtitlesConfigChange(JSON.stringify(c));log(field+'='+on);"
               " serviceSwitch(path,key,on,function(){if(on)app[show]();});});}"
               "if(window.app){var sc=subtitleConfig();"
               " document.getElementById('subtitles').checked=!!sc.isOpenSubtitles;"
               " document.getElementById('transcription').checked=!!sc.isOpenSummary;"
               " if(!subtitleMeeting)subtitleState('no meeting');}"
               "subtitleSwitch('subtitles','isOpenSubtitles','meeting/subtitleSettings','OpenSubtitle','ShowRealTimeSubtitles');"
               "subtitleSwitch('transcription','isOpenSummary','meeting/summarySettings','OpenSummary','ShowRealTimeTranscription');")
        .arg(literal);
}

DevResponse controlPage(const QString &name, const QString &subtitleMeeting)
{
    const QString body = QStringLiteral(
                             "<header id=\"title\">%1</header><main>"
                             "<div class=\"row\" id=\"bar\">"
                             "<button id=\"muteAll\">Mute all</button> <button id=\"unmuteAll\">Unmute all</button> "
                             "<button id=\"lock\">Lock</button> <button id=\"unlock\">Unlock</button> "
                             "<label><input type=\"checkbox\" id=\"entry\"> Mute on entry</label>"
                             "%2</div>"
                             "%3"
                             "<div id=\"people\"></div><div class=\"muted\">Waiting room</div><div id=\"waiting\"></div></main>")
                             .arg(name.toHtmlEscaped(),
                                  name == QLatin1String("create_live")
                                      ? QStringLiteral(" <button id=\"live\">Start live stream</button>")
                                      : QString(),
                                  name == QLatin1String("control") ? subtitleRow() : QString());
    const QString script = commonScript() + QStringLiteral(
        "window.controlLog=[];"
        "function log(t){controlLog.push(t);if(controlLog.length>200)controlLog.shift();}"
        "function rows(text){if(!text)return [];try{var d=JSON.parse(text).Data;return d.Participants||[];}catch(e){return [];}}"
        "function render(){if(!window.app)return;"
        " var list=rows(app.GetMeetingParticipants(''));var el=document.getElementById('people');el.innerHTML='';"
        " list.forEach(function(u){var d=document.createElement('div');d.className='row';d.id='u-'+u.UserID;"
        "  var n=document.createElement('b');n.textContent=u.Name+(u.IsHost?' (host)':'')+(u.IsMySelf?' (me)':'');d.appendChild(n);"
        "  var st=document.createElement('span');st.className='muted';"
        "  st.textContent=' '+(u.IsAudioMuted?'muted':'speaking')+' · '+(u.IsVideoOn?'video on':'video off')+(u.Email?' · '+u.Email:'');"
        "  d.appendChild(st);"
        "  [['Mute','MuteAudio'],['Unmute','UnMuteAudio'],['Ask video','AskAttendeeToStartVideo'],['Stop video','StopAttendeeVideo'],"
        "   ['Spotlight','SpotlightVideo'],['Make host','SetAsHost'],['Remove','RemoveUser']].forEach(function(b){"
        "   var k=document.createElement('button');k.textContent=b[0];k.className='op-'+b[1];"
        "   k.onclick=function(){var r=b[1]==='SpotlightVideo'?app.SpotlightVideo(true,u.UserID):app[b[1]](u.UserID);"
        "    log(b[1]+'('+u.UserID+')='+r);render();};d.appendChild(document.createTextNode(' '));d.appendChild(k);});"
        "  el.appendChild(d);});"
        " var w=rows(app.GetWatiRoomUserList(''));var we=document.getElementById('waiting');we.innerHTML='';"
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
    return page(html(name, body, script));
}

// The binding page: reports the account state through updateUserInfoHandler. Arriving from the
// mini-app page it reports a bound account; its buttons report bound, unbound, or bound with
// fields a page must not change (Token, UserId, ApiDomain).
DevResponse merrowPage()
{
    const QString body = QStringLiteral(
        "<header>merrow</header><main><div class=\"row\" id=\"state\"></div>"
        "<button id=\"bound\">Bound</button> <button id=\"unbound\">Unbound</button> "
        "<button id=\"extra\">Bound with extra fields</button></main>");
    const QString script = commonScript() + QStringLiteral(
        "function report(o){if(window.app){app.updateUserInfoHandler(JSON.stringify(o));}window.reported=o;}"
        "document.getElementById('state').textContent=pageInfo.hasApp?'cloud drive':'no app';"
        "document.getElementById('bound').onclick=function(){report({BindingMerrow:true});};"
        "document.getElementById('unbound').onclick=function(){report({BindingMerrow:false});};"
        "document.getElementById('extra').onclick=function(){report({BindingMerrow:true,Token:'page-token',UserId:'1',ApiDomain:'https://evil.example'});};"
        "if(document.referrer.indexOf('/miniapp/')>=0)setTimeout(function(){report({BindingMerrow:true});},300);");
    return page(html(QStringLiteral("merrow"), body, script));
}

// The operator's mini-app page: reads its fragment's query, shows what it got (never the key), and
// returns to redirectUrl after a moment as the real one does once the account is bound.
DevResponse miniAppPage()
{
    const QString script = QStringLiteral(
        "var q=location.hash.split('?')[1]||'';var p={};"
        "q.split('&').forEach(function(kv){var i=kv.indexOf('=');if(i>0)p[kv.slice(0,i)]=decodeURIComponent(kv.slice(i+1));});"
        "window.miniInfo={hasApp:typeof window.app!=='undefined',keys:Object.keys(p),appTitle:p.appTitle,"
        " redirectUrl:p.redirectUrl,uuid:p.uuid,keyLength:(p.appKey||'').length};"
        "document.getElementById('state').textContent='Binding the cloud drive of '+(p.mobile||'?')+' for '+(p.appTitle||'?');"
        "if(p.redirectUrl&&/^https:/.test(p.redirectUrl))setTimeout(function(){location.href=p.redirectUrl;},1500);");
    return page(html(QStringLiteral("mini-app"), QStringLiteral("<header>Cloud drive</header><main><div class=\"row\" id=\"state\"></div></main>"), script));
}

// The AI assistant page: file links ("filename=...&Signature=...") to files of this service, and
// the close button (app.AIClose).
DevResponse aiPage()
{
    const QString body = QStringLiteral(
        "<header>AI Assistant</header><main>"
        "<div class=\"row\">Meeting summary ready. <a id=\"summary\" href=\"/files/test.mp4?size=2048&filename=Meeting%20summary.pdf&Signature=c2lnbmVk\">Meeting summary.pdf</a></div>"
        "<div class=\"row\"><a id=\"folder\" href=\"/files/test.mp4?size=1024&filename=notes%2Fdeep%2Fminutes.txt&Signature=c2ln\">minutes (folder path)</a></div>"
        "<div class=\"row\"><a id=\"nosig\" href=\"/files/test.mp4?size=512&filename=plain.txt&Expires=1\">plain.txt (no signature)</a></div>"
        "<div class=\"row\"><a id=\"noname\" href=\"/files/test.mp4?filename=&Signature=c2ln\">nameless link</a></div>"
        "<div class=\"row\"><a id=\"other\" href=\"/ai/other\">another assistant page</a></div>"
        "<div class=\"row\"><input type=\"file\" id=\"upload\"> <button id=\"close\">Close</button></div></main>");
    const QString script = QStringLiteral(
        "window.pageInfo={hasApp:typeof window.app==='object',names:window.app?Object.keys(app):[]};"
        "document.getElementById('close').onclick=function(){app.AIClose('');};");
    return page(html(QStringLiteral("AI Assistant"), body, script));
}

}  // namespace

void registerPageRoutes(Router &router, ServiceState &state)
{
    for (const char *n : {"control", "voiceControl", "create_live"}) {
        const QString name = QString::fromLatin1(n);
        router.get(QStringLiteral("/h5/win/") + name, [name, &state](const DevRequest &) {
            return controlPage(name, state.with([](ServiceData &d) { return d.meeting.subtitleMeeting; }));
        });
    }
    router.get(QStringLiteral("/h5/win/merrow"), [](const DevRequest &) { return merrowPage(); });
    router.get(QStringLiteral("/miniapp/middle/index.html"), [](const DevRequest &) { return miniAppPage(); });
    router.get(QStringLiteral("/ai/"), [](const DevRequest &) { return aiPage(); });
    router.get(QStringLiteral("/ai/other"), [](const DevRequest &) { return plainPage(QStringLiteral("ai-other")); });
    for (const char *n : kPageNames) {
        const QString name = QString::fromLatin1(n);
        router.get(QStringLiteral("/h5/win/") + name, [name](const DevRequest &) { return servicePage(name); });
    }
    router.get(QStringLiteral("/h5/win/probe"), [](const DevRequest &) { return probePage(); });
    router.get(QStringLiteral("/h5/win/v293/"), [](const DevRequest &) { return servicePage(QStringLiteral("schedule")); });
    router.get(QStringLiteral("/h5/notes/question.html"), [](const DevRequest &) { return plainPage(QStringLiteral("question")); });
    // The About box's two links.
    router.get(QStringLiteral("/h5/agreement/privacy.html"), [](const DevRequest &) { return plainPage(QStringLiteral("privacy")); });
    router.get(QStringLiteral("/h5/agreement/terms.html"), [](const DevRequest &) { return plainPage(QStringLiteral("terms")); });
    router.get(QStringLiteral("/h5/win/child"), [](const DevRequest &) { return plainPage(QStringLiteral("child")); });
    router.get(QStringLiteral("/foreign/page.html"), [](const DevRequest &) { return plainPage(QStringLiteral("foreign")); });

    const QString foreign = QStringLiteral("https://localhost:%1/foreign/page.html").arg(state.context().port);
    router.get(QStringLiteral("/h5/redirect"), [foreign](const DevRequest &) { return DevResponse::redirect(foreign); });
    router.get(QStringLiteral("/h5/win/framing"), [foreign](const DevRequest &) {
        const QString body = QStringLiteral("<header>framing</header>"
                                            "<iframe id=\"own\" src=\"/h5/win/child\"></iframe>"
                                            "<iframe id=\"foreign\" src=\"%1\"></iframe>")
                                 .arg(foreign);
        return page(html(QStringLiteral("framing"), body, commonScript()));
    });

    router.post(QStringLiteral("/__control/probe"), [&state](const DevRequest &r) {
        const QJsonObject results = QJsonDocument::fromJson(r.field(QStringLiteral("results")).toUtf8()).object();
        const QString name = r.field(QStringLiteral("page"), QStringLiteral("probe")).left(64);
        state.with([&](ServiceData &d) { d.pages.probe.insert(name, results); return 0; });
        return DevResponse::json({{QStringLiteral("ok"), true}});
    });
    router.get(QStringLiteral("/__control/probe"), [&state](const DevRequest &) {
        return DevResponse::json(state.with([](ServiceData &d) { return d.pages.probe; }));
    });

    for (const char *n : {"sheet", "report"}) {
        const QString path = QStringLiteral("/h5/export/") + QLatin1String(n);
        router.get(path, [&state, path](const DevRequest &r) {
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
            return DevResponse::text("a\tb\n1\t2\n", 200, "application/vnd.ms-excel");
        });
    }
    router.get(QStringLiteral("/__control/exports"), [&state](const DevRequest &) {
        return DevResponse::json({{QStringLiteral("exports"), state.with([](ServiceData &d) { return d.pages.exports; })}});
    });
    router.post(QStringLiteral("/__control/ipReport"), [&state](const DevRequest &r) {
        const int code = r.field(QStringLiteral("code")).toInt();
        state.with([code](ServiceData &d) { d.meeting.ipReportCode = code; return 0; });
        return DevResponse::json({{QStringLiteral("ok"), true}, {QStringLiteral("code"), code}});
    });
    // Under the live-stream base ("API_LIVE_URL" + path) and, for completeness, the API base.
    auto liveUrl = [&state](const DevRequest &) {
        return DevResponse::success(QJsonObject{{QStringLiteral("Url"), state.context().origin() + QStringLiteral("/h5/win/create_live")}});
    };
    router.post(QStringLiteral("/live/auth/getToLiveUrl"), liveUrl);
    router.api(QStringLiteral("auth/getToLiveUrl"), liveUrl);
}
