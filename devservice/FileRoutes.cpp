// Cloud-recording files and the file page that downloads them:
//   GET  /files/<name>          a recording's bytes (deterministic, "size" bytes, default 1 MiB, at
//                               most 64 MiB). "name" in the query (kind) decides the suggested
//                               file name: plain (default) Content-Disposition filename="<name>";
//                               dirs "../../<name>"; none: no header; collide: always
//                               "recording.mp4"; control: a name with control characters in it.
//                               "speed": fast (default), slow (64 KiB every 200 ms), stall (half,
//                               then silence), cut (half, then the connection closes).
//                               Fault kinds of /__control/fault apply (path "files/<name>").
//   GET  /h5/win/file           the file page: the demo recordings, "Download", "Download all",
//                               "Cancel all", "Show"; events and progress go to
//                               window.fileEvents and window.fileProgress
//   GET  /__control/files       {"recordings": [file objects as the page sends them],
//                               "requests": {name: count}}

#include "Faults.h"
#include "PageKit.h"
#include "Router.h"
#include "Routes.h"
#include "ServiceState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

namespace {

// One demo recording as the file page lists it; all fields are string literals, and `query` is
// added to the download address to choose the kind and speed of its answer.
struct Recording
{
    const char *id;
    const char *name;
    const char *meeting;
    const char *query;  // kind and speed
    qint64 size;
};

// The recordings the page lists and serves under /files/<name>; registerFileRoutes gives each its
// own route, so an entry added here is also downloadable.
const Recording kRecordings[] = {
    {"rec-1001", "Weekly sync.mp4", "123456789", "", 3 * 1024 * 1024},
    {"rec-1002", "Design review.mp4", "987654321", "speed=slow", 2 * 1024 * 1024},
    {"rec-1003", "All hands.mp4", "555000111", "speed=slow", 2 * 1024 * 1024},
    {"rec-1004", "Customer call.mp4", "444333222", "kind=dirs&speed=slow", 2 * 1024 * 1024},
    {"rec-1005", "Retro.mp4", "777888999", "kind=none", 512 * 1024},
};

// Builds the file objects the page receives: Path is the origin, "/files/" and the percent-encoded
// name, e.g. "Weekly sync.mp4" gives "/files/Weekly%20sync.mp4", with the recording's query
// appended.
QJsonArray recordings(const QString &origin)
{
    QJsonArray a;
    for (const Recording &r : kRecordings) {
        QString path = origin + QStringLiteral("/files/") + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(r.name)));
        // Only a non-empty query gets the '?', so a recording with no query has a bare file
        // address.
        if (*r.query)
            path += QLatin1Char('?') + QLatin1String(r.query);
        a.append(QJsonObject{{QStringLiteral("FileId"), QLatin1String(r.id)},
                             {QStringLiteral("FileName"), QString::fromUtf8(r.name)},
                             {QStringLiteral("FileSize"), double(r.size)},
                             {QStringLiteral("FileType"), QStringLiteral("mp4")},
                             {QStringLiteral("MeetingId"), QLatin1String(r.meeting)},
                             {QStringLiteral("Path"), path},
                             {QStringLiteral("RecordStartTime"), QStringLiteral("2026-12-14 10:00:00")},
                             {QStringLiteral("RecordEndTime"), QStringLiteral("2026-12-14 10:45:00")},
                             {QStringLiteral("Status"), 0},
                             {QStringLiteral("DownloadUrl"), 0}});
    }
    return a;
}

// Deterministic body: the name and a newline repeated, then cut to exactly `size` bytes; e.g. name
// "a" and size 5 give seed "a\n", grow to 6 bytes and truncate to "a\na\na". Size 0 gives an empty
// body.
QByteArray fileBytes(const QString &name, qint64 size)
{
    QByteArray b;
    b.reserve(int(size));
    const QByteArray seed = name.toUtf8() + '\n';
    while (b.size() < size)
        b += seed;
    b.truncate(int(size));
    return b;
}

