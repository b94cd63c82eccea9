// The "meeting/joinMeeting" reply into the join status the main view acts on (TRVJoinReply::read).
// Input: the reply JSON; the first byte chooses the signed-in user id.

#include "FuzzSupport.h"

#include "main/TRVJoinReply.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

// Checks how a "meeting/joinMeeting" reply is read. The bytes after the first are parsed as JSON
// and passed to TRVJoinReply::read and TRVJoinReply::envelopeCode. Bit 0 of the first byte picks a
// signed-in user id or an empty one. The Code must match FuzzSupport::expectedCode, and a reply is
// readable exactly when that Code exists. Each known Code then fixes the status, the clean-up and
// the notice.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::ensureApp();
    if (size == 0)
        return 0;
    // With an empty id, no OwnerId can equal it, so under 6017 a booking owner must never be set.
    const QString userId = (data[0] & 1) ? QStringLiteral("100001") : QString();
    const QVariant reply = QJsonDocument::fromJson(FuzzSupport::bytes(data + 1, size - 1)).toVariant();
    const TRVJoinReply r = TRVJoinReply::read(reply, userId);
    const std::optional<qint64> code = TRVJoinReply::envelopeCode(reply);
    // The input is parsed a second time because expectedCode takes a QJsonValue. Anything that is
    // not an object (an array, broken JSON, no bytes) expects no Code.
    const QJsonDocument doc = QJsonDocument::fromJson(FuzzSupport::bytes(data + 1, size - 1));
    const std::optional<qint64> expected =
        doc.isObject() ? FuzzSupport::expectedCode(doc.object().value(QStringLiteral("Code"))) : std::nullopt;
    FuzzSupport::check(code == expected, "the Code as every reply's is read");

    FuzzSupport::check(r.readable == bool(code), "readable exactly with a whole-number Code");
    if (!r.readable) {
        FuzzSupport::check(!r.cleanUp && r.notice == TRVJoinReply::None && r.info.Status == 0, "an unreadable reply does nothing");
        return 0;
    }
    FuzzSupport::check(r.code == *code, "the code as given");
    const qint64 s = r.info.Status;
    // A Code sent as the text "6013" reads as 6013 and takes the same case as the number.
    switch (r.code) {
    case 501:
    case 6024:
        FuzzSupport::check(s == 6 && !r.cleanUp, "wrong password");
        break;
    case 6004:
        FuzzSupport::check(s == 7 && r.info.msg == r.message, "refused with its message");
        break;
    case 6013:
        FuzzSupport::check(s == 3 && r.cleanUp, "ended");
        break;
    case 6017:
        FuzzSupport::check(s == 0, "booked");
        FuzzSupport::check(!r.info.isBookingOwner || (!userId.isEmpty() && r.info.OwnerId == userId), "owner only by id");
        break;
    case 6023:
        FuzzSupport::check(s == 5 && r.cleanUp, "password needed");
        break;
    case 6051:
    case 6052:
    case 6053:
        FuzzSupport::check(s == -1 && !r.cleanUp && r.notice != TRVJoinReply::Toast, "a notice, no clean-up");
        break;
    case 0:
        FuzzSupport::check(r.cleanUp && r.notice == TRVJoinReply::None, "joinable");
        break;
    default:
        // Every Code not listed above, such as 1 or -5, ends here.
        FuzzSupport::check(s == -1 && r.cleanUp && r.notice == TRVJoinReply::Toast, "any other code toasts");
        break;
    }
    if (r.code != 6017)
        FuzzSupport::check(!r.info.isBookingOwner, "only a booking has an owner");
    return 0;
}
