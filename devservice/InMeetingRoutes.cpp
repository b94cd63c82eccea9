// What the client asks of the service inside a meeting: whether the own audio may stay on, and
// the live stream's addresses (under the live address, API_LIVE_URL); with fault injection
// (/__control/fault) like every other endpoint.
//
//   POST /api/message/canUnMuteAudio  Id=<MeetingId>  -> Data: true|false (default true)
//   POST /live/live/getUrls           Id=<MeetingId> Type=1
//        -> Data {"LiveStatus", "PushUrl", "StreamKey", "ViewUrl", "LiveStartTime"};
//           1004 for a meeting without a live stream
//   POST /__control/live              MeetingId= [LiveStatus=1] [PushUrl=] [StreamKey=] [ViewUrl=]
//                                     [LiveStartTime="yyyy-MM-dd HH:mm:ss" UTC, default now]
//   POST /__control/canUnMuteAudio    MeetingId= allowed=true|false
//   GET  /__control/inMeeting         {"lives":{id:{...}}, "canUnMuteAudio":{id:bool}, "liveRequests":n}

#include "Faults.h"
#include "Router.h"
#include "Routes.h"
#include "ServiceState.h"

#include <QDateTime>
#include <QJsonObject>

#include <optional>

namespace {

// The live object that getUrls and the control routes answer with; PushUrl is left out when empty,
// while the other three fields are always present, empty or not.
QJsonObject liveJson(const BridgeData::Live &l)
{
    QJsonObject o{{QStringLiteral("LiveStatus"), l.liveStatus},
                  {QStringLiteral("StreamKey"), l.streamKey},
                  {QStringLiteral("ViewUrl"), l.viewUrl},
                  {QStringLiteral("LiveStartTime"), l.startTime}};
    if (!l.pushUrl.isEmpty())
        o.insert(QStringLiteral("PushUrl"), l.pushUrl);
    return o;
}

// Control routes answer errors as plain JSON with status 400, unlike the 1001 and 1004 envelopes
// of the client endpoints.
DevResponse bad(const QString &why) { return DevResponse::json({{QStringLiteral("error"), why}}, 400); }

}  // namespace

void registerInMeetingRoutes(Router &router, ServiceState &state)
{
    router.api(QStringLiteral("message/canUnMuteAudio"), [&state](const DevRequest &r) {
        return withFault(state, r, [&] {
            const QString id = r.field(QStringLiteral("Id"));
            if (id.isEmpty())
                return DevResponse::envelope(1001, QStringLiteral("Id is required"));
            // A meeting with no setting of its own falls back to the main session's canUnMute, so
            // /__control/canUnMuteAudio overrides the answer per meeting.
            const bool allowed = state.with([&id](ServiceData &d) { return d.bridge.canUnMuteAudio.value(id, d.mainSession.canUnMute); });
            return DevResponse::success(allowed);
        });
    });

    router.post(QStringLiteral("/live/live/getUrls"), [&state](const DevRequest &r) {
        return withFault(state, r, [&] {
            const QString id = r.field(QStringLiteral("Id"));
            if (id.isEmpty())
                return DevResponse::envelope(1001, QStringLiteral("Id is required"));
            // Any Type but the exact text "1", a missing one included, is refused with 1001.
            if (r.field(QStringLiteral("Type")) != QLatin1String("1"))
                return DevResponse::envelope(1001, QStringLiteral("Type must be 1"));
            const auto live = state.with([&id](ServiceData &d) {
                // Every request that gets past the Id and Type checks is counted, also those for
                // meetings without a stream; refused ones are not.
                d.bridge.liveRequests += 1;
                // The Live is returned by value, so the answer is built from a copy after `with`
                // returns.
                return d.bridge.lives.contains(id) ? std::optional<BridgeData::Live>(d.bridge.lives.value(id)) : std::nullopt;
            });
            if (!live)
                return DevResponse::envelope(1004, QStringLiteral("The meeting has no live stream"));
            return DevResponse::success(liveJson(*live));
        });
    });

    router.post(QStringLiteral("/__control/live"), [&state](const DevRequest &r) {
        const QString id = r.field(QStringLiteral("MeetingId"));
        // An id over 200 characters gets the same message as a missing one.
        if (id.isEmpty() || id.size() > 200)
            return bad(QStringLiteral("MeetingId is required"));
        BridgeData::Live l;
        bool ok = true;
        // LiveStatus defaults to "1"; text that is not a number clears `ok` and the request is
        // refused before anything is stored.
        l.liveStatus = r.field(QStringLiteral("LiveStatus"), QStringLiteral("1")).toLongLong(&ok);
        if (!ok)
            return bad(QStringLiteral("LiveStatus must be a number"));
        l.pushUrl = r.field(QStringLiteral("PushUrl"));
        l.streamKey = r.field(QStringLiteral("StreamKey"));
        l.viewUrl = r.field(QStringLiteral("ViewUrl"));
        l.startTime = r.field(QStringLiteral("LiveStartTime"),
                              QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        const bool stored = state.with([&](ServiceData &d) {
            // Replacing an existing meeting's stream is always allowed; a new meeting is refused
            // once kMaxMeetings entries exist, which bounds the map.
            if (!d.bridge.lives.contains(id) && d.bridge.lives.size() >= BridgeData::kMaxMeetings)
                return false;
            d.bridge.lives.insert(id, l);
            return true;
        });
        if (!stored)
            return bad(QStringLiteral("too many live streams"));
        return DevResponse::json({{QStringLiteral("ok"), true}, {QStringLiteral("live"), liveJson(l)}});
    });

    router.post(QStringLiteral("/__control/canUnMuteAudio"), [&state](const DevRequest &r) {
        const QString id = r.field(QStringLiteral("MeetingId"));
        if (id.isEmpty() || id.size() > 200)
            return bad(QStringLiteral("MeetingId is required"));
        const bool allowed = r.flag(QStringLiteral("allowed"));
        const bool stored = state.with([&](ServiceData &d) {
            // The same cap as for live streams, counted separately for this map.
            if (!d.bridge.canUnMuteAudio.contains(id) && d.bridge.canUnMuteAudio.size() >= BridgeData::kMaxMeetings)
                return false;
            d.bridge.canUnMuteAudio.insert(id, allowed);
            return true;
        });
        if (!stored)
            return bad(QStringLiteral("too many meetings"));
        return DevResponse::json({{QStringLiteral("ok"), true}});
    });

    router.get(QStringLiteral("/__control/inMeeting"), [&state](const DevRequest &) {
        // Both maps and the request counter are read inside one `with` call, so the three parts of
        // the answer come from the same state.
        return DevResponse::json(state.with([](ServiceData &d) {
            QJsonObject lives, unmute;
            for (auto it = d.bridge.lives.begin(); it != d.bridge.lives.end(); ++it)
                lives.insert(it.key(), liveJson(it.value()));
            for (auto it = d.bridge.canUnMuteAudio.begin(); it != d.bridge.canUnMuteAudio.end(); ++it)
                unmute.insert(it.key(), it.value());
            return QJsonObject{{QStringLiteral("lives"), lives},
                               {QStringLiteral("canUnMuteAudio"), unmute},
                               {QStringLiteral("liveRequests"), d.bridge.liveRequests}};
        }));
    });
}
