/*
 * Checks the bundle's built-in info dictionary, the override file named by the TALVORINE_INFO
 * environment variable, the mapping from language tags to string-table languages, and lookups in
 * the string and ErrorList tables. The info tests build a fresh Bundle in each case, so an
 * EnvGuard must already be alive when that Bundle is constructed for its override to take part.
 * The table tests share Bundle::mainBundle() instead, and every lookup depends on the language
 * last set on it, so each of those tests sets the language before looking anything up.
 */
#include "TestSupport.h"

#include "platform/Bundle.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {
// Writes content into a file under the test home directory and returns its path. The open and
// write results are not checked. The file is closed when f goes out of scope, before the path is
// handed on.
QString writeFile(const QString &name, const QByteArray &content)
{
    const QString path = TestSupport::homeDir() + QLatin1Char('/') + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
}

// Sets the override path for the lifetime of one scope and unsets it at scope end, so later tests
// build their Bundle from the built-in info alone.
struct EnvGuard
{
    explicit EnvGuard(const QString &value) { qputenv("TALVORINE_INFO", value.toLocal8Bit()); }
    ~EnvGuard() { qunsetenv("TALVORINE_INFO"); }
};
}  // namespace

TEST(Bundle, BuiltInInfoHasTheAddressSettings)
{
    Bundle b;
    // Each key must be present in the built-in info; streaming the key into the failure message
    // names the one that is missing.
    for (const char *key : {"API_BASE_URL", "API_H5_URL", "API_DOMAIN_URL", "API_IM_URL", "API_LIVE_URL",
                            "API_CONTACT_URL", "RSA_PUBLICKEY", "DIALUP_ENV", "CFBundleShortVersionString"})
        EXPECT_TRUE(b.hasInfoValue(QString::fromLatin1(key))) << key;
    // With no override variable set, no info error is reported.
    EXPECT_TRUE(b.infoError().isEmpty());
}

TEST(Bundle, OverrideFileReplacesOnlyTheMembersItNames)
{
    // The override names one existing key and one new key, X; the checks below show both are
    // merged over the built-in info rather than replacing it.
    EnvGuard env(writeFile(QStringLiteral("info.json"), R"({"API_BASE_URL":"127.0.0.1:5555/api","X":7})"));
    Bundle b;
    EXPECT_EQ(b.infoValue(QStringLiteral("API_BASE_URL")).toString(), QStringLiteral("127.0.0.1:5555/api"));
    EXPECT_EQ(b.infoValue(QStringLiteral("X")).toInt(), 7);
    // CFBundleDisplayName is absent from the override, so it still reads the built-in value.
    EXPECT_EQ(b.infoValue(QStringLiteral("CFBundleDisplayName")).toString(), QStringLiteral("Talvorine"));
    // A read override leaves its path recorded on the bundle.
    EXPECT_FALSE(b.infoOverridePath().isEmpty());
}

TEST(Bundle, BrokenOrMissingOverrideIsReportedAndNotUsed)
{
    {
        // Unparseable JSON sets an error, but the built-in values stay in effect, as the next
        // check shows.
        EnvGuard env(writeFile(QStringLiteral("bad.json"), "{not json"));
        Bundle b;
        EXPECT_FALSE(b.infoError().isEmpty());
        EXPECT_EQ(b.infoValue(QStringLiteral("CFBundleDisplayName")).toString(), QStringLiteral("Talvorine"));
    }
    {
        // A path to a file that does not exist; the error text is expected to say it cannot be
        // read.
        EnvGuard env(TestSupport::homeDir() + QStringLiteral("/nothing-here.json"));
        Bundle b;
        EXPECT_TRUE(b.infoError().contains(QStringLiteral("cannot read")));
    }
}

