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
    QReadWriteLock lock;
    QHash<int, const void *> byType;
    QHash<int, const void *> byListType;
    QHash<const QMetaObject *, const void *> byMetaObject;
};

ModelTable &table()
{
    static ModelTable *t = new ModelTable;  // lives for the process, like its entries
    return *t;
}

constexpr double kInt64Limit = 9223372036854775808.0;    // 2^63
constexpr double kUInt64Limit = 18446744073709551616.0;  // 2^64

bool fail(bool *ok)
{
    if (ok)
        *ok = false;
    return false;
}

void succeed(bool *ok)
{
    if (ok)
        *ok = true;
}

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
    if (tab.byType.contains(t.typeId))
        return;
    const ModelType *stored = new ModelType(t);  // lives for the process
    tab.byType.insert(t.typeId, stored);
    tab.byListType.insert(t.listTypeId, stored);
    tab.byMetaObject.insert(t.metaObject, stored);
}

static const void *findModel(const QHash<int, const void *> &h, int id)
{
    QReadLocker lock(&table().lock);
    return h.value(id, nullptr);
}

TRVJsonMapper::KeyMap TRVJsonMapper::keyMapFor(const QMetaObject &mo)
{
    QReadLocker lock(&table().lock);
    const auto *t = static_cast<const ModelType *>(table().byMetaObject.value(&mo, nullptr));
    return t ? t->keyMap : KeyMap();
}

// ---- conversions ----

bool TRVJsonMapper::toBool(const QJsonValue &v, bool *ok)
{
    switch (v.type()) {
    case QJsonValue::Bool:
        succeed(ok);
        return v.toBool();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        succeed(ok);
        return !std::isnan(d) && d != 0.0;
    }
    case QJsonValue::String: {
        const QString s = v.toString().trimmed().toLower();
        if (isTrueWord(s)) {
            succeed(ok);
            return true;
        }
        if (isFalseWord(s)) {
            succeed(ok);
            return false;
        }
        bool numOk = false;
        const double d = s.toDouble(&numOk);
        if (numOk && !std::isnan(d)) {
            succeed(ok);
            return d != 0.0;
        }
        return fail(ok);
    }
    default:
        return fail(ok);
    }
}

static bool doubleToInt64(double d, qint64 *out)
{
    if (!std::isfinite(d) || d >= kInt64Limit || d < -kInt64Limit)
        return false;
    *out = qint64(std::trunc(d));
    return true;
}

qint64 TRVJsonMapper::toInt64(const QJsonValue &v, bool *ok)
{
    qint64 n = 0;
    switch (v.type()) {
    case QJsonValue::Bool:
        succeed(ok);
        return v.toBool() ? 1 : 0;
    case QJsonValue::Double:
        if (exactInteger(v, &n) || doubleToInt64(v.toDouble(), &n)) {
            succeed(ok);
            return n;
        }
        fail(ok);
        return 0;
    case QJsonValue::String: {
        const QString s = v.toString().trimmed();
        bool numOk = false;
        n = s.toLongLong(&numOk, 10);
        if (numOk) {
            succeed(ok);
            return n;
        }
        const double d = s.toDouble(&numOk);
        if (numOk && doubleToInt64(d, &n)) {
            succeed(ok);
            return n;
        }
        const QString lower = s.toLower();
        if (isTrueWord(lower)) {
            succeed(ok);
            return 1;
        }
        if (lower == QLatin1String("false") || lower == QLatin1String("no")) {
            succeed(ok);
            return 0;
        }
        fail(ok);
        return 0;
    }
    default:
        fail(ok);
        return 0;
    }
}

