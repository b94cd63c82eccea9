/*
 * Tests of TRVJsonMapper in five areas: scalar conversion through fromJSONValue, date reading and
 * writing through toDateTime and dateTimeToString, filling MapperSample and MapperChild models
 * from JSON, writing models back out, and deep copying. Most tests keep a table of cases and run
 * each one through the mapper in a loop. Each case's name is streamed into the failure message, so
 * a failing row can be found. The read tests and the write tests fit together: each value the
 * reader accepts must be written in a form that reads back to the same result.
 */
#include "MapperTestModels.h"
#include "TestSupport.h"

#include "core/TRVJsonMapper.h"

#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// QJsonDocument::fromJson gives a null document for text that does not parse, and its object() is
// then an empty QJsonObject. A typo in a test's JSON therefore looks like an empty input, not a
// crash.
QJsonObject obj(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// A single row of the conversion table. expected is checked only when ok is true, because a failed
// conversion has no value to compare.
struct ConversionCase
{
    const char *name;
    int typeId;
    QJsonValue in;
    QVariant expected;
    bool ok;
};

}  // namespace

TEST(JsonMapperTest, ConvertsBetweenNumbersBooleansAndTexts)
{
    using T = QMetaType;
    const QVariant bigInt = qint64(9007199254740993LL);  // 2^53 + 1: not representable as double
    // The 2^53+1 rows take their value from parsed JSON text. This tests what the parser hands the
    // mapper for a number that a double cannot hold exactly.
    const ConversionCase cases[] = {
        // booleans
        {"bool from true", T::Bool, true, true, true},
        {"bool from 1", T::Bool, 1, true, true},
        {"bool from 0", T::Bool, 0, false, true},
        {"bool from 2.5", T::Bool, 2.5, true, true},
        {"bool from \"true\"", T::Bool, QStringLiteral("true"), true, true},
        {"bool from \"YES\"", T::Bool, QStringLiteral("YES"), true, true},
        {"bool from \"1\"", T::Bool, QStringLiteral("1"), true, true},
        {"bool from \"0\"", T::Bool, QStringLiteral("0"), false, true},
        {"bool from \"false\"", T::Bool, QStringLiteral(" false "), false, true},
        {"bool from \"\"", T::Bool, QStringLiteral(""), false, true},
        {"bool from garbage", T::Bool, QStringLiteral("maybe"), false, false},
        {"bool from object", T::Bool, QJsonObject{{"a", 1}}, false, false},
        {"bool from null", T::Bool, QJsonValue(), false, false},
        // 64-bit integers
        {"int64 from 42", T::LongLong, 42, qint64(42), true},
        {"int64 from 2^53+1 exactly", T::LongLong, QJsonDocument::fromJson("[9007199254740993]").array().at(0), bigInt, true},
        {"int64 from 12.9 truncates", T::LongLong, 12.9, qint64(12), true},
        {"int64 from -12.9 truncates", T::LongLong, -12.9, qint64(-12), true},
        {"int64 from true", T::LongLong, true, qint64(1), true},
        {"int64 from \"1\"", T::LongLong, QStringLiteral("1"), qint64(1), true},
        {"int64 from \" -7 \"", T::LongLong, QStringLiteral(" -7 "), qint64(-7), true},
        {"int64 from \"3.75\"", T::LongLong, QStringLiteral("3.75"), qint64(3), true},
        {"int64 from \"true\"", T::LongLong, QStringLiteral("true"), qint64(1), true},
        {"int64 from 1e300 (out of range)", T::LongLong, 1e300, qint64(0), false},
        {"int64 from \"12abc\"", T::LongLong, QStringLiteral("12abc"), qint64(0), false},
        {"int64 from array", T::LongLong, QJsonArray{1}, qint64(0), false},
        // 32-bit and unsigned
        {"int from 3e9 (out of range)", T::Int, 3e9, 0, false},
        {"int from \"-5\"", T::Int, QStringLiteral("-5"), -5, true},
        {"uint64 from -1", T::ULongLong, -1, quint64(0), false},
        {"uint64 from \"18446744073709551615\"", T::ULongLong, QStringLiteral("18446744073709551615"),
         quint64(18446744073709551615ULL), true},
        {"uint64 from 7", T::ULongLong, 7, quint64(7), true},
        // doubles
        {"double from \"2.5\"", T::Double, QStringLiteral("2.5"), 2.5, true},
        {"double from false", T::Double, false, 0.0, true},
        {"double from \"nan\"", T::Double, QStringLiteral("nan"), 0.0, false},
        // texts
        {"text from text", T::QString, QStringLiteral("abc"), QStringLiteral("abc"), true},
        {"text from 1", T::QString, 1, QStringLiteral("1"), true},
        {"text from 1.5", T::QString, 1.5, QStringLiteral("1.5"), true},
        {"text from 0.1", T::QString, 0.1, QStringLiteral("0.1"), true},
        {"text from 2^53+1", T::QString, QJsonDocument::fromJson("[9007199254740993]").array().at(0),
         QStringLiteral("9007199254740993"), true},
        {"text from true", T::QString, true, QStringLiteral("true"), true},
        {"text from object", T::QString, QJsonObject{{"a", 1}}, QString(), false},
        // lists
        {"string list mixes scalars", T::QStringList, QJsonArray{"a", 2, true, QJsonValue(), QJsonObject()},
         QStringList{"a", "2", "true"}, true},
        {"string list from text", T::QStringList, QStringLiteral("a"), QStringList(), false},
    };
    for (const ConversionCase &c : cases) {
        // fromJSONValue returns std::nullopt when it cannot convert. Out-of-range numbers, text
        // like "12abc" or "nan", and objects, arrays and null given to scalar types all fail this
        // way.
        const std::optional<QVariant> got = TRVJsonMapper::fromJSONValue(c.in, c.typeId);
        EXPECT_EQ(got.has_value(), c.ok) << c.name;
        if (!got)
            continue;  // the reader then gives the property its default (WrongTypesAndNullsGiveDefaults)
        // The result must be exactly the requested type. "int64 from 42" must come back as
        // LongLong, not as Int or Double, or the QVariant comparison below would fail.
        EXPECT_EQ(got->userType(), c.typeId) << c.name;
        EXPECT_EQ(*got, c.expected) << c.name << " got " << qPrintable(got->toString());
    }
}