TEST(Bundle, TableLanguageForTags)
{
    // Each pair is an input tag and the table language it should give. Simplified tags (zh-CN,
    // zh-Hans-*, and the underscore form) map to zh_CN, and Traditional ones (TW, HK, Hant) map to
    // zh_TW. Every other tag, the empty string included, falls back to en.
    const std::pair<const char *, const char *> cases[] = {
        {"zh-CN", "zh_CN"}, {"zh-Hans-SG", "zh_CN"}, {"zh_CN", "zh_CN"}, {"zh-TW", "zh_TW"},
        {"zh-HK", "zh_TW"}, {"zh-Hant-TW", "zh_TW"}, {"en-US", "en"},    {"fr", "en"},
        {"", "en"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Bundle::tableLanguageFor(QString::fromLatin1(c.first)), QString::fromLatin1(c.second)) << c.first;
}

TEST(Bundle, StringTablesFollowTheLanguageAndUnknownIdsReadAsThemselves)
{
    // mainBundle is one object shared across tests, so each lookup here depends on the setLanguage
    // call just before it.
    auto &b = Bundle::mainBundle();
    // The id itself contains a full-width comma; the English table maps it to an ASCII comma, as
    // the en-US check shows.
    const QString id = QStringLiteral("Network error，please try again.");
    b.setLanguage(QStringLiteral("zh-CN"));
    EXPECT_EQ(TRVLocalized(id), QStringLiteral("网络错误，请重试。"));
    b.setLanguage(QStringLiteral("zh-TW"));
    EXPECT_EQ(TRVLocalized(id), QStringLiteral("網路錯誤，請重試。"));
    b.setLanguage(QStringLiteral("en-US"));
    EXPECT_EQ(TRVLocalized(id), QStringLiteral("Network error, please try again."));
    // An id missing from every table reads back unchanged rather than as an empty string.
    EXPECT_EQ(TRVLocalized(QStringLiteral("LN_NoSuchKey")), QStringLiteral("LN_NoSuchKey"));
}

namespace {
/// The characters of `text` from the CJK punctuation and the full-width forms blocks ("，" for ",").
QString fullWidthIn(const QString &text)
{
    QString out;
    // For "a，b" the result is "，"; an empty result is what the English test below expects of every
    // text.
    for (const QChar c : text)
        if ((c.unicode() >= 0x3000 && c.unicode() <= 0x303F) || (c.unicode() >= 0xFF00 && c.unicode() <= 0xFFEF))
            out += c;
    return out;
}
}  // namespace

TEST(Bundle, EnglishTextsHaveNoFullWidthPunctuation)
{
    // Every text the English tables give: the string table's translations and the error list's
    // English texts.
    QStringList texts;
    // Every <translation> element's text in the English translation file is collected, whatever
    // its context.
    QFile ts(TestSupport::sourcePath(QStringLiteral("resources/translations/talvorine_en.ts")));
    ASSERT_TRUE(ts.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&ts);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("translation"))
            texts << xml.readElementText();
    // A malformed file ends reading early, so the XML error is checked before the collected texts
    // are relied on.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    QFile errors(TestSupport::sourcePath(QStringLiteral("resources/tables/ErrorList.json")));
    ASSERT_TRUE(errors.open(QIODevice::ReadOnly));
    // Only the "en" object of ErrorList.json is taken; its values are the English error texts.
    const QJsonObject english = QJsonDocument::fromJson(errors.readAll()).object().value(QLatin1String("en")).toObject();
    ASSERT_FALSE(english.isEmpty());
    for (auto it = english.begin(); it != english.end(); ++it)
        texts << it.value().toString();
    // Guards against a parse that found almost nothing, which would let the per-text check pass
    // vacuously.
    ASSERT_GT(texts.size(), 100);
    for (const QString &t : texts)
        EXPECT_EQ(fullWidthIn(t), QString()) << t.toStdString();
    // And the one that had it, as the client shows it.
    auto &b = Bundle::mainBundle();
    b.setLanguage(QStringLiteral("en-US"));
    EXPECT_EQ(TRVLocalized(QStringLiteral("Network error，please try again.")), QStringLiteral("Network error, please try again."));
}

TEST(Bundle, ErrorListTableWithEnglishFallback)
{
    auto &b = Bundle::mainBundle();
    b.setLanguage(QStringLiteral("zh-CN"));
    // -10002 is expected to have a text while zh-CN is set. The absent code 999999 and the unknown
    // table name both read as empty, unlike TRVLocalized, which returns an unknown id as it is.
    EXPECT_FALSE(b.localizedStringFromTable(QStringLiteral("-10002"), QStringLiteral("ErrorList")).isEmpty());
    EXPECT_TRUE(b.localizedStringFromTable(QStringLiteral("999999"), QStringLiteral("ErrorList")).isEmpty());
    EXPECT_TRUE(b.localizedStringFromTable(QStringLiteral("-10002"), QStringLiteral("NoTable")).isEmpty());
}
