// The reader of the "config/newVersionCheck" reply (TRVUpdateOffer): one table per function, a case
// at each edge and one just past it.

#include "TestSupport.h"

#include "settings/TRVSettingReplies.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Parses the reply text into the JSON object that TRVUpdateOffer::read takes. Text that is not a
// JSON object would give an empty object, but every case here is valid JSON.
QJsonObject reply(const QByteArray &json) { return QJsonDocument::fromJson(json).object(); }

QByteArray offerWith(const QByteArray &members)
{
    // A complete offer with Code 0, version 2.0, an https URL on a host, Size 10 and a signature.
    // Members passed in are appended after Signature, and the cases rely on such an appended
    // member taking the place of the base one. For example, "just below" expects 600 once Version
    // becomes 0.9.9.
    return R"({"Code":0,"Data":{"Version":"2.0","Url":"https://h.example/p.deb","MD5":"AB","Size":10,"Signature":"c2ln")"
           + members + "}}";
}

}  // namespace

TEST(UpdateOfferTest, ReadCodes)
{
    struct Case
    {
        QByteArray json;
        qint64 code;
    };
    // Code reads as a whole number from -2^53 to 2^53, or as a text of plain digits. Fractions,
    // booleans, null, padded or non-digit text, a missing key and numbers past 2^53 all read as
    // -1. Code 0 with no Data becomes 600, the same code a refused offer gets.
    const Case cases[] = {
        {R"({"Code":600})", 600},
        {R"({"Code":-1})", -1},
        {R"({"Code":500,"Data":{"Version":"9","Url":"https://h/p"}})", 500},
        {R"({"Code":9007199254740992})", 9007199254740992},   // 2^53: the largest exact whole number
        {R"({"Code":9007199254740994})", -1},                  // past it
        {R"({"Code":-9007199254740992})", -9007199254740992},
        {R"({"Code":0.5})", -1},
        // A text of digits reads as its number, as every reply's Code does (no Data: no offer).
        {R"({"Code":"0"})", 600},
        {R"({"Code":"7"})", 7},
        {R"({"Code":" 1"})", -1},
        {R"({"Code":"x"})", -1},
        {R"({"Code":false})", -1},
        {R"({"Code":0.4})", -1},
        {R"({"Code":null})", -1},
        {R"({})", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json.toStdString());
        // Every case runs against version 1.0.
        const TRVUpdateOffer r = TRVUpdateOffer::read(reply(c.json), QStringLiteral("1.0"));
        EXPECT_EQ(r.code, c.code);
        // None of these replies carries a complete offer, so nothing is offered, even for the Code
        // 500 reply that has a partial Data.
        EXPECT_TRUE(r.offer.Url.isEmpty());
        EXPECT_TRUE(r.signature.isEmpty());
    }
}

TEST(UpdateOfferTest, ReadOffers)
{
    struct Case
    {
        const char *name;
        QByteArray json;
        const char *running;
        qint64 code;
        qint64 size;  // when an offer
    };
    // A refusal (600) comes from the version check (equal, lower, or with text after its digits)
    // or from the URL (plain http, or https with no host). Size never refuses. A Size that is not
    // a whole number from 0 to 2^53 is offered as -1 while the offer stands with Code 0. So,
    // unlike Code, the text "10" gives -1.
    const Case cases[] = {
        {"an offer", offerWith(""), "1.0", 0, 10},
        {"the same version", offerWith(R"(,"Version":"1.0")"), "1.0", 600, 0},
        {"just above", offerWith(R"(,"Version":"1.0.1")"), "1.0", 0, 10},
        {"just below", offerWith(R"(,"Version":"0.9.9")"), "1.0", 600, 0},
        {"a version with text after it", offerWith(R"(,"Version":"2.0beta")"), "1.0", 600, 0},
        {"http", offerWith(R"(,"Url":"http://h.example/p.deb")"), "1.0", 600, 0},
        {"https without a host", offerWith(R"(,"Url":"https:///p.deb")"), "1.0", 600, 0},
        {"size 0 (the smallest)", offerWith(R"(,"Size":0)"), "1.0", 0, 0},
        {"size -1 (one below)", offerWith(R"(,"Size":-1)"), "1.0", 0, -1},
        {"size 2^53 (the largest)", offerWith(R"(,"Size":9007199254740992)"), "1.0", 0, 9007199254740992},
        {"size past 2^53", offerWith(R"(,"Size":9007199254740994)"), "1.0", 0, -1},
        {"size not whole", offerWith(R"(,"Size":10.5)"), "1.0", 0, -1},
        {"size as text", offerWith(R"(,"Size":"10")"), "1.0", 0, -1},
        {"no size", R"({"Code":0,"Data":{"Version":"2.0","Url":"https://h.example/p.deb"}})", "1.0", 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TRVUpdateOffer r = TRVUpdateOffer::read(reply(c.json), QString::fromLatin1(c.running));
        EXPECT_EQ(r.code, c.code);
        // Code 0 means an accepted offer with no refusal text. Any other code means a refusal with
        // a reason and no URL or signature.
        if (c.code == 0) {
            EXPECT_TRUE(r.refusal.isEmpty());
            EXPECT_EQ(r.offer.Size, c.size);
            EXPECT_FALSE(r.offer.Url.isEmpty());
        } else {
            EXPECT_FALSE(r.refusal.isEmpty()) << "a refused offer says why";
            EXPECT_TRUE(r.offer.Url.isEmpty());
            EXPECT_TRUE(r.signature.isEmpty()) << "no signature without its offer";
        }
    }
    // The signature comes with its offer, as given.
    EXPECT_EQ(TRVUpdateOffer::read(reply(offerWith("")), QStringLiteral("1.0")).signature, QStringLiteral("c2ln"));
}

TEST(UpdateOfferTest, IsNewer)
{
    struct Case
    {
        const char *offered;
        const char *running;
        bool newer;
    };
    // Versions compare part by part as numbers, so 10.0 beats 9.9 where a text comparison would
    // not. Spaces around the offered version are ignored. Trailing text, or an empty offered
    // version, is never newer. Against an empty running version, any number ("1") is newer but "x"
    // is not.
    const Case cases[] = {
        {"1.0.1", "1.0", true},  {"1.0", "1.0", false},   {"0.9.9", "1.0", false}, {"0.9", "1.0", false},
        {"10.0", "9.9", true},   {" 2.0 ", "1.0", true},  {"2.0x", "1.0", false},  {"", "1.0", false},
        {"x", "", false},        {"1", "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.offered) + " over " + c.running);
        EXPECT_EQ(TRVUpdateOffer::isNewer(QString::fromLatin1(c.offered), QString::fromLatin1(c.running)), c.newer);
    }
}
