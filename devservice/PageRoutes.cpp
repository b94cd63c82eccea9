// The service's web pages, as small pages that use `app` the way the real ones do:
//   GET  /h5/win/<name>         one page per page name ("meeting", "contact", "schedule", "file",
//                               "control", "voiceControl", "create_live", "feedback", "merrow",
//                               "order.html"); each defines the page functions native code calls
//                               and records every call in window.nativeCalls; window.pageInfo
//                               says what the page saw of `app`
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

#include "Router.h"
#include "Routes.h"
#include "ServiceState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace {

const char *const kPageNames[] = {"meeting", "contact", "schedule", "file", "control", "voiceControl",
                                  "create_live", "feedback", "merrow", "order.html"};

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
    const QString script = commonScript()
                           + QStringLiteral("document.getElementById('state').textContent="
                                            "pageInfo.hasApp?'signed in ('+pageInfo.lang+')':'no app';");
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

}  // namespace

void registerPageRoutes(Router &router, ServiceState &state)
{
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