TEST(JsonMapperTest, ReadsDatesInTheServiceForms)
{
    // utc and local share the wall-clock time 08:30 on 2024-05-01. Strings with no zone
    // ("2024-05-01 08:30:00" and the slash form) must read as local time. The "+08:00" form at
    // 16:30 and both "/Date(...)/" forms must read as the UTC instant.
    const QDateTime utc = QDateTime(QDate(2024, 5, 1), QTime(8, 30, 0), Qt::UTC);
    const QDateTime local = QDateTime(QDate(2024, 5, 1), QTime(8, 30, 0), Qt::LocalTime);
    const struct
    {
        QJsonValue in;
        QDateTime expected;
    } cases[] = {
        {QStringLiteral("2024-05-01T08:30:00Z"), utc},
        {QStringLiteral("2024-05-01T08:30:00.000Z"), utc},
        {QStringLiteral("2024-05-01T16:30:00+08:00"), utc},
        {QStringLiteral("2024-05-01 08:30:00"), local},
        {QStringLiteral("2024/05/01 08:30:00"), local},
        {QStringLiteral("/Date(1714552200000)/"), utc},
        {QStringLiteral("/Date(1714552200000+0800)/"), utc},
        {1714552200, utc},
        {1714552200000.0, utc},
        {QStringLiteral("1714552200"), utc},
    };
    // The bare number 1714552200, the same number with three more digits as a double, and the same
    // digits as text must all give that one UTC instant.
    for (const auto &c : cases) {
        const std::optional<QDateTime> got = TRVJsonMapper::toDateTime(c.in);
        ASSERT_TRUE(got) << qPrintable(c.in.toVariant().toString());
        EXPECT_EQ(*got, c.expected) << qPrintable(c.in.toVariant().toString());
    }
    // Text that is not a date, empty text, a boolean, an object and 1e300 must all fail, not yield
    // an invalid or clamped date.
    for (const QJsonValue &bad : {QJsonValue(QStringLiteral("yesterday")), QJsonValue(QStringLiteral("")), QJsonValue(true),
                                 QJsonValue(QJsonObject()), QJsonValue(1e300)})
        EXPECT_FALSE(TRVJsonMapper::toDateTime(bad));
    // The same instant, expressed in local time and in a +08:00 zone, must give the same text. So
    // the written form depends only on the instant.
    EXPECT_EQ(TRVJsonMapper::dateTimeToString(local.toTimeZone(QTimeZone(8 * 3600))),
              TRVJsonMapper::dateTimeToString(local));
    // The written form is UTC with milliseconds and a Z suffix. The round-trip test depends on
    // that form reading back exactly.
    EXPECT_EQ(TRVJsonMapper::dateTimeToString(utc), QStringLiteral("2024-05-01T08:30:00.000Z"));
}

