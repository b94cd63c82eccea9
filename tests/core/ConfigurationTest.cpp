#include "TestSupport.h"

#include "core/Configuration.h"
#include "core/TRVGetConfig.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUtil.h"
#include "platform/Bundle.h"
#include "platform/Singletons.h"

#include <QFile>
#include <QJsonObject>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <gtest/gtest.h>

namespace {
QString publicKeyPem()
{
    // Generated once per run, because making an RSA key is slow and every use of goodInfo must see
    // the same PEM.
    static const QString pem = [] {
        EVP_PKEY *key = EVP_RSA_gen(1024);
        BIO *bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, key);
        char *data = nullptr;
        // The memory BIO's data is not zero-terminated, so the returned length bounds the copy,
        // which is made before the BIO is freed.
        const long n = BIO_get_mem_data(bio, &data);
        QString out = QString::fromLatin1(data, int(n));
        BIO_free(bio);
        EVP_PKEY_free(key);
        return out;
    }();
    return pem;
}

QString asCodes(const QString &text)
{
    // Each UTF-16 unit becomes its decimal number; for example "AB" gives "65,66".
    QStringList codes;
    for (QChar c : text)
        codes << QString::number(c.unicode());
    return codes.join(QLatin1Char(','));
}

QJsonObject goodInfo()
{
    return QJsonObject{{"API_BASE_URL", "api.example.test/v1"}, {"API_H5_URL", "h5.example.test"},
                       {"API_DOMAIN_URL", "sdk.example.test"},  {"API_IM_URL", "im.example.test"},
                       {"API_LIVE_URL", "live.example.test"},   {"API_CONTACT_URL", "contact.example.test"},
                       {"RSA_PUBLICKEY", asCodes(publicKeyPem())}, {"DIALUP_ENV", "prod"}};
}

/// Turns the fatal stop into an exception the test can see.
struct FatalStop
{
    QString message;
};
class ConfigurationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Throwing out of the handler lets each case catch the stop; TearDown puts back an empty
        // handler, so later tests do not have their stops turned into exceptions.
        FatalError::setHandler([](const QString &m) { throw FatalStop{m}; });
    }
    void TearDown() override { FatalError::setHandler({}); }
    void useInfo(const QJsonObject &info) { Bundle::mainBundle().setInfoForTesting(info); }
};
}  // namespace

TEST_F(ConfigurationTest, RecordHoldsHttpsAddressesAndTheDecodedKey)
{
    useInfo(goodInfo());
    TRVGetConfig::readConfig();
    const TRVConfigInfoModel *m = TRVLoginManager::sharedManager().configInfoModel();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->capi, QStringLiteral("https://api.example.test/v1"));
    EXPECT_EQ(m->app, QStringLiteral("https://h5.example.test"));
    EXPECT_EQ(m->domain, QStringLiteral("https://sdk.example.test"));
    EXPECT_EQ(m->IM_URL, QStringLiteral("https://im.example.test"));
    EXPECT_EQ(m->liveApi, QStringLiteral("https://live.example.test"));
    EXPECT_EQ(m->contact, QStringLiteral("https://contact.example.test"));
    EXPECT_EQ(m->envKey1, publicKeyPem());
    // DIALUP_ENV does not fill environment; it is read through API::dialupEnv at the end instead.
    EXPECT_TRUE(m->environment.isEmpty());
    EXPECT_FALSE(m->isHtml);
    EXPECT_TRUE(m->appkey.isEmpty());
    EXPECT_TRUE(m->appSecret.isEmpty());
    EXPECT_EQ(API::dialupEnv(), QStringLiteral("prod"));
}

TEST_F(ConfigurationTest, AnEmptyAddressSettingGivesTheBareScheme)
{
    QJsonObject info = goodInfo();
    info["API_BASE_URL"] = "";
    useInfo(info);
    EXPECT_EQ(API::base(), QStringLiteral("https://"));
}

TEST_F(ConfigurationTest, ValuesAreComputedOncePerProcess)
{
    useInfo(goodInfo());
    EXPECT_EQ(API::base(), QStringLiteral("https://api.example.test/v1"));
    QJsonObject changed = goodInfo();
    changed["API_BASE_URL"] = "other.test";
    useInfo(changed);
    // The changed info is ignored because the first result is kept; only Singletons::resetAll, as
    // the next test uses it, makes the value be read again.
    EXPECT_EQ(API::base(), QStringLiteral("https://api.example.test/v1"));
}

