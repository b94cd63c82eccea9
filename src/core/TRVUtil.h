#pragma once
// The shared client helpers: time stamps and date texts, the device UUID, keychain items, MD5,
// dictionary conversion, image cropping, character codes, the progress hub and the user-record
// key. (HTTP operations live beside these.)
//
// Time never changes the process's time zone: local texts use the system zone, UTC texts UTC.

#include <QImage>
#include <QMetaObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <type_traits>

class QObject;
class QWidget;

#include "core/TRVUtilHttp.h"

class TRVUtil : public TRVUtilHttp
{
public:
    // ---- time ----
    /// Now in whole seconds since 1970.
    static qint64 getTimeInterval();
    /// The same value. (It computes in UTC and has no side effect on the time zone.)
    static qint64 getUTCTimeInterval();
    /// Now in milliseconds since 1970 (whole seconds times 1000), as decimal text.
    static QString getNowTimeTimestamp3();
    /// Seconds since 1970 of a UTC text "yyyy-MM-dd HH:mm:ss"; 0 when it does not parse.
    static qint64 getTimeStrWithString(const QString &text);
    /// Now as "yyyy-MM-dd HH:mm:ss" in the local time zone.
    static QString getCurrentTimes();
    static QString getSystemTime();
    /// Now as "yyyy-MM-dd HH:mm:ss:SSS" in the local time zone.
    static QString getSystemMilliTime();
    /// The start of today (local calendar) formatted "yyyy-MM-dd HH:mm:ss" in UTC.
    static QString zeroOfDate();

    /// The signed form of the SMS-code and picture-code requests: "mobile" (encryptString of the
    /// number and now, getNowTimeTimestamp3), "Sign" (createSign of the same), "RID" ("now_uuid",
    /// which the HTTP client moves into the request header), and "DeviceUUID" when asked for.
    static QVariantMap signedMobileForm(const QString &mobile, bool withDevice);

    // ---- device and keychain ----
    /// The device UUID: lower case, made once and kept under "saveUUID".
    static QString uuidString();
    /// Keychain item service and label (the settings "KEYCHAIN_SERVICE", "KEYCHAIN_LABEL").
    static QString keychainService();
    static QString keychainLabel();
    /// Saves the password (as Base64 of its UTF-8 bytes) under `account` (empty: the service
    /// name). True when saved; false and a log line when no Secret Service took it.
    static bool savePasswordInKeychain(const QString &password, const QString &account);
    /// The same without waiting: the keychain job is queued now (keeping its place before later
    /// keychain calls) and a refusal is logged when it answers. Main thread only.
    static void savePasswordInKeychainLater(const QString &password, const QString &account);
    /// The password, or nothing (error set and logged as "fetchPwdError:%@"; a missing item sets
    /// no error).
    static std::optional<QString> fetchPasswordInKeychain(const QString &account, QString *error = nullptr);
    /// Deletes the item. True when no item is left to read: deleted, none there, or no Secret
    /// Service at all (callers that do not care ignore the answer).
    static bool deletKeychainItem(const QString &account = QString());
    /// The same without waiting: the job is queued now, in order with the other keychain calls.
    static void deletKeychainItemLater(const QString &account = QString());

    // ---- digests and keys ----
    /// Lower-case hex MD5 of the UTF-8 bytes; a null text gives a null text.
    static QString md5HexDigest(const QString &text);
    /// The user-record key for `account` (32 lower-case hex digits). It depends on the device
    /// UUID, the account and the per-installation user-record password kept in the keychain (made
    /// on first use). Nothing when the keychain cannot give that password.
    static std::optional<QString> getAESKey(const QString &account);
    /// The derivation itself: md5Hex(AES::encrypt(lower(md5Hex(md5Hex(uuid) + account)), password)).
    static std::optional<QString> getAESKeyWithPassword(const QString &account, const QString &password);

    // ---- conversions ----
    /// A plain copy of a list or map: texts and numbers as they are, lists and maps converted
    /// again, objects through dicFromObject; anything else gives an invalid QVariant.
    static QVariant arrayOrDicWithObject(const QVariant &object);
    /// The properties declared by the object's own class, by name (absent values skipped).
    static QVariantMap dicFromObject(const QObject *object);
    /// The same for a Q_GADGET value.
    static QVariantMap dicFromGadget(const void *gadget, const QMetaObject &meta);
    template <typename T, typename = std::enable_if_t<!std::is_pointer<T>::value>>
    static QVariantMap dicFromObject(const T &gadget)
    {
        return dicFromGadget(&gadget, T::staticMetaObject);
    }
    /// A W x H image cut from the middle of the source's longer side (aspect ratio kept).
    static QImage resizeImage(const QImage &image, const QSize &size);
    /// The crop rectangle resizeImage uses.
    static QRect resizeSourceRect(const QSize &source, const QSize &target);

    // ---- character codes ----
    /// The UTF-16 code units of the text, as numbers.
    static QVariantList stringToASCII(const QString &text);
    /// The text made of the given decimal character codes, in order. A piece that is not a
    /// number in 1..0x10FFFF is skipped.
    static QString ASCIIToSting(const QStringList &codes);

    // ---- progress hub ----
    static const char *const kShowHubNotification;  // "mainVcShowHub"
    static const char *const kHideHubNotification;  // "mainVcHideHub"
    static void showHub();
    static void hideHub();
    /// A transient text overlay ("<detail> ") over the view, removed after 3 s; nothing when the
    /// view is absent.
    static void showMBHubInView(QWidget *view, const QString &detail);
};

/// Debugging print to the standard error stream.
void sayHello(const QString &text);