TEST(JsonMapperTest, FillsModelsAndLeavesMissingMembersAlone)
{
    // Strings are turned into bool and int, a number into text, and "child" and "children" into
    // nested models. The unknown key must be ignored without failing the whole read.
    const auto m = TRVJsonMapper::modelWithJSON<MapperSample>(
        obj(R"({"flag":"1","count":"12","text":5,"lines":["x"],"when":"2024-05-01T08:30:00Z",
               "raw":[1,"two",{"three":3}],"any":{"k":"v"},
               "child":{"name":"c","size":"3"},
               "children":[{"name":"a"},7,"skip",{"name":"b","size":2}],
               "unknown":"ignored"})"));
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->flag);
    EXPECT_EQ(m->count, 12);
    EXPECT_EQ(m->text, QStringLiteral("5"));
    EXPECT_EQ(m->lines, QStringList{"x"});
    EXPECT_EQ(m->when, QDateTime(QDate(2024, 5, 1), QTime(8, 30), Qt::UTC));
    // raw keeps all three mixed elements as they are, unlike children, which drops elements that
    // are not objects.
    EXPECT_EQ(m->raw.size(), 3);
    EXPECT_EQ(m->any.toObject().value("k").toString(), QStringLiteral("v"));
    EXPECT_EQ(m->child.name, QStringLiteral("c"));
    EXPECT_EQ(m->child.size, 3);
    ASSERT_EQ(m->children.size(), 2);  // the non-object elements are skipped
    EXPECT_EQ(m->children[0].name, QStringLiteral("a"));
    EXPECT_EQ(m->children[1].size, 2);
    // missing members keep their defaults; a missing text is no value, not ""
    EXPECT_EQ(m->small, 0);
    // renamed is read from new_name or old_name, and this input has neither, so it stays a null
    // string.
    EXPECT_TRUE(m->renamed.isNull());
    EXPECT_TRUE(m->any.isObject());
}

// Every field in start is set to a non-default value first. This shows that a wrong-typed or null
// member resets the field to its default and does not keep the old value.
TEST(JsonMapperTest, WrongTypesAndNullsGiveDefaults)
{
    MapperSample start;
    start.count = 99;
    start.text = QStringLiteral("old");
    start.child.name = QStringLiteral("old");
    start.children.append(MapperChild());
    // Each member here has the wrong shape for its field. "small":1e12 is a number but too large
    // for the field, and "ratio":"NaN" is text that is not accepted as a double.
    TRVJsonMapper::setModelWithJSON(start, obj(R"({"count":{"x":1},"text":null,"flag":[],"child":"not an object",
                                                 "children":{"not":"a list"},"when":"soon","ratio":"NaN",
                                                 "small":1e12,"lines":"x","raw":{"a":1}})"));
    EXPECT_EQ(start.count, 0);
    EXPECT_TRUE(start.text.isNull());
    EXPECT_FALSE(start.flag);
    // A child that is not an object replaces the whole child with a default one, so the "old" name
    // is cleared too.
    EXPECT_TRUE(start.child.name.isNull());
    EXPECT_TRUE(start.children.isEmpty());
    EXPECT_FALSE(start.when.isValid());
    EXPECT_EQ(start.ratio, 0.0);
    EXPECT_EQ(start.small, 0);
    EXPECT_TRUE(start.lines.isEmpty());
    EXPECT_TRUE(start.raw.isEmpty());
}

