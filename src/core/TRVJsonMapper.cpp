/*
 * Converts between JSON objects and Q_GADGET models by walking their Qt properties. Model types
 * are registered in a process-wide table keyed by type id, list type id and meta-object.
 * fromJSONValue and toJSONValue find nested models and model lists there and recurse through fill
 * and toJSONObject. The converters are lenient: numbers accept text and booleans accept words. In
 * fill, a value that cannot be converted sets the property to its type's default instead of
 * failing the read. Registration takes the write lock, and lookups take the read lock but use the
 * entry after releasing it.
 */
#include "core/TRVJsonMapper.h"

#include <QLocale>
#include <QMetaProperty>
#include <QReadWriteLock>
#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Registered model types never go away, so a looked-up entry stays valid without the lock.
struct ModelTable
{
    // Guards only the three hashes; the entries they point to are never changed or freed.
    QReadWriteLock lock;
    // The model's own type id, used when a property holds one nested model.
    QHash<int, const void *> byType;
    // The list type id of the same model, used when a property holds a list of that model; it
    // points at the element's entry.
    QHash<int, const void *> byListType;
    // Found by meta-object in fill and toJSONObject to reach the key map and the hooks.
    QHash<const QMetaObject *, const void *> byMetaObject;
};

ModelTable &table()
{
    static ModelTable *t = new ModelTable;  // lives for the process, like its entries
    return *t;
}

// 2^63 is exact as a double while the largest qint64 is not, so ranges are checked as d >= 2^63 to
// reject doubles that round up to 2^63.
constexpr double kInt64Limit = 9223372036854775808.0;    // 2^63
constexpr double kUInt64Limit = 18446744073709551616.0;  // 2^64

bool isTrueWord(const QString &lower)
{
    return lower == QLatin1String("true") || lower == QLatin1String("yes");
}

bool isFalseWord(const QString &lower)
{
    return lower == QLatin1String("false") || lower == QLatin1String("no") || lower == QLatin1String("null")
           || lower == QLatin1String("nil") || lower.isEmpty();
}

// The integer a JSON number holds exactly (QJsonDocument keeps integers as 64-bit values).
bool exactInteger(const QJsonValue &v, qint64 *out)
{
    const QVariant var = v.toVariant();
    if (var.userType() == QMetaType::LongLong || var.userType() == QMetaType::Int) {
        *out = var.toLongLong();
        return true;
    }
    return false;
}

}  // namespace

// ---- registry ----

void TRVJsonMapper::addModelType(const ModelType &t)
{
    ModelTable &tab = table();
    QWriteLocker lock(&tab.lock);
    // The first registration of a type wins, so its key map and hooks stay in place.
    if (tab.byType.contains(t.typeId))
        return;
    // Copied to the heap so that pointers handed out by lookups stay valid after the lock is
    // released.
    const ModelType *stored = new ModelType(t);  // lives for the process
    tab.byType.insert(t.typeId, stored);
    tab.byListType.insert(t.listTypeId, stored);
    tab.byMetaObject.insert(t.metaObject, stored);
}

static const void *findModel(const QHash<int, const void *> &h, int id)
{
    QReadLocker lock(&table().lock);
    // Only the pointer is read under the lock; it stays valid afterwards because entries are never
    // removed.
    return h.value(id, nullptr);
}

TRVJsonMapper::KeyMap TRVJsonMapper::keyMapFor(const QMetaObject &mo)
{
    QReadLocker lock(&table().lock);
    const auto *t = static_cast<const ModelType *>(table().byMetaObject.value(&mo, nullptr));
    // A meta-object that was never registered gives an empty map, and then property names serve as
    // keys.
    return t ? t->keyMap : KeyMap();
}

// ---- conversions ----

