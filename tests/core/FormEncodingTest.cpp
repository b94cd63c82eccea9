#include "TestSupport.h"

#include "core/FormEncoding.h"

#include <QSet>

#include <limits>

#include <gtest/gtest.h>

// Every double has a defined text: no cast out of range (these ran into undefined behaviour when
// every number went through a 64-bit cast).
TEST(FormEncodingTest, WritesEveryNumberWithoutUndefinedBehaviour)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double in;
        const char *text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {42.0, "42"},
        {-7.0, "-7"},
        {1.5, "1.5"},
        {0.1, "0.1"},
        {9007199254740992.0, "9007199254740992"},    // 2^53: still whole
        {9007199254740994.0, "9007199254740994"},    // above 2^53: shortest exact form
        {1e85, "1e+85"},
        {-1e300, "-1e+300"},
        {9.2233720368547758e18, "9223372036854776000"},  // 2^63, one past qint64
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {std::numeric_limits<double>::quiet_NaN(), ""},
        {inf, ""},
        {-inf, ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FormEncoding::numberText(c.in), QString::fromLatin1(c.text)) << c.in;
        EXPECT_EQ(FormEncoding::scalarText(QVariant(c.in)), QString::fromLatin1(c.text)) << c.in;
    }
    EXPECT_EQ(FormEncoding::scalarText(QVariant(float(0.5f))), QStringLiteral("0.5"));
    EXPECT_EQ(FormEncoding::encode({{QStringLiteral("n"), 1e85}, {QStringLiteral("z"), std::numeric_limits<double>::quiet_NaN()}}),
              "n=1e%2B85&z=");
    // Shortest form reads back to the same double.
    for (const double d : {0.1, 1.0 / 3.0, 1e85, -1e300, 123456789.123456789})
        EXPECT_EQ(FormEncoding::numberText(d).toDouble(), d);
}

// The brackets belong to the nesting: a key holding one is refused, so no two written names
// are the same.
TEST(FormEncodingTest, KeysWithBracketsAreRefusedSoNamesNeverCollide)
{
    const QVariantMap nested{{QStringLiteral("b"), 1}};
    const struct
    {
        const char *name;
        QVariantMap params;
        QByteArray body;
        QStringList refused;
    } cases[] = {
        {"top-level key beside a nested map",
         {{QStringLiteral("a[b]"), 2}, {QStringLiteral("a"), nested}},
         "a%5Bb%5D=1",
         {QStringLiteral("a[b]")}},
        {"nested key beside a deeper map",
         {{QStringLiteral("a"), QVariantMap{{QStringLiteral("b[c]"), 2}, {QStringLiteral("b"), QVariantMap{{QStringLiteral("c"), 3}}}}}},
         "a%5Bb%5D%5Bc%5D=3",
         {QStringLiteral("a[b[c]]")}},
        {"key that looks like a list index",
         {{QStringLiteral("l[0]"), QStringLiteral("x")}, {QStringLiteral("l"), QVariantList{QStringLiteral("y")}}},
         "l%5B0%5D=y",
         {QStringLiteral("l[0]")}},
        {"lone closing bracket", {{QStringLiteral("a]"), 1}, {QStringLiteral("c"), 2}}, "c=2", {QStringLiteral("a]")}},
        {"no brackets: nothing refused", {{QStringLiteral("a"), nested}, {QStringLiteral("ab"), 2}}, "a%5Bb%5D=1&ab=2", {}},
    };
    for (const auto &c : cases) {
        QStringList refused;
        EXPECT_EQ(FormEncoding::encode(c.params, &refused), c.body) << c.name;
        EXPECT_EQ(refused, c.refused) << c.name;
        QStringList names;
        for (const auto &p : FormEncoding::pairs(c.params))
            names.append(p.first);
        EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size()) << c.name;
    }
}