TEST(JsonMapperTest, RejectsInputThatIsNotAnObject)
{
    // Only a JSON object is accepted. An array, truncated text, empty text, and a JSON string
    // whose content looks like an object are all rejected.
    EXPECT_FALSE(TRVJsonMapper::modelWithJSON<MapperSample>("[1,2]"));
    EXPECT_FALSE(TRVJsonMapper::modelWithJSON<MapperSample>("{\"flag\":tru"));
    EXPECT_FALSE(TRVJsonMapper::modelWithJSON<MapperSample>(""));
    EXPECT_FALSE(TRVJsonMapper::modelWithJSON<MapperSample>(QJsonValue(QStringLiteral("{}"))));
    EXPECT_TRUE(TRVJsonMapper::modelWithJSON<MapperSample>("{}"));
    // A value that is not an array gives an empty list, not a failure.
    EXPECT_TRUE(TRVJsonMapper::modelArrayWithJSON<MapperChild>(QJsonValue(QStringLiteral("x"))).isEmpty());
}

TEST(JsonMapperTest, KeyMapReadsTheFirstPresentKeyAndWritesTheFirstKey)
{
    // When both keys are present new_name wins, so the first key in the map is read first.
    const auto both = TRVJsonMapper::modelWithJSON<MapperSample>(R"({"old_name":"old","new_name":"new"})");
    ASSERT_TRUE(both);
    EXPECT_EQ(both->renamed, QStringLiteral("new"));
    // The property's own name "renamed" is not a key the reader looks at, so its value is ignored
    // and old_name is used.
    const auto oldOnly = TRVJsonMapper::modelWithJSON<MapperSample>(R"({"old_name":"old","renamed":"ignored"})");
    ASSERT_TRUE(oldOnly);
    EXPECT_EQ(oldOnly->renamed, QStringLiteral("old"));
    // On writing, only the first key, new_name, is emitted. This is why a model read from old_name
    // comes back out under new_name.
    const QJsonObject out = TRVJsonMapper::modelToJSONObject(*oldOnly);
    EXPECT_EQ(out.value("new_name").toString(), QStringLiteral("old"));
    EXPECT_FALSE(out.contains("renamed"));
    EXPECT_FALSE(out.contains("old_name"));
}

TEST(JsonMapperTest, ReadOnlyFieldsAreLeftAloneButWritten)
{
    // fixed is not written by the reader, so its getter still returns "constant". computed:null
    // must not make the read fail.
    const auto m = TRVJsonMapper::modelWithJSON<MapperSample>(R"({"fixed":"changed","computed":null})");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->fixed(), QStringLiteral("constant"));
    const QJsonObject out = TRVJsonMapper::modelToJSONObject(*m);
    EXPECT_EQ(out.value("fixed").toString(), QStringLiteral("constant"));
    // a computed getter's value is what gets written, even for a field with no value
    EXPECT_EQ(out.value("computed"), QJsonValue(QStringLiteral("")));
}

TEST(JsonMapperTest, WritesValuesAndLeavesOutWhatHasNone)
{
    MapperSample m;
    m.unsignedCount = 18446744073709551615ULL;
    m.text = QStringLiteral("");  // "" is a value
    m.raw = QJsonArray{1};
    const QJsonObject out = TRVJsonMapper::modelToJSONObject(m);
    EXPECT_EQ(out.value("text"), QJsonValue(QStringLiteral("")));
    // A null text is written as an empty string here, while a null date or an undefined JSON value
    // is left out. So texts never disappear from the output.
    EXPECT_EQ(out.value("new_name"), QJsonValue(QStringLiteral("")));  // a text with no value
    EXPECT_FALSE(out.contains("when"));     // invalid date
    EXPECT_FALSE(out.contains("any"));      // undefined JSON value
    EXPECT_EQ(out.value("count"), QJsonValue(0));
    EXPECT_EQ(out.value("flag"), QJsonValue(false));
    EXPECT_EQ(out.value("unsignedCount").toDouble(), 18446744073709551615.0);
    EXPECT_TRUE(out.value("children").isArray());
    EXPECT_TRUE(out.value("child").isObject());
}