quint64 TRVJsonMapper::toUInt64(const QJsonValue &v, bool *ok)
{
    if (v.type() == QJsonValue::String) {
        bool numOk = false;
        const quint64 u = v.toString().trimmed().toULongLong(&numOk, 10);
        if (numOk) {
            succeed(ok);
            return u;
        }
    }
    if (v.type() == QJsonValue::Double) {
        qint64 n = 0;
        if (exactInteger(v, &n)) {
            if (n < 0) {
                fail(ok);
                return 0;
            }
            succeed(ok);
            return quint64(n);
        }
        const double d = v.toDouble();
        if (std::isfinite(d) && d >= 0 && d < kUInt64Limit) {
            succeed(ok);
            return quint64(std::trunc(d));
        }
        fail(ok);
        return 0;
    }
    bool sOk = false;
    const qint64 n = toInt64(v, &sOk);
    if (!sOk || n < 0) {
        fail(ok);
        return 0;
    }
    succeed(ok);
    return quint64(n);
}

double TRVJsonMapper::toDouble(const QJsonValue &v, bool *ok)
{
    switch (v.type()) {
    case QJsonValue::Bool:
        succeed(ok);
        return v.toBool() ? 1.0 : 0.0;
    case QJsonValue::Double: {
        const double d = v.toDouble();
        if (!std::isfinite(d)) {
            fail(ok);
            return 0.0;
        }
        succeed(ok);
        return d;
    }
    case QJsonValue::String: {
        const QString s = v.toString().trimmed();
        bool numOk = false;
        const double d = s.toDouble(&numOk);
        if (numOk && std::isfinite(d)) {
            succeed(ok);
            return d;
        }
        const QString lower = s.toLower();
        if (isTrueWord(lower)) {
            succeed(ok);
            return 1.0;
        }
        if (lower == QLatin1String("false") || lower == QLatin1String("no")) {
            succeed(ok);
            return 0.0;
        }
        fail(ok);
        return 0.0;
    }
    default:
        fail(ok);
        return 0.0;
    }
}

