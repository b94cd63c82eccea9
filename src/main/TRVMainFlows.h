#pragma once
// What the main view's meeting flows share (TRVMainJoin, TRVMainWindows, TRVMainAccount,
// TRVMainStatus, TRVMainReports, TRVMainSubtitles): their one HTTP transport and the reading of a
// reply's envelope. Not a public interface: only those files include it. Main thread only.

#include "main/TRVMainViewController.h"

#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace TRVMainFlows {

/// POST `path` with `body` through the installed poster (default TRVUtil::postInfo). `ok` gets the
/// parsed reply, `fail` a transport failure; each runs at most once, on the main thread, and only
/// while `guard` lives.
void post(QObject *guard, const QString &path, const QVariantMap &body, TRVMainViewController::PostSuccess ok,
          TRVMainViewController::PostFailure fail = {});
/// The attendee-join request of the "in meeting" report ("message/mediaAttendeeJoin" of the
/// meeting service); `done` runs once, after its reply or failure.
void attendeeJoin(const QVariantMap &body, std::function<void()> done);
/// The subtitle-group request of a meeting entered (reply ignored).
void subtitleGroup(const QString &meetingId);

/// The reply's "Code" when the reply is an object whose "Code" is a whole number (a number or a
/// text of digits); nothing otherwise. A reply without such a code is not an answer of the
/// service: the flows treat it as they treat a transport failure.
std::optional<qint64> replyCode(const QVariant &reply);
QString replyMessage(const QVariant &reply);
QVariantMap replyData(const QVariant &reply);

/// The signed-in user's token ("" when none).
QString token();

}  // namespace TRVMainFlows