TEST_F(ConfigurationTest, BrokenSettingsStopTheProgramNamingTheCase)
{
    struct Case
    {
        const char *key;
        QJsonValue value;  // Undefined = removed
        const char *expected;
    };
    // A wrong type, a missing key and a key setting whose codes do not form a usable key each stop
    // the program; "65,66,67" decodes to plain letters, not a PEM key.
    const Case cases[] = {
        {"API_IM_URL", QJsonValue(QJsonValue::Undefined), "missingKey"},
        {"API_IM_URL", QJsonValue(12345), "invalidValue"},
        {"API_BASE_URL", QJsonValue(true), "invalidValue"},
        {"RSA_PUBLICKEY", QJsonValue(QJsonValue::Undefined), "missingKey"},
        {"RSA_PUBLICKEY", QJsonValue("65,66,67"), "invalidValue"},
        {"RSA_PUBLICKEY", QJsonValue(""), "invalidValue"},
    };
    for (const Case &c : cases) {
        QJsonObject info = goodInfo();
        if (c.value.isUndefined())
            info.remove(QLatin1String(c.key));
        else
            info[QLatin1String(c.key)] = c.value;
        useInfo(info);
        Singletons::resetAll();  // new process: nothing computed yet
        // The info is set again after the reset, so the fresh state reads this case's settings.
        useInfo(info);
        try {
            TRVGetConfig::readConfig();
            ADD_FAILURE() << c.key << " did not stop the program";
        } catch (const FatalStop &stop) {
            // The message must name both the kind of failure and the key, so that a stop can be
            // traced to one setting.
            EXPECT_TRUE(stop.message.contains(QLatin1String(c.expected))) << qPrintable(stop.message);
            EXPECT_TRUE(stop.message.contains(QLatin1String(c.key))) << qPrintable(stop.message);
        }
        // A failed read leaves no record behind in the login manager.
        EXPECT_EQ(TRVLoginManager::sharedManager().configInfoModel(), nullptr);
    }
}

TEST(ConfigurationValue, TypedReadsConvertTextsButNotOtherTypes)
{
    // For int and bool reads, texts are converted; the JSON number 7 reads as an int but not as a
    // QString.
    Bundle::mainBundle().setInfoForTesting(QJsonObject{{"n", "42"}, {"b", "true"}, {"x", "4x"}, {"i", 7}});
    EXPECT_EQ(Configuration::value<int>(QStringLiteral("n")), 42);
    EXPECT_EQ(Configuration::value<int>(QStringLiteral("i")), 7);
    EXPECT_TRUE(Configuration::value<bool>(QStringLiteral("b")));
    Configuration::Failure why;
    // "4x" is not wholly a number, so the read fails and fills why with the error kind and the
    // key.
    EXPECT_FALSE(Configuration::value<int>(QStringLiteral("x"), &why));
    EXPECT_EQ(why.error, Configuration::Error::invalidValue);
    EXPECT_EQ(why.key, QStringLiteral("x"));
    EXPECT_FALSE(Configuration::value<QString>(QStringLiteral("i"), &why));
    EXPECT_EQ(why.error, Configuration::Error::invalidValue);
    EXPECT_FALSE(Configuration::value<QString>(QStringLiteral("absent"), &why));
    EXPECT_EQ(why.error, Configuration::Error::missingKey);
    // The reason pointer is optional; a failed read without one still returns an empty result.
    EXPECT_FALSE(Configuration::value<bool>(QStringLiteral("absent")));  // no reason asked for
}

TEST(TRVUtilASCII, CharacterCodesBecomeText)
{
    EXPECT_EQ(TRVUtil::ASCIIToSting({"65", "66", "67"}), QStringLiteral("ABC"));
    // Codes above 255 give their Unicode character, and 10 gives a line break.
    EXPECT_EQ(TRVUtil::ASCIIToSting({"45", "10", "20320"}), QStringLiteral("-\n你"));
    // Empty and non-numeric entries, zero, and 1114112 (one past the last Unicode code point) are
    // all dropped, so only 66 survives.
    EXPECT_EQ(TRVUtil::ASCIIToSting({"", "x", "0", "1114112", "66"}), QStringLiteral("B"));
}

TEST(ConfigDescription, NamesEveryFieldWithoutPrintingTheKey)
{
    TRVConfigInfoModel m;
    m.capi = QStringLiteral("https://a");
    m.envKey1 = QStringLiteral("-----BEGIN PUBLIC KEY-----xyz");
    const QString d = m.description();
    for (const char *f : {"environment", "domain", "capi", "app", "liveApi", "IM_URL", "contact", "isHtml", "envKey1",
                          "appkey", "appSecret"})
        EXPECT_TRUE(d.contains(QLatin1String(f) + QLatin1Char(':'))) << f;
    EXPECT_TRUE(d.contains(QStringLiteral("https://a")));
    // The key field's name appears but its value does not, so the description can be logged
    // without exposing the key.
    EXPECT_FALSE(d.contains(QStringLiteral("xyz")));
}
