/*
 * Turns a join-meeting reply into the status, clean-up flag and notice the main view acts on.
 * envelopeCode delegates to RequestModel::codeOf. read stops at once without a code, leaving
 * readable false and every field at its default. Otherwise it records the code and text Message,
 * then switches on the code to fill info.Status, cleanUp and notice.
 */
#include "main/TRVJoinReply.h"

#include "core/RequestModel.h"
#include "core/TRVJsonMapper.h"

#include <QJsonObject>
#include <QVariantMap>

#include <cmath>
#include <limits>

std::optional<qint64> TRVJoinReply::envelopeCode(const QVariant &reply) { return RequestModel::codeOf(reply); }

TRVJoinReply TRVJoinReply::read(const QVariant &reply, const QString &userId)
{
    TRVJoinReply r;
    const std::optional<qint64> code = envelopeCode(reply);
    if (!code)
        return r;
    r.readable = true;
    r.code = *code;
    const QVariantMap map = reply.toMap();
    const QVariant message = map.value(QStringLiteral("Message"));
    // A Message that is not a string, such as a number, becomes an empty string rather than being
    // converted.
    r.message = message.type() == QVariant::String ? message.toString() : QString();
    // Used only for codes 0 and 6017. A Data value that is not a map, or that does not map to the
    // model, gives a default TRVMeetingInfo.
    auto fromData = [&map] {
        const QVariant data = map.value(QStringLiteral("Data"));
        if (data.type() != QVariant::Map)
            return TRVMeetingInfo();
        return TRVJsonMapper::modelWithJSON<TRVMeetingInfo>(QJsonObject::fromVariantMap(data.toMap())).value_or(TRVMeetingInfo());
    };
    switch (r.code) {
    case 0:
        r.info = fromData();
        r.cleanUp = true;
        break;
    case 501:
    case 6024:
        r.info.Status = 6;
        break;
    case 6004:
        r.info.msg = r.message;
        r.info.Status = 7;
        break;
    case 6013:
        r.info.Status = 3;
        r.cleanUp = true;
        break;
    case 6017:
        r.info = fromData();
        r.info.Status = 0;
        // An empty userId never matches, so a signed-out caller is never the booking owner, even
        // when OwnerId is empty as well.
        r.info.isBookingOwner = !userId.isEmpty() && r.info.OwnerId == userId;
        break;
    case 6023:
        r.info.Status = 5;
        r.cleanUp = true;
        break;
    case 6051:
        r.info.Status = -1;
        r.notice = GroupOnly;
        break;
    case 6052:
    case 6053:
        r.info.Status = -1;
        r.notice = PasswordError;
        break;
    // Any unlisted code, negative ones included, shows a toast of the message and cleans up.
    default:
        r.info.msg = r.message;
        r.info.Status = -1;
        r.cleanUp = true;
        r.notice = Toast;
        break;
    }
    return r;
}
