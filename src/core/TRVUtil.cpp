#include "core/TRVUtil.h"

#include "core/ToastSink.h"

#include "core/AES.h"
#include "core/HostStorage.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/Keychain.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMetaProperty>
#include <QPainter>
#include <QUuid>

#include <cmath>
#include <cstdio>

const char *const TRVUtil::kShowHubNotification = "mainVcShowHub";
const char *const TRVUtil::kHideHubNotification = "mainVcHideHub";

namespace {
// One format is shared by parsing and formatting so both sides agree. It has seconds precision and
// no zone marker, so each caller decides the zone.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

// ---- time ------------------------------------------------------------------------------------

qint64 TRVUtil::getTimeInterval()
{
    return Clock::instance().nowSeconds();
}

qint64 TRVUtil::getUTCTimeInterval()
{
    return Clock::instance().nowSeconds();
}

QString TRVUtil::getNowTimeTimestamp3()
{
    // Whole seconds are multiplied by 1000, so the last three digits are always 000: 1700000000 s
    // gives "1700000000000".
    return QString::number(Clock::instance().nowSeconds() * 1000);
}

qint64 TRVUtil::getTimeStrWithString(const QString &text)
{
    // The text is trimmed first so surrounding spaces do not break the strict format. Any other
    // mismatch, or an impossible value such as month 13, gives an invalid QDateTime and 0.
    QDateTime t = QDateTime::fromString(text.trimmed(), kDateFormat);
    if (!t.isValid())
        return 0;
    // The text carries no zone, so it is pinned to UTC before conversion: "1970-01-01 00:01:40"
    // gives 100 whatever the system zone is.
    t.setTimeSpec(Qt::UTC);
    return t.toSecsSinceEpoch();
}

QString TRVUtil::getCurrentTimes()
{
    // Clock gives an absolute instant. Converting to local time here picks the wall-clock digits
    // without touching the process's time zone.
    return Clock::instance().now().toLocalTime().toString(kDateFormat);
}

QString TRVUtil::getSystemTime()
{
    return Clock::instance().now().toLocalTime().toString(kDateFormat);
}

QString TRVUtil::getSystemMilliTime()
{
    // The milliseconds follow a colon, not a dot, as in 12:30:05:007.
    return Clock::instance().now().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss:zzz"));
}

QString TRVUtil::zeroOfDate()
{
    // Today's date is taken in local time, its local midnight is built, and then it is shown in
    // UTC. In a zone at UTC+8, that midnight reads 16:00:00 of the previous day.
    const QDate today = Clock::instance().now().toLocalTime().date();
    return QDateTime(today, QTime(0, 0), Qt::LocalTime).toUTC().toString(kDateFormat);
}

// ---- device and keychain -----------------------------------------------------------------------

QVariantMap TRVUtil::signedMobileForm(const QString &mobile, bool withDevice)
{
    // One timestamp serves the encryption, the signature and RID, so all three name the same
    // moment. Reading the clock twice could split them across a second.
    const QString t = getNowTimeTimestamp3();
    // The same UUID goes into RID and, when asked for, DeviceUUID.
    const QString uuid = uuidString();
    // A failed encryption sends an empty "mobile" rather than dropping the field or the form.
    QVariantMap body{{QStringLiteral("mobile"), encryptString(mobile, t).value_or(QString())},
                     {QStringLiteral("Sign"), createSign(mobile, t)},
                     {QStringLiteral("RID"), QStringLiteral("%1_%2").arg(t, uuid)}};
    if (withDevice)
        body.insert(QStringLiteral("DeviceUUID"), uuid);
    return body;
}

QString TRVUtil::uuidString()
{
    // A saved UUID wins, so the value is fixed after the first call. An empty stored value counts
    // as none and causes a new one to be made.
    const QString stored = HostStorage::getUUID();
    if (!stored.isEmpty())
        return stored;
    // Lower-case form without braces, saved before returning so the next call reads it back.
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    HostStorage::saveUUID(made);
    return made;
}

QString TRVUtil::keychainService()
{
    // An unset or empty Info setting falls back to a built-in service name. keychainLabel follows
    // the same rule.
    const QString s = Bundle::mainBundle().infoValue(QStringLiteral("KEYCHAIN_SERVICE")).toString();
    return s.isEmpty() ? QStringLiteral("com.talvorine.client") : s;
}

QString TRVUtil::keychainLabel()
{
    const QString s = Bundle::mainBundle().infoValue(QStringLiteral("KEYCHAIN_LABEL")).toString();
    return s.isEmpty() ? QStringLiteral("Talvorine") : s;
}

namespace {
QString accountOrService(const QString &account)
{
    // An empty account uses the service name as the account too, so all callers that pass no
    // account share one item.
    return account.isEmpty() ? TRVUtil::keychainService() : account;
}
}  // namespace

bool TRVUtil::savePasswordInKeychain(const QString &password, const QString &account)
{
    // The value is stored as Base64 of the UTF-8 bytes. fetchPasswordInKeychain reverses exactly
    // this, so the two must change together.
    const Keychain::Result r =
        Keychain::writeSync(keychainService(), accountOrService(account), password.toUtf8().toBase64());
    if (!r.ok())
        TRVLogs::logLevelError(QStringLiteral("savePwdError:%1").arg(r.error), TRVLogs::TagError);
    return r.ok();
}

void TRVUtil::savePasswordInKeychainLater(const QString &password, const QString &account)
{
    // Must run on the main thread. The result only reaches the callback, so a failure is visible
    // to nobody but the log.
    TRV_ASSERT_MAIN_THREAD();
    Keychain::write(keychainService(), accountOrService(account), password.toUtf8().toBase64(),
                    [](const Keychain::Result &r) {
                        if (!r.ok())
                            TRVLogs::logLevelError(QStringLiteral("savePwdError:%1").arg(r.error), TRVLogs::TagError);
                    });
}

std::optional<QString> TRVUtil::fetchPasswordInKeychain(const QString &account, QString *error)
{
    const Keychain::Result r = Keychain::readSync(keychainService(), accountOrService(account));
    // A missing item is a normal outcome: it produces no error text and no log line, unlike every
    // other failure.
    if (r.status == Keychain::Status::NotFound)
        return std::nullopt;
    if (!r.ok()) {
        if (error)
            *error = r.error;
        TRVLogs::logLevelError(QStringLiteral("fetchPwdError:%1").arg(r.error), TRVLogs::TagError);
        return std::nullopt;
    }
    // Strict decoding makes stray characters fail the read, instead of yielding partial bytes that
    // would come back as a wrong password.
    const auto raw = QByteArray::fromBase64Encoding(r.data, QByteArray::AbortOnBase64DecodingErrors);
    if (!raw) {
        if (error)
            *error = QStringLiteral("stored item is not Base64");
        TRVLogs::logLevelError(QStringLiteral("fetchPwdError:%1").arg(QStringLiteral("stored item is not Base64")),
                               TRVLogs::TagError);
        return std::nullopt;
    }
    return QString::fromUtf8(*raw);
}

bool TRVUtil::deletKeychainItem(const QString &account)
{
    const Keychain::Result r = Keychain::removeSync(keychainService(), accountOrService(account));
    // NotFound and Unavailable count as success because in both cases no item can be read
    // afterwards.
    return r.ok() || r.status == Keychain::Status::NotFound || r.status == Keychain::Status::Unavailable;
}

void TRVUtil::deletKeychainItemLater(const QString &account)
{
    TRV_ASSERT_MAIN_THREAD();
    // The callback is empty, so failures of the queued removal are neither reported nor logged.
    Keychain::remove(keychainService(), accountOrService(account), {});
}

// ---- digests and keys ----------------------------------------------------------------------------

QString TRVUtil::md5HexDigest(const QString &text)
{
    // Null and empty differ: a null text gives a null result, while an empty text is hashed like
    // any other.
    if (text.isNull())
        return QString();
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

std::optional<QString> TRVUtil::getAESKey(const QString &account)
{
    // Without the stored user-record password no key is derived; the caller gets nothing.
    const auto password = HostStorage::userRecordPassword(true);
    if (!password)
        return std::nullopt;
    return getAESKeyWithPassword(account, *password);
}

std::optional<QString> TRVUtil::getAESKeyWithPassword(const QString &account, const QString &password)
{
    // Each step yields 32 hex digits. The UUID hash is joined with the account and hashed again,
    // that text is AES-encrypted with the password, and the result is hashed once more. A change
    // to the UUID, the account or the password therefore changes the key.
    const QString u = md5HexDigest(uuidString());
    const QString v = md5HexDigest(u + account).toLower();
    const auto w = AES::encrypt(v, password);
    if (!w)
        return std::nullopt;
    return md5HexDigest(*w);
}

// ---- conversions ---------------------------------------------------------------------------------

namespace {
// Scalar types are passed through unchanged. Everything else goes through container, object or
// gadget handling.
bool isPlain(const QVariant &v)
{
    switch (v.userType()) {
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isContainer(const QVariant &v)
{
    return v.userType() == QMetaType::QVariantList || v.userType() == QMetaType::QVariantMap ||
           v.userType() == QMetaType::QStringList;
}

QVariant convertElement(const QVariant &v)
{
    if (isPlain(v))
        return v;
    if (isContainer(v))
        return TRVUtil::arrayOrDicWithObject(v);
    // A null QObject pointer gives an invalid QVariant, which the property walkers drop.
    if (v.canConvert<QObject *>()) {
        if (QObject *o = v.value<QObject *>())
            return TRVUtil::dicFromObject(o);
        return {};
    }
    return {};
}

QVariant propertyValue(const QVariant &v)
{
    // Invalid or null values give an invalid QVariant, so dicFromObject and dicFromGadget skip
    // that property.
    if (!v.isValid() || v.isNull())
        return {};
    if (isPlain(v) || isContainer(v) || v.canConvert<QObject *>())
        return convertElement(v);
    // A type with a meta-object that is not a QObject pointer is expanded property by property as
    // a gadget.
    if (const QMetaObject *mo = QMetaType::metaObjectForType(v.userType()))
        return TRVUtil::dicFromGadget(v.constData(), *mo);
    // As a last resort, a value with non-empty text form is kept as text; otherwise the property
    // is skipped.
    return v.toString().isEmpty() ? QVariant() : QVariant(v.toString());
}
}  // namespace

QVariant TRVUtil::arrayOrDicWithObject(const QVariant &object)
{
    // A QStringList becomes a QVariantList of strings without per-element conversion.
    if (object.userType() == QMetaType::QStringList)
        return QVariant(object.toList());
    if (object.userType() == QMetaType::QVariantList) {
        QVariantList out;
        for (const QVariant &e : object.toList())
            out.append(convertElement(e));
        return out;
    }
    if (object.userType() == QMetaType::QVariantMap) {
        QVariantMap out;
        const QVariantMap in = object.toMap();
        // Keys are kept even when their value converts to an invalid QVariant, unlike the object
        // walkers, which skip such properties.
        for (auto it = in.begin(); it != in.end(); ++it)
            out.insert(it.key(), convertElement(it.value()));
        return out;
    }
    return {};
}

QVariantMap TRVUtil::dicFromObject(const QObject *object)
{
    QVariantMap out;
    if (!object)
        return out;
    const QMetaObject *mo = object->metaObject();
    // Starting at propertyOffset reads only properties declared by the most derived class, so
    // inherited ones such as objectName are left out.
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        const QVariant v = propertyValue(p.read(object));
        if (v.isValid())
            out.insert(QString::fromLatin1(p.name()), v);
    }
    return out;
}

QVariantMap TRVUtil::dicFromGadget(const void *gadget, const QMetaObject &meta)
{
    QVariantMap out;
    if (!gadget)
        return out;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty p = meta.property(i);
        const QVariant v = propertyValue(p.readOnGadget(gadget));
        if (v.isValid())
            out.insert(QString::fromLatin1(p.name()), v);
    }
    return out;
}

QRect TRVUtil::resizeSourceRect(const QSize &source, const QSize &target)
{
    // Sizes are doubles and the two scale factors single precision, as in the original drawing
    // code: 20 / 0.4f is just under 50, so a 100 x 100 source cropped for 40 x 20 keeps 49 rows.
    const double w = source.width();
    const double h = source.height();
    const double W = target.width();
    const double H = target.height();
    // A zero or negative side on either size gives an empty rect, which resizeImage turns into a
    // null image.
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0)
        return {};
    const float sh = float(H / h);
    const float sw = float(W / w);
    int width;
    int height;
    // The larger factor decides which side is cut. For example, 200x100 to 50x50 gives sh 0.5 and
    // sw 0.25. Height 100 is kept, width becomes floor(50/0.5) = 100, and x = 50.
    if (sh >= sw) {
        width = int(std::floor(W / double(sh)));
        height = int(h);
    } else {
        width = int(w);
        height = int(std::floor(H / double(sw)));
    }
    // Offsets are floored halves of the leftover, so an odd remainder leaves the extra row or
    // column on the far side.
    const int x = int(std::floor((w - width) / 2));
    const int y = int(std::floor((h - height) / 2));
    return QRect(x, y, width, height);
}

QImage TRVUtil::resizeImage(const QImage &image, const QSize &size)
{
    const QRect src = resizeSourceRect(image.size(), size);
    // The crop is computed first; a null image or an empty crop gives a null QImage.
    if (image.isNull() || src.isEmpty())
        return QImage();
    // A transparent fill plus Source composition copies the source pixels exactly, alpha included,
    // instead of blending them over the fill.
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // With smoothing off, scaled pixels are picked without interpolation.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QRect(QPoint(0, 0), size), image, src);
    p.end();
    return out;
}

// ---- character codes ------------------------------------------------------------------------------

QVariantList TRVUtil::stringToASCII(const QString &text)
{
    QVariantList out;
    QStringList printed;
    for (const QChar c : text) {
        // These are code units, not code points: a character outside the BMP gives two numbers,
        // its surrogate pair.
        out.append(int(c.unicode()));
        printed.append(QString::number(c.unicode()));
    }
    // Every call also prints the comma-separated codes to stderr.
    sayHello(printed.join(QLatin1Char(',')));
    return out;
}

QString TRVUtil::ASCIIToSting(const QStringList &codes)
{
    QString out;
    out.reserve(codes.size());
    for (const QString &piece : codes) {
        bool ok = false;
        // Surrounding spaces are ignored. Non-numbers, 0 and values above 0x10FFFF are skipped, so
        // "72", " x", "105" gives "Hi".
        const uint code = piece.trimmed().toUInt(&ok);
        if (!ok || code == 0 || code > 0x10FFFF)
            continue;
        const char32_t c = code;
        out += QString::fromUcs4(&c, 1);
    }
    return out;
}

// ---- progress hub -----------------------------------------------------------------------------------

void TRVUtil::showHub()
{
    // Only the notification name is posted; whatever listens decides what to show.
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kShowHubNotification));
}

void TRVUtil::hideHub()
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kHideHubNotification));
}

void TRVUtil::showMBHubInView(QWidget *view, const QString &detail)
{
    ToastSink::showHub(view, detail);
}

void sayHello(const QString &text)
{
    // The text gets a leading newline and a trailing comma before it is printed.
    const QString body = QStringLiteral("\n%1,").arg(text);
    std::fprintf(stderr, "\nfunction:%s line:%d content:%s\n", "sayHello", 52, body.toUtf8().constData());
}
