#pragma once
// The JSON-to-object mapper. Models are Q_GADGETs whose Q_PROPERTYs are named by the service's
// JSON keys; the mapper walks the properties, fills them from a JSON object and writes them back.
//
// Reading (modelWithJSON):
//  - each writable property takes the member of its own name, or the first present member of the
//    keys its model maps it to (static KeyMap modelCustomPropertyMapper()); read-only properties
//    are left alone; a missing member leaves the property as it is;
//  - numbers, booleans and texts convert into each other the way the service mixes them
//    ("1", 1, true, "true"); a JSON null, or a member of a type that cannot become the property's
//    type (an object for a number, garbage text for a number), gives the type's default value;
//  - nested models and lists of models (QList<Model>) are built from objects and arrays of
//    objects; list elements that are not objects are skipped. A model registers the models it
//    nests with a static registerNestedModels() that calls registerModel<Child>().
// Writing (modelToJSONObject): every property is read through its getter (computed getters
// included); an invalid date and an undefined/null JSON value are "no value" and are left out;
// texts (a text with no value as ""), numbers, flags, lists and nested models are always written.
// (Texts cannot tell "no value" from "" reliably: a MEMBER property skips an assignment that
// compares equal, and Qt compares a null text equal to "".) A model may leave
// out properties per instance with `QStringList modelOmittedProperties() const`, and finish its
// own reading with `void modelCustomTransformFromJSON(const QJsonObject &json)` (run after the
// properties are filled).
//
// Dates are read from ISO 8601 texts (with or without fraction and zone), "yyyy-MM-dd HH:mm:ss"
// and "yyyy/MM/dd HH:mm:ss" (local time), "/Date(ms)/" texts, and numbers (seconds since 1970,
// or milliseconds when the number is larger than 10^11); they are written as UTC ISO 8601 with
// milliseconds ("2024-05-01T08:30:00.000Z"). Only years 1 to 9999 (UTC) have that written form:
// a date outside them is read as no value, and one set by code is left out on writing, so what
// is written always reads back to the same instant.

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <type_traits>

/// Getter and setter for a public field of a model type or list of models, for Q_PROPERTY's READ and
/// WRITE (a MEMBER property would need operator== on the type):
///   Q_PROPERTY(QList<Item> Items READ trv_get_Items WRITE trv_set_Items)  ...  TRV_JSON_FIELD(QList<Item>, Items)
#define TRV_JSON_FIELD(Type, name)                          \
    Type trv_get_##name() const { return name; }            \
    void trv_set_##name(const Type &value) { name = value; }

class TRVJsonMapper
{
public:
    /// Property name -> the JSON keys it is read from (first present one wins) and written to
    /// (the first key).
    using KeyMap = QHash<QString, QStringList>;

    // ---- typed entry points ----

    /// A model from a JSON object; nothing when `json` is not an object.
    template <class T>
    static std::optional<T> modelWithJSON(const QJsonValue &json)
    {
        registerModel<T>();
        if (!json.isObject())
            return std::nullopt;
        T model;
        fill(&model, T::staticMetaObject, json.toObject());
        return model;
    }
    template <class T>
    static std::optional<T> modelWithJSON(const QJsonObject &json)
    {
        return modelWithJSON<T>(QJsonValue(json));
    }
    /// A model from JSON text; nothing when the text is not a JSON object.
    template <class T>
    static std::optional<T> modelWithJSON(const QByteArray &jsonText)
    {
        const std::optional<QJsonObject> obj = parseObject(jsonText);
        if (!obj)
            return std::nullopt;
        return modelWithJSON<T>(*obj);
    }
    template <class T>
    static std::optional<T> modelWithJSON(const QString &jsonText)
    {
        return modelWithJSON<T>(jsonText.toUtf8());
    }
    template <class T>
    static std::optional<T> modelWithJSON(const char *jsonText)
    {
        return modelWithJSON<T>(QByteArray(jsonText));
    }

    /// Fills an existing model from `json` (members it lacks leave fields unchanged).
    template <class T>
    static void setModelWithJSON(T &model, const QJsonObject &json)
    {
        registerModel<T>();
        fill(&model, T::staticMetaObject, json);
    }

    /// Models from a JSON array; elements that are not objects are skipped.
    template <class T>
    static QList<T> modelArrayWithJSON(const QJsonValue &json)
    {
        registerModel<T>();
        QList<T> out;
        const QJsonArray arr = json.toArray();
        for (const QJsonValue &v : arr)
            if (v.isObject()) {
                T model;
                fill(&model, T::staticMetaObject, v.toObject());
                out.append(model);
            }
        return out;
    }

    template <class T>
    static QJsonObject modelToJSONObject(const T &model)
    {
        registerModel<T>();
        return toJSONObject(&model, T::staticMetaObject);
    }
    template <class T>
    static QString modelToJSONString(const T &model)
    {
        return QString::fromUtf8(QJsonDocument(modelToJSONObject(model)).toJson(QJsonDocument::Compact));
    }
    template <class T>
    static QJsonArray modelArrayToJSON(const QList<T> &models)
    {
        QJsonArray arr;
        for (const T &m : models)
            arr.append(modelToJSONObject(m));
        return arr;
    }

    /// A new model whose every writable property holds the source's value read through its
    /// getter (so computed getters' values are copied, not the raw fields).
    template <class T>
    static T modelCopy(const T &model)
    {
        registerModel<T>();
        T copy;
        copyProperties(&model, &copy, T::staticMetaObject);
        return copy;
    }