TEST(JsonMapperTest, RoundTripsAndCopies)
{
    // count carries an integer above 2^52, so a trip through a rounding double would change it.
    // The input lists every field, and each is expected back unchanged.
    const QByteArray json = R"({"flag":true,"small":-3,"count":4503599627370497,"unsignedCount":5,"ratio":0.25,
        "text":"t","lines":["a","b"],"when":"2024-05-01T08:30:00.123Z","raw":[1,{"x":null}],"any":[true],
        "new_name":"r","fixed":"constant","computed":"c","child":{"name":"n","size":1},
        "children":[{"name":"a","size":2}]})";
    const auto m = TRVJsonMapper::modelWithJSON<MapperSample>(json);
    ASSERT_TRUE(m);
    const QJsonObject out = TRVJsonMapper::modelToJSONObject(*m);
    // Both sides go through QJsonDocument, whose object keys come out sorted. The comparison
    // therefore checks values and the set of keys, not the input's key order.
    EXPECT_EQ(QJsonDocument(out).toJson(), QJsonDocument(QJsonDocument::fromJson(json).object()).toJson());

    // The copy must be deep. Changing a nested child and a scalar in the copy must leave m
    // unchanged, as checked below.
    MapperSample copy = TRVJsonMapper::modelCopy(*m);
    EXPECT_EQ(TRVJsonMapper::modelToJSONObject(copy), out);
    copy.children[0].name = QStringLiteral("changed");
    copy.count = 1;
    EXPECT_EQ(m->children[0].name, QStringLiteral("a"));
    EXPECT_EQ(m->count, 4503599627370497LL);
}

// Only dates that the written form carries are read, and every date read is written in a form that
// reads back to the same instant; a date outside it, set by code, is left out on writing.
TEST(JsonMapperTest, DatesReadAndWriteAgreeAtTheEdgesOfTheWrittenForm)
{
    const struct
    {
        const char *name;
        QJsonValue in;
        bool read;
    } cases[] = {
        {"first instant of year 1", QStringLiteral("0001-01-01T00:00:00.000Z"), true},
        {"last instant of year 9999", QStringLiteral("9999-12-31T23:59:59.999Z"), true},
        {"year 9999 in ms", 253402300799999.0, true},
        {"year 10000 in ms", 253402300800000.0, false},
        {"year 10000 as a .NET date", QStringLiteral("/Date(253402300800000)/"), false},
        {"far future in ms (1e16)", 1e16, false},
        {"year 0 in ms", -62135596800001.0, false},
        {"far past as a .NET date", QStringLiteral("/Date(-9999999999999999)/"), false},
        {"year 1 with a zone that moves it into year 0", QStringLiteral("0001-01-01T00:30:00+01:00"), false},
        {"year 9999 with a zone that moves it into year 10000", QStringLiteral("9999-12-31T23:30:00-01:00"), false},
    };
    // Each input is checked twice, directly with toDateTime and through a model. A date must be
    // written exactly when it was readable, so the two paths must agree.
    for (const auto &c : cases) {
        const std::optional<QDateTime> got = TRVJsonMapper::toDateTime(c.in);
        EXPECT_EQ(got.has_value(), c.read) << c.name;
        const auto m = TRVJsonMapper::modelWithJSON<MapperSample>(QJsonObject{{"when", c.in}});
        ASSERT_TRUE(m) << c.name;
        const QJsonObject out = TRVJsonMapper::modelToJSONObject(*m);
        EXPECT_EQ(out.contains("when"), c.read) << c.name;
        if (!c.read)
            continue;
        EXPECT_FALSE(out.value("when").toString().isEmpty()) << c.name;
        // Reading the written JSON again must give the same instant and the same output. This
        // shows the written form at the edges of the range is stable.
        const auto again = TRVJsonMapper::modelWithJSON<MapperSample>(out);
        ASSERT_TRUE(again) << c.name;
        EXPECT_EQ(again->when, m->when) << c.name;
        EXPECT_EQ(TRVJsonMapper::modelToJSONObject(*again), out) << c.name;
    }

    // A QDateTime built in code past year 9999 is valid. Even so, it is left out of the model's
    // JSON, and dateTimeToString gives a null string for it.
    MapperSample byCode;
    byCode.when = QDateTime::fromMSecsSinceEpoch(253402300800000LL, Qt::UTC);  // year 10000
    ASSERT_TRUE(byCode.when.isValid());
    EXPECT_FALSE(TRVJsonMapper::modelToJSONObject(byCode).contains("when"));
    EXPECT_TRUE(TRVJsonMapper::dateTimeToString(byCode.when).isNull());
}
