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
#include "Router.h"
#include "Routes.h"
#include "ServiceState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

namespace {

struct Recording
{
    const char *id;
    const char *name;
    const char *meeting;
    const char *query;  // kind and speed
    qint64 size;
};

const Recording kRecordings[] = {
    {"rec-1001", "Weekly sync.mp4", "123456789", "", 3 * 1024 * 1024},
    {"rec-1002", "Design review.mp4", "987654321", "speed=slow", 2 * 1024 * 1024},
    {"rec-1003", "All hands.mp4", "555000111", "speed=slow", 2 * 1024 * 1024},
    {"rec-1004", "Customer call.mp4", "444333222", "kind=dirs&speed=slow", 2 * 1024 * 1024},
    {"rec-1005", "Retro.mp4", "777888999", "kind=none", 512 * 1024},
};

QJsonArray recordings(const QString &origin)
{
    QJsonArray a;
    for (const Recording &r : kRecordings) {
        QString path = origin + QStringLiteral("/files/") + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(r.name)));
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
    const qint64 size = qBound<qint64>(0, r.field(QStringLiteral("size"), QStringLiteral("1048576")).toLongLong(), 64LL << 20);
    DevResponse res = DevResponse::text(fileBytes(name, size), 200, "video/mp4");
    const QString kind = r.field(QStringLiteral("kind"), QStringLiteral("plain"));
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
        suggested.replace('"', "'");
        res.headers.append({"Content-Disposition", "attachment; filename=\"" + suggested + "\""});
    }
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
               "var names=['queued','downloading','downloaded','file missing','interrupted'];"
               "function refresh(){files.forEach(function(f){var r=statusOf(f.FileId);"
               " var e=document.getElementById('s-'+f.FileId);if(e)e.textContent=r?names[r.Status]:'';});}"
               "function download(list){app.DownloadCloudFiles(JSON.stringify(list));}"
               "function show(id){var r=statusOf(id);if(r)app.OpenDownloadFile(r.LocalPath,id);}"
               "var m=document.getElementById('list');"
               "files.forEach(function(f){var d=document.createElement('div');d.className='row';"
               " d.innerHTML='<b></b> <span class=\"muted\" id=\"s-'+f.FileId+'\"></span> <span id=\"p-'+f.FileId+'\"></span>'"
               "  +' <button id=\"d-'+f.FileId+'\">Download</button> <button id=\"o-'+f.FileId+'\">Show</button>';"
               " d.firstChild.textContent=f.FileName;m.appendChild(d);"
               " document.getElementById('d-'+f.FileId).onclick=function(){download([f]);};"
               " document.getElementById('o-'+f.FileId).onclick=function(){show(f.FileId);};});"
               "document.getElementById('all').onclick=function(){download(files);};"
               "document.getElementById('cancel').onclick=function(){app.CancleDownloadFile('');};"
               "refresh();")
        .arg(QString::fromUtf8(QJsonDocument(files).toJson(QJsonDocument::Compact)));
}

}  // namespace

void registerFileRoutes(Router &router, ServiceState &state)
{
    for (const Recording &rec : kRecordings) {
        const QString name = QString::fromUtf8(rec.name);
        const QString path = QStringLiteral("/files/") + name;
        router.get(path, [&state, name](const DevRequest &r) {
            state.with([&](ServiceData &d) {
                d.files.requests.insert(name, d.files.requests.value(name).toInt() + 1);
                return 0;
            });
            return withFault(state, r, [&] { return fileResponse(r, name); });
        });
    }
    // Test files of any kind: /files/test.mp4 (and /files/recording.mp4 for collisions).
    for (const char *extra : {"test.mp4", "recording.mp4"}) {
        const QString name = QLatin1String(extra);
        router.get(QStringLiteral("/files/") + name, [&state, name](const DevRequest &r) {
            state.with([&](ServiceData &d) {
                d.files.requests.insert(name, d.files.requests.value(name).toInt() + 1);
                return 0;
            });
            return withFault(state, r, [&] { return fileResponse(r, name); });
        });
    }
    router.get(QStringLiteral("/h5/win/file"), [&state](const DevRequest &) {
        const QString origin = state.context().origin();
        const QByteArray body = QStringLiteral(
                                    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>file</title>"
                                    "<style>body{font-family:sans-serif;margin:0;background:#f5f7fa;color:#222}"
                                    "header{background:#2f6bff;color:#fff;padding:14px 20px;font-size:18px}"
                                    "main{padding:16px 20px}.row{background:#fff;border-radius:6px;padding:12px;"
                                    "margin:0 0 10px;box-shadow:0 1px 2px rgba(0,0,0,.08)}.muted{color:#888;font-size:12px}"
                                    "</style></head><body><header>Cloud recordings</header><main>"
                                    "<div class=\"row\"><button id=\"all\">Download all</button> "
                                    "<button id=\"cancel\">Cancel all</button></div><div id=\"list\"></div></main>"
                                    "<script>%1</script></body></html>")
                                    .arg(filePageScript(recordings(origin)))
                                    .toUtf8();
        return DevResponse::text(body, 200, "text/html; charset=utf-8");
    });
    router.get(QStringLiteral("/__control/files"), [&state](const DevRequest &) {
        return DevResponse::json({{QStringLiteral("recordings"), recordings(state.context().origin())},
                                  {QStringLiteral("requests"), state.with([](ServiceData &d) { return d.files.requests; })}});
    });
}