DevResponse fileResponse(const DevRequest &r, const QString &name)
{
    // Size comes from the "size" field (default 1048576, 1 MiB) and is clamped to 0..64 MiB; a
    // negative value becomes 0, and text that is not a number reads as 0, so both give an empty
    // body.
    const qint64 size = qBound<qint64>(0, r.field(QStringLiteral("size"), QStringLiteral("1048576")).toLongLong(), 64LL << 20);
    DevResponse res = DevResponse::text(fileBytes(name, size), 200, "video/mp4");
    const QString kind = r.field(QStringLiteral("kind"), QStringLiteral("plain"));
    // Stays empty for kind "none" and for any kind not named below, and then no
    // Content-Disposition header is added.
    QByteArray suggested;
    if (kind == QLatin1String("plain"))
        suggested = name.toUtf8();
    else if (kind == QLatin1String("dirs"))
        suggested = "../../" + name.toUtf8();
    else if (kind == QLatin1String("collide"))
        suggested = "recording.mp4";
    else if (kind == QLatin1String("control"))
        suggested = "bad\x01name\x7f.mp4";
    if (!suggested.isEmpty()) {
        // Double quotes in a name become single quotes so they cannot end the quoted filename
        // parameter early.
        suggested.replace('"', "'");
        res.headers.append({"Content-Disposition", "attachment; filename=\"" + suggested + "\""});
    }
    // Any speed other than slow, stall or cut behaves as fast: the whole body with no chunk
    // settings.
    const QString speed = r.field(QStringLiteral("speed"), QStringLiteral("fast"));
    if (speed == QLatin1String("slow")) {
        res.chunkBytes = 64 * 1024;
        res.chunkDelayMs = 200;
    } else if (speed == QLatin1String("stall") || speed == QLatin1String("cut")) {
        res.chunkBytes = 64 * 1024;
        res.cutAfterBytes = size / 2;
        res.stallAfterCut = speed == QLatin1String("stall");
    }
    return res;
}

// The page script: `files` is inlined as a script literal and native calls go through `window.app`
// when it exists. A status from app.getFileStatus indexes `names` (0 queued to 4 interrupted) to
// label the s-<FileId> span; RefreshDownloadFileStatus writes the percentage into p-<FileId>, and
// handCallBack records each event in fileEvents and refreshes every row.
QString filePageScript(const QJsonArray &files)
{
    return QStringLiteral(
               "window.fileEvents=[];window.fileProgress={};window.nativeCalls=[];var files=%1;"
               "window.pageInfo={hasApp:typeof window.app==='object'};"
               "function handCallBack(t){nativeCalls.push('handCallBack('+t+')');fileEvents.push(JSON.parse(t));refresh();}"
               "function RefreshDownloadFileStatus(t){var p=JSON.parse(t);fileProgress[p.FileId]=p;"
               " var e=document.getElementById('p-'+p.FileId);if(e)e.textContent=p.downloadValue+'%';}"
               "function statusOf(id){if(!window.app)return '';var s=app.getFileStatus(\"'\"+id+\"'\");"
               " return s?JSON.parse(s)[0]:null;}"
               "var names=['queued','downloading','downloaded','missing','interrupted'];"
               "function refresh(){files.forEach(function(f){var r=statusOf(f.FileId);"
               " var e=document.getElementById('s-'+f.FileId);if(e)e.textContent=r?tr(names[r.Status]):'';});}"
               "function download(list){app.DownloadCloudFiles(JSON.stringify(list));}"
               "function show(id){var r=statusOf(id);if(r)app.OpenDownloadFile(r.LocalPath,id);}"
               "function mib(n){return (n/1048576).toFixed(1)+' MB';}"
               "var m=document.getElementById('list');"
               "files.forEach(function(f){var d=el('div','row');"
               " var info=el('div');info.appendChild(el('div','title',f.FileName));"
               " info.appendChild(el('div','muted',f.RecordStartTime+' · '+mib(f.FileSize)+' · '+f.MeetingId));d.appendChild(info);"
               " var s=el('span','muted');s.id='s-'+f.FileId;var p=el('span','status');p.id='p-'+f.FileId;"
               " var dl=el('button','',tr('download'));dl.id='d-'+f.FileId;var sh=el('button','plain',tr('show'));sh.id='o-'+f.FileId;"
               " [s,p].forEach(function(x){d.appendChild(x);d.appendChild(document.createTextNode(' '));});"
               " d.appendChild(dl);d.appendChild(document.createTextNode(' '));d.appendChild(sh);m.appendChild(d);"
               " dl.onclick=function(){download([f]);};sh.onclick=function(){show(f.FileId);};});"
               "document.getElementById('all').onclick=function(){download(files);};"
               "document.getElementById('cancel').onclick=function(){app.CancleDownloadFile('');};"
               "refresh();")
        .arg(PageKit::scriptLiteral(files));
}