    /// Makes T (and QList<T>) known to the mapper as a nested model; called by the entry points
    /// for their own type and by registerNestedModels() for nested ones. Safe to call often.
    template <class T>
    static void registerModel()
    {
        static const bool once = (doRegister<T>(), true);
        (void)once;
    }

    // ---- metaobject level ----

    static void fill(void *gadget, const QMetaObject &mo, const QJsonObject &json);
    static QJsonObject toJSONObject(const void *gadget, const QMetaObject &mo);
    static void copyProperties(const void *from, void *to, const QMetaObject &mo);
    /// The key map registered for `mo` (empty when none).
    static KeyMap keyMapFor(const QMetaObject &mo);

    // ---- value conversions (nothing: the value cannot become the type) ----

    static std::optional<bool> toBool(const QJsonValue &v);
    static std::optional<qint64> toInt64(const QJsonValue &v);
    static std::optional<quint64> toUInt64(const QJsonValue &v);
    static std::optional<double> toDouble(const QJsonValue &v);
    /// The strict reading of a field that must be a whole number (a reply's "Code", a message's
    /// "Action"): a number without fraction, or a text of digits (an optional sign, nothing
    /// else), from -2^53 to 2^53 (what every JSON peer carries exactly). Nothing for anything else:
    /// null, a boolean, "x", 0.5, an object, a larger number. Unlike toInt64, no value is guessed.
    static constexpr qint64 kMaxWholeNumber = qint64(1) << 53;
    static std::optional<qint64> wholeNumber(const QVariant &v);
    /// Texts as they are, numbers in their shortest decimal form, booleans as "true"/"false".
    /// JSON null gives a null text (no value); objects and arrays give nothing.
    static std::optional<QString> toString(const QJsonValue &v);
    /// toString's text, or a null text when there is none.
    static QString textOf(const QJsonValue &v);
    /// Nothing for a text or number that is no date, and for a date outside the years
    /// kFirstYear..kLastYear (UTC), which the written form cannot carry.
    static std::optional<QDateTime> toDateTime(const QJsonValue &v);
    /// UTC ISO 8601 with milliseconds; a null text for an invalid date or one outside the years
    /// kFirstYear..kLastYear.
    static QString dateTimeToString(const QDateTime &dt);
    /// True when dateTimeToString writes `dt` (valid, years kFirstYear..kLastYear in UTC).
    static bool isWritableDate(const QDateTime &dt);
    static constexpr int kFirstYear = 1;
    static constexpr int kLastYear = 9999;

    /// The property value for JSON value `v` and property type `typeId`; nothing when `v` cannot
    /// become that type (the reader then gives the property its type's default value).
    static std::optional<QVariant> fromJSONValue(const QJsonValue &v, int typeId);
    /// The JSON value of a property value; QJsonValue::Undefined means "no value, leave out".
    static QJsonValue toJSONValue(const QVariant &v);

    /// The object in `jsonText`, or nothing when it is not a JSON object.
    static std::optional<QJsonObject> parseObject(const QByteArray &jsonText);

private:
    struct ModelType
    {
        const QMetaObject *metaObject = nullptr;
        int typeId = 0;
        int listTypeId = 0;
        KeyMap keyMap;
        std::function<QVariant(const QVariantList &)> makeList;
        std::function<QVariantList(const QVariant &)> listItems;
        std::function<QStringList(const void *)> omitted;
        std::function<void(void *, const QJsonObject &)> didFill;
    };
    static void addModelType(const ModelType &t);

    template <class T, class = void>
    struct HasKeyMap : std::false_type {};
    template <class T>
    struct HasKeyMap<T, std::void_t<decltype(T::modelCustomPropertyMapper())>> : std::true_type {};
    template <class T, class = void>
    struct HasNested : std::false_type {};
    template <class T>
    struct HasNested<T, std::void_t<decltype(T::registerNestedModels())>> : std::true_type {};
    template <class T, class = void>
    struct HasOmitted : std::false_type {};
    template <class T>
    struct HasOmitted<T, std::void_t<decltype(std::declval<const T &>().modelOmittedProperties())>>
        : std::true_type {};

    template <class T, class = void>
    struct HasDidFill : std::false_type {};
    template <class T>
    struct HasDidFill<T, std::void_t<decltype(std::declval<T &>().modelCustomTransformFromJSON(QJsonObject()))>>
        : std::true_type {};

    template <class T>
    static void doRegister()
    {
        ModelType t;
        t.metaObject = &T::staticMetaObject;
        t.typeId = qRegisterMetaType<T>();
        t.listTypeId = qRegisterMetaType<QList<T>>();
        if constexpr (HasKeyMap<T>::value)
            t.keyMap = T::modelCustomPropertyMapper();
        t.makeList = [](const QVariantList &items) {
            QList<T> list;
            for (const QVariant &v : items)
                list.append(v.value<T>());
            return QVariant::fromValue(list);
        };
        t.listItems = [](const QVariant &v) {
            QVariantList out;
            for (const T &item : v.value<QList<T>>())
                out.append(QVariant::fromValue(item));
            return out;
        };
        if constexpr (HasOmitted<T>::value)
            t.omitted = [](const void *p) { return static_cast<const T *>(p)->modelOmittedProperties(); };
        if constexpr (HasDidFill<T>::value)
            t.didFill = [](void *p, const QJsonObject &json) { static_cast<T *>(p)->modelCustomTransformFromJSON(json); };
        addModelType(t);
        if constexpr (HasNested<T>::value)
            T::registerNestedModels();
    }
};
