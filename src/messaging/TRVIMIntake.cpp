/*
 * Sorts one incoming text into a drop, a subtitle line or a command, and maps a JSON object to a
 * meeting record with its device list. decide tests in order: the size, the JSON shape, the
 * in-meeting line case, the Action, and only then the record mapping. Each failure stops there
 * with a reason in why and no message.
 */
#include "messaging/TRVIMIntake.h"

#include "core/TRVJsonMapper.h"

#include <QJsonArray>
#include <QJsonDocument>

std::optional<TRVMessageMeeting> TRVIMIntake::messageFromObject(const QJsonObject &o)
{
    std::optional<TRVMessageMeeting> m = TRVMessageMeeting::fromJSON(o);
    if (!m)
        return std::nullopt;
    const QJsonValue devices = o.value(QStringLiteral("Devices"));
    if (devices.isArray()) {
        QList<H323DeviceInfo> list;
        for (const QJsonValue &v : devices.toArray()) {
            if (!v.isObject())
                continue;
            const QJsonObject d = v.toObject();
            H323DeviceInfo info;
            const QJsonValue name = d.value(QStringLiteral("DeviceName"));
            const QJsonValue ip = d.value(QStringLiteral("IP"));
            // A name or IP given as a number is kept as text with up to 17 significant digits, so
            // 12345 becomes "12345". Any other JSON type gives an empty string.
            info.name = name.isString() ? name.toString() : name.isDouble() ? QString::number(name.toDouble(), 'g', 17) : QString();
            info.ip = ip.isString() ? ip.toString() : ip.isDouble() ? QString::number(ip.toDouble(), 'g', 17) : QString();
            info.type = H323DeviceType_SIP;
            info.encryptType = H323EncryptType_None;
            list << info;
        }
        // Only an array replaces the list; without "Devices" the record keeps the list fromJSON
        // produced.
        m->deviceInfoArray = list;
    }
    return m;
}

TRVIMIntake::Decision TRVIMIntake::decide(const QString &text, bool inMeeting, bool openSubtitle, bool openSummary)
{
    Decision d;
    // A string's UTF-8 size is never below its UTF-16 length, so the cheap length test rejects
    // most long texts before any encoding is done.
    if (text.size() > kMaxMessageBytes || text.toUtf8().size() > kMaxMessageBytes) {
        d.why = QStringLiteral("a message of %1 characters is too long").arg(text.size());
        return d;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        d.why = QStringLiteral("json解析失败：%1").arg(error.errorString());
        return d;
    }
    if (!doc.isObject()) {
        d.why = QStringLiteral("not a JSON object");
        return d;
    }
    const QJsonObject object = doc.object();
    // This is checked before Action, so during a meeting a subtitle line is never a command, even
    // if it also carries an Action.
    if (inMeeting && object.contains(QStringLiteral("IsSubtitleInfo"))) {
        d.route = Route::Line;
        d.toSubtitles = openSubtitle;
        d.toSummary = openSummary;
        return d;
    }
    if (!object.contains(QStringLiteral("Action"))) {
        d.why = QStringLiteral("no Action");
        return d;
    }
    // The command number is read strictly: text, null, a fraction, a negative number, an object
    // or one past 2^53 is no command (never the invitation 0).
    const std::optional<qint64> action = TRVJsonMapper::wholeNumber(object.value(QStringLiteral("Action")).toVariant());
    if (!action || *action < 0) {
        d.why = QStringLiteral("an unreadable Action");
        return d;
    }
    d.message = messageFromObject(object);
    if (!d.message) {
        d.why = QStringLiteral("the message does not map");
        return d;
    }
    d.route = Route::Command;
    // The strictly read number overrides whatever the record mapping produced. The check-in flag
    // and the next step are set independently: Action 34 is both broadcast and handled.
    d.message->Action = quint64(*action);
    const quint64 command = d.message->Action;
    d.checkIn = command == 34 || command == 35 || command == 36;
    if (command == 45)
        d.next = Next::Authentication;
    else if (command == 0 || command == 1 || command == 5)
        d.next = Next::Acknowledge;
    else
        d.next = Next::Handle;
    return d;
}