QString TRVJsonMapper::toString(const QJsonValue &v, bool *ok)
{
    switch (v.type()) {
    case QJsonValue::String: {
        QString s = v.toString();
        if (s.isNull())
            s = QLatin1String("");  // "" is a value, unlike a missing text
        succeed(ok);
        return s;
    }
    case QJsonValue::Double: {
        succeed(ok);
        qint64 n = 0;
        if (exactInteger(v, &n))
            return QString::number(n);
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        succeed(ok);
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
        succeed(ok);
        return QString();
    default:
        fail(ok);
        return QString();
    }
}

QDateTime TRVJsonMapper::toDateTime(const QJsonValue &v, bool *ok)
{
    auto fromNumber = [&](double d) -> QDateTime {
        if (!std::isfinite(d) || std::fabs(d) > 1e16) {
            fail(ok);
            return QDateTime();
        }
        const qint64 ms = std::fabs(d) > 1e11 ? qint64(d) : qint64(std::llround(d * 1000.0));
        succeed(ok);
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    };
    if (v.type() == QJsonValue::Double)
        return fromNumber(v.toDouble());
    if (v.type() != QJsonValue::String) {
        fail(ok);
        return QDateTime();
    }
    const QString s = v.toString().trimmed();
    if (s.isEmpty()) {
        fail(ok);
        return QDateTime();
    }
    static const QRegularExpression netDate(QStringLiteral("^/Date\\((-?\\d{1,16})([+-]\\d{4})?\\)/$"));
    const QRegularExpressionMatch m = netDate.match(s);
    if (m.hasMatch()) {
        succeed(ok);
        return QDateTime::fromMSecsSinceEpoch(m.captured(1).toLongLong(), Qt::UTC);
    }
    bool numOk = false;
    const double d = s.toDouble(&numOk);
    if (numOk)
        return fromNumber(d);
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
    if (!dt.isValid()) {
        fail(ok);
        return QDateTime();
    }
    succeed(ok);
    return dt;
}

QString TRVJsonMapper::dateTimeToString(const QDateTime &dt)
{
    if (!dt.isValid())
        return QString();
    return dt.toUTC().toString(Qt::ISODateWithMs);
}

std::optional<QJsonObject> TRVJsonMapper::parseObject(const QByteArray &jsonText)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(jsonText, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// ---- property values ----

QVariant TRVJsonMapper::fromJSONValue(const QJsonValue &v, int typeId, bool *ok)
{
    bool good = false;
    QVariant out;
    switch (typeId) {
    case QMetaType::Bool:
        out = toBool(v, &good);
        break;
    case QMetaType::Int: {
        qint64 n = toInt64(v, &good);
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
            n = 0;
            good = false;
        }
        out = int(n);
        break;
    }
    case QMetaType::UInt: {
        quint64 n = toUInt64(v, &good);
        if (n > std::numeric_limits<uint>::max()) {
            n = 0;
            good = false;
        }
        out = uint(n);
        break;
    }
    case QMetaType::LongLong:
        out = toInt64(v, &good);
        break;
    case QMetaType::ULongLong:
        out = toUInt64(v, &good);
        break;
    case QMetaType::Double:
        out = toDouble(v, &good);
        break;
    case QMetaType::Float:
        out = float(toDouble(v, &good));
        break;
    case QMetaType::QString:
        out = toString(v, &good);
        break;
    case QMetaType::QStringList: {
        QStringList list;
        good = v.isArray();
        for (const QJsonValue &e : v.toArray()) {
            bool eOk = false;
            const QString s = toString(e, &eOk);
            if (eOk && !s.isNull())
                list << s;
        }
        out = list;
        break;
    }
    case QMetaType::QDateTime:
        out = toDateTime(v, &good);
        break;
    case QMetaType::QJsonValue:
        out = QVariant::fromValue(v);
        good = true;
        break;
    case QMetaType::QJsonArray:
        good = v.isArray();
        out = QVariant::fromValue(v.toArray());
        break;
    case QMetaType::QJsonObject:
        good = v.isObject();
        out = QVariant::fromValue(v.toObject());
        break;
    case QMetaType::QVariantList:
        good = v.isArray();
        out = v.toArray().toVariantList();
        break;
    case QMetaType::QVariantMap:
        good = v.isObject();
        out = v.toObject().toVariantMap();
        break;
    default:
        if (const auto *model = static_cast<const ModelType *>(findModel(table().byType, typeId))) {
            good = v.isObject();
            out = QVariant(typeId, nullptr);
            if (good)
                fill(out.data(), *model->metaObject, v.toObject());
        } else if (const auto *elem = static_cast<const ModelType *>(findModel(table().byListType, typeId))) {
            good = v.isArray();
            QVariantList items;
            for (const QJsonValue &e : v.toArray()) {
                if (!e.isObject())
                    continue;
                QVariant item(elem->typeId, nullptr);
                fill(item.data(), *elem->metaObject, e.toObject());
                items.append(item);
            }
            out = elem->makeList(items);
        } else {
            good = false;  // a property type the mapper does not know: left at its default
        }
        break;
    }
    if (ok)
        *ok = good;
    return out;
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
        if (u <= quint64(std::numeric_limits<qint64>::max()))
            return QJsonValue(qint64(u));
        return QJsonValue(double(u));
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        return std::isfinite(d) ? QJsonValue(d) : QJsonValue(QJsonValue::Undefined);
    }
    case QMetaType::QString:
        return QJsonValue(v.toString());  // a text with no value is written as ""
    case QMetaType::QStringList:
        return QJsonArray::fromStringList(v.toStringList());
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.isValid() ? QJsonValue(dateTimeToString(dt)) : QJsonValue(QJsonValue::Undefined);
    }
    case QMetaType::QJsonValue: {
        const QJsonValue j = v.value<QJsonValue>();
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
    return QJsonValue(QJsonValue::Undefined);
}

// ---- models ----

void TRVJsonMapper::fill(void *gadget, const QMetaObject &mo, const QJsonObject &json)
{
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
        bool ok = false;
        QVariant value = fromJSONValue(found.value(), typeId, &ok);
        if (!ok || !value.isValid())
            value = QVariant(typeId, nullptr);
        p.writeOnGadget(gadget, value);
    }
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
        if (p.isReadable() && p.isWritable())
            p.writeOnGadget(to, p.readOnGadget(from));
    }
}
