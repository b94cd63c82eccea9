// Messaging page messages through the intake's decision (TRVIMIntake::decide): parsing, the
// record mapping, the Action's strict reading, "Devices" and the route. Input: the message text; the first byte chooses the
// meeting state and the two subtitle switches.

#include "FuzzSupport.h"

#include "core/TRVJsonMapper.h"
#include "messaging/TRVIMIntake.h"

#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::ensureApp();
    if (size == 0)
        return 0;
    const bool inMeeting = data[0] & 1, openSubtitle = data[0] & 2, openSummary = data[0] & 4;
    const QString text = QString::fromUtf8(FuzzSupport::bytes(data + 1, size - 1));
    const TRVIMIntake::Decision d = TRVIMIntake::decide(text, inMeeting, openSubtitle, openSummary);

    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    const QJsonObject o = doc.object();
    const bool tooLong = text.toUtf8().size() > TRVIMIntake::kMaxMessageBytes;
    if (tooLong || !doc.isObject())
        FuzzSupport::check(d.route == TRVIMIntake::Route::Drop, "only a JSON object of at most 64 KiB goes on");
    switch (d.route) {
    case TRVIMIntake::Route::Line:
        FuzzSupport::check(inMeeting && o.contains(QStringLiteral("IsSubtitleInfo")), "a line only in a meeting");
        FuzzSupport::check(d.toSubtitles == openSubtitle && d.toSummary == openSummary, "a line follows the switches");
        FuzzSupport::check(!d.message, "a line is never a command");
        break;
    case TRVIMIntake::Route::Command: {
        FuzzSupport::check(o.contains(QStringLiteral("Action")), "a command has an Action");
        FuzzSupport::check(!(inMeeting && o.contains(QStringLiteral("IsSubtitleInfo"))), "a line in a meeting is never a command");
        FuzzSupport::check(bool(d.message), "a command carries its record");
        const quint64 a = d.message->Action;
        // Only a whole-number Action from 0 to 2^53 makes a command, and it is that number (an
        // unreadable one is never taken as the invitation 0).
        const std::optional<qint64> read = TRVJsonMapper::wholeNumber(o.value(QStringLiteral("Action")).toVariant());
        FuzzSupport::check(read && *read >= 0 && quint64(*read) == a, "a command's Action is the whole number it was sent as");
        FuzzSupport::check(a <= quint64(TRVJsonMapper::kMaxWholeNumber), "an Action past 2^53 is no command");
        FuzzSupport::check(d.checkIn == (a == 34 || a == 35 || a == 36), "check-in broadcast for 34-36 only");
        const TRVIMIntake::Next expected = a == 45 ? TRVIMIntake::Next::Authentication
                                           : (a == 0 || a == 1 || a == 5) ? TRVIMIntake::Next::Acknowledge
                                                                          : TRVIMIntake::Next::Handle;
        FuzzSupport::check(d.next == expected, "the route follows the Action");
        for (const H323DeviceInfo &device : d.message->deviceInfoArray)
            FuzzSupport::check(device.type == H323DeviceType_SIP && device.encryptType == H323EncryptType_None,
                               "devices are SIP without encryption");
        const QJsonValue devices = o.value(QStringLiteral("Devices"));
        if (!devices.isArray())
            FuzzSupport::check(d.message->deviceInfoArray.isEmpty(), "no devices without a Devices list");
        else
            FuzzSupport::check(d.message->deviceInfoArray.size() <= devices.toArray().size(), "at most one entry per device");
        // The record writes and reads back to the same record. A JSON number carries an integer
        // exactly up to 2^53 (what every JSON peer can read); a larger Action comes back rounded.
        const auto again = TRVMessageMeeting::fromJSON(d.message->toJSONObject());
        FuzzSupport::check(again && again->msgID == d.message->msgID, "the record round-trips");
        constexpr quint64 kExactInJson = quint64(1) << 53;
        if (a <= kExactInJson)
            FuzzSupport::check(again->Action == a, "an Action within 2^53 round-trips exactly");
        break;
    }
    case TRVIMIntake::Route::Drop:
        FuzzSupport::check(!d.message, "a drop carries nothing");
        break;
    }
    return 0;
}