// Each row gives an id and its English and Chinese text; the ids match the markup's data-tr
// attributes and the script's tr() calls, and both tables go to PageKit::page with the requested
// language.
QByteArray filePage(const QString &origin, const QString &lang)
{
    QJsonObject en, zh;
    const char *const rows[][3] = {{"title", "Cloud recordings", "云录制"},
                                   {"all", "Download all", "全部下载"},
                                   {"cancel", "Cancel all", "全部取消"},
                                   {"download", "Download", "下载"},
                                   {"show", "Show", "显示"},
                                   {"queued", "queued", "等待中"},
                                   {"downloading", "downloading", "下载中"},
                                   {"downloaded", "downloaded", "已下载"},
                                   {"missing", "file missing", "文件丢失"},
                                   {"interrupted", "interrupted", "已中断"}};
    for (const auto &r : rows) {
        en.insert(QLatin1String(r[0]), QString::fromUtf8(r[1]));
        zh.insert(QLatin1String(r[0]), QString::fromUtf8(r[2]));
    }
    return PageKit::page(lang, QJsonObject{{QStringLiteral("en"), en}, {QStringLiteral("zh"), zh}},
                         QStringLiteral("<main><div class=\"row\"><button id=\"all\" data-tr=\"all\"></button> "
                                        "<button class=\"plain\" id=\"cancel\" data-tr=\"cancel\"></button></div><div id=\"list\"></div></main>"),
                         filePageScript(recordings(origin)));
}

}  // namespace

// Registers one route per recording plus two extra names; each download counts its request in
// files.requests before withFault runs, so a request answered by an injected fault is counted too.
void registerFileRoutes(Router &router, ServiceState &state)
{
    for (const Recording &rec : kRecordings) {
        const QString name = QString::fromUtf8(rec.name);
        const QString path = QStringLiteral("/files/") + name;
        // `name` is captured by value because the loop variable ends with each iteration while the
        // handler runs later; `state` is captured by reference and must outlive the router.
        router.get(path, [&state, name](const DevRequest &r) {
            state.with([&](ServiceData &d) {
                // For a name not yet seen, value() is undefined and toInt() gives 0, so the first
                // request stores 1.
                d.files.requests.insert(name, d.files.requests.value(name).toInt() + 1);
                return 0;
            });
            return withFault(state, r, [&] { return fileResponse(r, name); });
        });
    }
    // Test files of any kind: /files/test.mp4 (and /files/recording.mp4 for collisions).
    for (const char *extra : {"test.mp4", "recording.mp4"}) {
        // These names are not in kRecordings, so the page never lists them, but /__control/files
        // still counts their requests.
        const QString name = QLatin1String(extra);
        router.get(QStringLiteral("/files/") + name, [&state, name](const DevRequest &r) {
            state.with([&](ServiceData &d) {
                d.files.requests.insert(name, d.files.requests.value(name).toInt() + 1);
                return 0;
            });
            return withFault(state, r, [&] { return fileResponse(r, name); });
        });
    }
    router.get(QStringLiteral("/h5/win/file"), [&state](const DevRequest &r) {
        // The page and its file links are rebuilt on every request from the context's origin and
        // the request's language.
        return withFault(state, r, [&] { return PageKit::response(filePage(state.context().origin(), PageKit::requestLanguage(r))); });
    });
    // Not wrapped in withFault, so reading the file state is never replaced or delayed by an
    // injected fault.
    router.get(QStringLiteral("/__control/files"), [&state](const DevRequest &) {
        return DevResponse::json({{QStringLiteral("recordings"), recordings(state.context().origin())},
                                  {QStringLiteral("requests"), state.with([](ServiceData &d) { return d.files.requests; })}});
    });
}
