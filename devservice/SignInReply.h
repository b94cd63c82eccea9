#pragma once
// The reply of a successful sign-in, as the sign-in endpoints ("auth/loginByPwd" and its kin)
// answer it: {"Code":0, "Message":"success", "Data": ...}, where "Data" carries the protected
// block of TRVProtectedBlock ("Options", "CId", "CVersion"). The block itself is the JSON object
// {"Data": <user record>, "CheckMobile": <plain mobile of the account>, "CheckDeviceUUID":
// <DeviceUUID of the request>}; with an unprotected word its members stand in "Data" as they are.
//
// For tests the reply can be spoiled on purpose (Tamper), so that the client's refusals can be
// shown against the real wire format.

#include "Router.h"

#include <QJsonObject>
#include <QString>

#include <optional>

class ServiceState;

namespace SignInReply {

enum class Tamper {
    None,
    FlipByte,     ///< one byte of the enciphered "Options" changed (its padding no longer checks)
    Truncate,     ///< "Options" cut short inside its last cipher block
    ShortCId,     ///< "CId" one character short of 32
    WrongMobile,  ///< "CheckMobile" names another number than the account's
    WrongDevice,  ///< "CheckDeviceUUID" names another device
    NotAnObject,  ///< "Options" deciphers into a JSON array instead of an object
};

/// "" or "none", "flip", "truncate", "shortCId", "mobile", "device", "notObject" (without regard
/// to case); nothing for any other name.
std::optional<Tamper> tamperFromName(const QString &name);
/// True for the kinds that change the enciphered text or "CId": they need a word with a cipher.
bool tamperNeedsCipher(Tamper tamper);

struct Params
{
    QJsonObject record;   ///< the user record (demoUserRecord() or an account's)
    QString mobile;       ///< "CheckMobile": the account's plain mobile number; empty leaves it out
    QString deviceUUID;   ///< "CheckDeviceUUID": the request's "DeviceUUID"; empty leaves it out
    qint64 cversion = 0;  ///< the protection word, written into the reply as it is
    QString cid;          ///< 32 letters and digits; empty draws a fresh one
    Tamper tamper = Tamper::None;
};

/// The reply's "Data", or `error` saying why none could be made.
struct Built
{
    std::optional<QJsonObject> data;
    QString error;
};

/// The block before protection: {"Data": record, "CheckMobile", "CheckDeviceUUID"}.
QJsonObject block(const QJsonObject &record, const QString &mobile, const QString &deviceUUID);
/// The reply's "Data" for `params`. Errors: a negative word, a "CId" that is not 32 letters and
/// digits, a tamper kind that needs a cipher with a word that has none, a cipher failure.
Built buildData(const Params &params);
/// The full reply: the service envelope with code 0 around buildData(), or a 400 answer
/// {"error": ...} when no reply can be made.
DevResponse reply(const Params &params);

/// A protected word drawn from the system's random source: AES or DES, each starting piece 0-3,
/// each counted from the start or the end. The sign-in endpoints answer with one of these.
qint64 randomCVersion();

/// A fresh session token: 32 lower-case hex characters from the system's random source.
QString newToken();
/// Remembers `token` as a session of `userId` in the service state (the oldest sessions are
/// dropped beyond AuthData::kMaxSessions). Call it once the reply carrying the token is made.
void rememberSession(ServiceState &state, const QString &token, const QString &userId);
/// The demo account's user record (DemoData.h) with session token `token`; "ApiTicket" and
/// "ContactToken" are drawn afresh, "ContactExpires" lies a week ahead, "imToken" is the
/// messaging password derived from UserId and EnterpriseId as the client derives it.
QJsonObject demoUserRecord(const QString &token);

}  // namespace SignInReply