std::optional<bool> TRVJsonMapper::toBool(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Bool:
        return v.toBool();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // NaN counts as false, and any other nonzero number is true, for example 0.5 gives true.
        return !std::isnan(d) && d != 0.0;
    }
    case QJsonValue::String: {
        // The text is trimmed and lowercased first, so " Yes " gives true and "NIL" gives false.
        const QString s = v.toString().trimmed().toLower();
        if (isTrueWord(s))
            return true;
        if (isFalseWord(s))
            return false;
        bool numOk = false;
        // Numeric text decides by zero: "0.0" gives false and "2" gives true. Text that matches
        // nothing, such as "maybe", is no value.
        const double d = s.toDouble(&numOk);
        if (numOk && !std::isnan(d))
            return d != 0.0;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

static std::optional<qint64> doubleToInt64(double d)
{
    // Accepts the range [-2^63, 2^63) and truncates toward zero: -2.7 gives -2, while 1e19 and
    // infinities give no value.
    if (!std::isfinite(d) || d >= kInt64Limit || d < -kInt64Limit)
        return std::nullopt;
    return qint64(std::trunc(d));
}

std::optional<qint64> TRVJsonMapper::toInt64(const QJsonValue &v)
{
    qint64 n = 0;
    switch (v.type()) {
    case QJsonValue::Bool:
        return v.toBool() ? 1 : 0;
    case QJsonValue::Double:
        // An exact integer is taken first, so values above 2^53 keep every digit instead of
        // passing through a double.
        if (exactInteger(v, &n))
            return n;
        return doubleToInt64(v.toDouble());
    case QJsonValue::String: {
        const QString s = v.toString().trimmed();
        bool numOk = false;
        // Plain decimal text is tried first ("42" gives 42). Then the text is read as a double and
        // truncated ("4.2e1" gives 42, "3.9" gives 3). Words come last. Digits that overflow, such
        // as 20 nines, parse as about 1e20, fall out of range and end as no value.
        n = s.toLongLong(&numOk, 10);
        if (numOk)
            return n;
        const double d = s.toDouble(&numOk);
        if (numOk)
            if (const std::optional<qint64> whole = doubleToInt64(d))
                return whole;
        const QString lower = s.toLower();
        if (isTrueWord(lower))
            return 1;
        if (lower == QLatin1String("false") || lower == QLatin1String("no"))
            return 0;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// Accepts only integral values whose magnitude is at most kMaxWholeNumber; the check at the end
// applies to every branch.
std::optional<qint64> TRVJsonMapper::wholeNumber(const QVariant &v)
{
    std::optional<qint64> n;
    switch (v.type()) {
    case QVariant::Int:
    case QVariant::LongLong:
    case QVariant::UInt:
        n = v.toLongLong();
        break;
    case QVariant::ULongLong:
        // Compared while still unsigned, so values above the qint64 range cannot wrap to negative
        // before the range check.
        if (v.toULongLong() <= quint64(kMaxWholeNumber))
            n = v.toLongLong();
        break;
    case QVariant::Double: {
        const double d = v.toDouble();
        // A double must already be whole: 3.0 gives 3, and 3.5 gives no value.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) <= double(kMaxWholeNumber))
            n = qint64(d);
        break;
    }
    case QVariant::String: {
        const QString s = v.toString();
        // Text may have one leading sign followed by 1 to 18 digits and nothing else. So "+123"
        // gives 123, while " 12", "1.0" and "-" give no value. Eighteen digits stay below 2^63, so
        // toLongLong cannot overflow.
        const int first = s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+')) ? 1 : 0;
        bool digits = s.size() > first && s.size() - first <= 18;
        for (int i = first; digits && i < s.size(); ++i)
            digits = s.at(i) >= QLatin1Char('0') && s.at(i) <= QLatin1Char('9');
        bool ok = false;
        const qint64 x = digits ? s.toLongLong(&ok) : 0;
        if (ok)
            n = x;
        break;
    }
    default:
        break;
    }
    if (n && (*n > kMaxWholeNumber || *n < -kMaxWholeNumber))
        return std::nullopt;
    return n;
}

std::optional<quint64> TRVJsonMapper::toUInt64(const QJsonValue &v)
{
    if (v.type() == QJsonValue::String) {
        bool numOk = false;
        // Text is read as unsigned first, so values between 2^63 and 2^64-1 survive, which toInt64
        // could not hold.
        const quint64 u = v.toString().trimmed().toULongLong(&numOk, 10);
        if (numOk)
            return u;
    }
    if (v.type() == QJsonValue::Double) {
        qint64 n = 0;
        if (exactInteger(v, &n)) {
            // A negative exact integer is no value, not a wrapped unsigned value.
            if (n < 0)
                return std::nullopt;
            return quint64(n);
        }
        const double d = v.toDouble();
        // A fractional double in [0, 2^64) is truncated, so 7.9 gives 7.
        if (std::isfinite(d) && d >= 0 && d < kUInt64Limit)
            return quint64(std::trunc(d));
        return std::nullopt;
    }
    // Booleans and any other text go through toInt64, and negatives are refused: "true" gives 1,
    // and "-5" gives no value.
    const std::optional<qint64> n = toInt64(v);
    if (!n || *n < 0)
        return std::nullopt;
    return quint64(*n);
}

std::optional<double> TRVJsonMapper::toDouble(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Bool:
        return v.toBool() ? 1.0 : 0.0;
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Infinities and NaN are not values of the property, so they are refused.
        if (!std::isfinite(d))
            return std::nullopt;
        return d;
    }
    case QJsonValue::String: {
        const QString s = v.toString().trimmed();
        bool numOk = false;
        const double d = s.toDouble(&numOk);
        // Numeric text must also be finite; after that, the same boolean words as in toInt64 are
        // accepted.
        if (numOk && std::isfinite(d))
            return d;
        const QString lower = s.toLower();
        if (isTrueWord(lower))
            return 1.0;
        if (lower == QLatin1String("false") || lower == QLatin1String("no"))
            return 0.0;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<QString> TRVJsonMapper::toString(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String: {
        QString s = v.toString();
        // An empty JSON string can arrive as a null QString; it is made non-null so that it stays
        // distinct from what JSON null gives below.
        if (s.isNull())
            s = QLatin1String("");  // "" is a value, unlike a missing text
        return s;
    }
    case QJsonValue::Double: {
        qint64 n = 0;
        if (exactInteger(v, &n))
            return QString::number(n);
        const double d = v.toDouble();
        // A whole double below 1e15 is written without exponent or fraction, so 3.0 gives "3".
        // Larger or fractional values take the shortest round-trip form, such as "0.1" or "1e+20".
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
        // JSON null gives a null QString, which is a value, unlike arrays and objects; the
        // string-list reader drops such nulls.
        return QString();
    default:
        return std::nullopt;
    }
}

QString TRVJsonMapper::textOf(const QJsonValue &v)
{
    // Arrays, objects and undefined values give a null text.
    return toString(v).value_or(QString());
}

bool TRVJsonMapper::isWritableDate(const QDateTime &dt)
{
    if (!dt.isValid())
        return false;
    // The year is checked in UTC, because the written form is UTC and a local time near a year
    // limit can cross it.
    const QDate d = dt.toUTC().date();
    return d.isValid() && d.year() >= kFirstYear && d.year() <= kLastYear;
}

std::optional<QDateTime> TRVJsonMapper::toDateTime(const QJsonValue &v)
{
    // Only dates that the written form can carry (years 1 to 9999 in UTC) are read; others are
    // "no value", so what is read is always written back and reads back the same.
    auto checked = [](const QDateTime &dt) -> std::optional<QDateTime> {
        if (!isWritableDate(dt))
            return std::nullopt;
        return dt;
    };
    auto fromNumber = [&](double d) -> std::optional<QDateTime> {
        // Values above 1e11 in magnitude are taken as milliseconds and smaller ones as seconds. So
        // 1.5e12 is used as is, and 2.5 becomes 2500 ms. Seconds are rounded to the nearest
        // millisecond.
        if (!std::isfinite(d) || std::fabs(d) > 1e16)
            return std::nullopt;
        const qint64 ms = std::fabs(d) > 1e11 ? qint64(d) : qint64(std::llround(d * 1000.0));
        return checked(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
    };
    if (v.type() == QJsonValue::Double)
        return fromNumber(v.toDouble());
    if (v.type() != QJsonValue::String)
        return std::nullopt;
    const QString s = v.toString().trimmed();
    if (s.isEmpty())
        return std::nullopt;
    // This is the "/Date(ms)/" form with an optional ±hhmm offset. The offset is matched but not
    // used, so "/Date(1000+0200)/" is one second after the epoch in UTC.
    static const QRegularExpression netDate(QStringLiteral("^/Date\\((-?\\d{1,16})([+-]\\d{4})?\\)/$"));
    const QRegularExpressionMatch m = netDate.match(s);
    if (m.hasMatch())
        return checked(QDateTime::fromMSecsSinceEpoch(m.captured(1).toLongLong(), Qt::UTC));
    bool numOk = false;
    const double d = s.toDouble(&numOk);
    // Plain numeric text follows the same seconds-or-milliseconds rule as a JSON number.
    if (numOk)
        return fromNumber(d);
    // ISO 8601 is tried first, then the listed formats in order. Those formats carry no zone, so
    // QDateTime reads them as local time.
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid()) {
        static const char *const formats[] = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy/MM/dd HH:mm:ss",
                                              "yyyy-MM-dd HH:mm", "yyyy-MM-dd"};
        for (const char *f : formats) {
            dt = QDateTime::fromString(s, QLatin1String(f));
            if (dt.isValid())
                break;
        }
    }
    return checked(dt);
}

QString TRVJsonMapper::dateTimeToString(const QDateTime &dt)
{
    if (!isWritableDate(dt))
        return QString();
    // Written in UTC with milliseconds. An unwritable date gives empty text, and toJSONValue then
    // leaves the key out.
    return dt.toUTC().toString(Qt::ISODateWithMs);
}

std::optional<QJsonObject> TRVJsonMapper::parseObject(const QByteArray &jsonText)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(jsonText, &err);
    // Malformed text, and a document whose top level is an array, both give no value.
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// ---- property values ----

std::optional<QVariant> TRVJsonMapper::fromJSONValue(const QJsonValue &v, int typeId)
{
    // Wraps a converter's result as a QVariant of the property's type.
    auto as = [](const auto &value) -> std::optional<QVariant> {
        if (!value)
            return std::nullopt;
        return QVariant::fromValue(*value);
    };
    switch (typeId) {
    case QMetaType::Bool:
        return as(toBool(v));
    case QMetaType::Int: {
        const std::optional<qint64> n = toInt64(v);
        // The value is converted as 64-bit first and then range-checked, so 3e9 gives no value
        // instead of a wrapped int.
        if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
            return std::nullopt;
        return QVariant(int(*n));
    }
    case QMetaType::UInt: {
        const std::optional<quint64> n = toUInt64(v);
        if (!n || *n > std::numeric_limits<uint>::max())
            return std::nullopt;
        return QVariant(uint(*n));
    }
    case QMetaType::LongLong:
        return as(toInt64(v));
    case QMetaType::ULongLong:
        return as(toUInt64(v));
    case QMetaType::Double:
        return as(toDouble(v));
    case QMetaType::Float: {
        const std::optional<double> d = toDouble(v);
        // A double beyond float's range would become an infinity: not a value of the property.
        if (!d || std::fabs(*d) > double(std::numeric_limits<float>::max()))
            return std::nullopt;
        return QVariant(float(*d));
    }
    case QMetaType::QString:
        return as(toString(v));
    case QMetaType::QStringList: {
        if (!v.isArray())
            return std::nullopt;
        QStringList list;
        for (const QJsonValue &e : v.toArray()) {
            const std::optional<QString> s = toString(e);
            // Arrays, objects and nulls in the array are skipped, and numbers and booleans are
            // kept as text: ["a",1,null,true] gives ["a","1","true"].
            if (s && !s->isNull())
                list << *s;
        }
        return QVariant(list);
    }
    case QMetaType::QDateTime:
        return as(toDateTime(v));
    case QMetaType::QJsonValue:
        // Kept as it came, null included; this is the one case that accepts every JSON type.
        return QVariant::fromValue(v);
    case QMetaType::QJsonArray:
        if (!v.isArray())
            return std::nullopt;
        return QVariant::fromValue(v.toArray());
    case QMetaType::QJsonObject:
        if (!v.isObject())
            return std::nullopt;
        return QVariant::fromValue(v.toObject());
    case QMetaType::QVariantList:
        if (!v.isArray())
            return std::nullopt;
        return QVariant(v.toArray().toVariantList());
    case QMetaType::QVariantMap:
        if (!v.isObject())
            return std::nullopt;
        return QVariant(v.toObject().toVariantMap());
    default:
        break;
    }
    if (const auto *model = static_cast<const ModelType *>(findModel(table().byType, typeId))) {
        if (!v.isObject())
            return std::nullopt;
        // Starts from a default-constructed value, so fields missing from the object keep their
        // defaults.
        QVariant out(typeId, nullptr);
        fill(out.data(), *model->metaObject, v.toObject());
        return out;
    }
    if (const auto *elem = static_cast<const ModelType *>(findModel(table().byListType, typeId))) {
        if (!v.isArray())
            return std::nullopt;
        QVariantList items;
        for (const QJsonValue &e : v.toArray()) {
            // Elements that are not objects are skipped instead of failing the whole list.
            if (!e.isObject())
                continue;
            QVariant item(elem->typeId, nullptr);
            fill(item.data(), *elem->metaObject, e.toObject());
            items.append(item);
        }
        return elem->makeList(items);
    }
    return std::nullopt;  // a property type the mapper does not know: left at its default
}

QJsonValue TRVJsonMapper::toJSONValue(const QVariant &v)
{
    const int t = v.userType();
    switch (t) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QJsonValue(qint64(v.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const quint64 u = v.toULongLong();
        // Unsigned values above the qint64 range are written as a double.
        if (u <= quint64(std::numeric_limits<qint64>::max()))
            return QJsonValue(qint64(u));
        return QJsonValue(double(u));
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // Undefined tells toJSONObject to leave the key out, because JSON has no form for NaN or
        // infinities.
        return std::isfinite(d) ? QJsonValue(d) : QJsonValue(QJsonValue::Undefined);
    }
    case QMetaType::QString:
        return QJsonValue(v.toString());  // a text with no value is written as ""
    case QMetaType::QStringList:
        return QJsonArray::fromStringList(v.toStringList());
    case QMetaType::QDateTime: {
        // A date the written form cannot carry is "no value", as on reading.
        const QString text = dateTimeToString(v.toDateTime());
        return text.isEmpty() ? QJsonValue(QJsonValue::Undefined) : QJsonValue(text);
    }
    case QMetaType::QJsonValue: {
        const QJsonValue j = v.value<QJsonValue>();
        // A null JSON value is left out as well, so on writing it cannot be told apart from a
        // missing key.
        return j.isNull() ? QJsonValue(QJsonValue::Undefined) : j;
    }
    case QMetaType::QJsonArray:
        return v.value<QJsonArray>();
    case QMetaType::QJsonObject:
        return v.value<QJsonObject>();
    case QMetaType::QVariantList:
        return QJsonArray::fromVariantList(v.toList());
    case QMetaType::QVariantMap:
        return QJsonObject::fromVariantMap(v.toMap());
    default:
        break;
    }
    if (const auto *model = static_cast<const ModelType *>(findModel(table().byType, t)))
        return toJSONObject(v.constData(), *model->metaObject);
    if (const auto *elem = static_cast<const ModelType *>(findModel(table().byListType, t))) {
        QJsonArray arr;
        for (const QVariant &item : elem->listItems(v))
            arr.append(toJSONObject(item.constData(), *elem->metaObject));
        return arr;
    }
    // An unknown type is left out of the written object, just as on reading it is left at its
    // default.
    return QJsonValue(QJsonValue::Undefined);
}

// ---- models ----

void TRVJsonMapper::fill(void *gadget, const QMetaObject &mo, const QJsonObject &json)
{
    // A null gadget is a no-op, and then the didFill hook does not run either.
    if (!gadget)
        return;
    const ModelType *model = nullptr;
    {
        QReadLocker lock(&table().lock);
        model = static_cast<const ModelType *>(table().byMetaObject.value(&mo, nullptr));
    }
    for (int i = 0; i < mo.propertyCount(); ++i) {
        const QMetaProperty p = mo.property(i);
        if (!p.isWritable())
            continue;  // read-only fields are the model's own business
        const QLatin1String name(p.name());
        auto found = json.constEnd();
        // A mapped property tries its listed keys in order and takes the first one present. It
        // never falls back to its own name unless that name is listed.
        const auto mapped = model ? model->keyMap.constFind(QString(name)) : KeyMap::const_iterator();
        if (model && mapped != model->keyMap.constEnd()) {
            for (const QString &key : *mapped) {
                found = json.constFind(key);
                if (found != json.constEnd())
                    break;
            }
        } else {
            found = json.constFind(name);
        }
        if (found == json.constEnd())
            continue;
        const int typeId = p.userType();
        std::optional<QVariant> value = fromJSONValue(found.value(), typeId);
        // A key that is present but cannot be converted resets the property to its type's default,
        // for example "abc" into an int gives 0.
        if (!value || !value->isValid())
            value = QVariant(typeId, nullptr);
        p.writeOnGadget(gadget, *value);
    }
    // Runs after every property is set and sees the whole raw object, so it can derive state from
    // keys that no property uses.
    if (model && model->didFill)
        model->didFill(gadget, json);
}

QJsonObject TRVJsonMapper::toJSONObject(const void *gadget, const QMetaObject &mo)
{
    QJsonObject out;
    if (!gadget)
        return out;
    const ModelType *model = nullptr;
    {
        QReadLocker lock(&table().lock);
        model = static_cast<const ModelType *>(table().byMetaObject.value(&mo, nullptr));
    }
    // The omitted names are asked for once per object, from the gadget's current state.
    const QStringList omitted = model && model->omitted ? model->omitted(gadget) : QStringList();
    for (int i = 0; i < mo.propertyCount(); ++i) {
        const QMetaProperty p = mo.property(i);
        if (!p.isReadable())
            continue;
        const QString name = QString::fromLatin1(p.name());
        if (omitted.contains(name))
            continue;
        const QJsonValue value = toJSONValue(p.readOnGadget(gadget));
        if (value.isUndefined())
            continue;
        QString key = name;
        if (model) {
            const auto mapped = model->keyMap.constFind(name);
            if (mapped != model->keyMap.constEnd() && !mapped->isEmpty())
                key = mapped->first();
        }
        out.insert(key, value);
    }
    return out;
}

void TRVJsonMapper::copyProperties(const void *from, void *to, const QMetaObject &mo)
{
    if (!from || !to)
        return;
    for (int i = 0; i < mo.propertyCount(); ++i) {
        const QMetaProperty p = mo.property(i);
        // Copies values through the properties only, with no key mapping or JSON conversion;
        // read-only and write-only properties are skipped.
        if (p.isReadable() && p.isWritable())
            p.writeOnGadget(to, p.readOnGadget(from));
    }
}
