// devservice's update check through Router::dispatch: the check's fields recorded, the replies
// /__control/update sets, the package it serves, and the offer's Ed25519 signature checked with
// OpenSSL in the form the client verifies; the signing key's file (made once, 0600, reused).

#include "InfoFile.h"
#include "Router.h"
#include "Routes.h"
#include "ServiceState.h"
#include "UpdateSigner.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <openssl/evp.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

// Checks an Ed25519 signature from base64 inputs. A key that does not decode to 32 bytes or a
// signature that does not decode to 64 bytes gives false at once, and so does a failed creation or
// either OpenSSL call not returning 1.
bool verifies(const QByteArray &publicB64, const QByteArray &message, const QByteArray &signatureB64)
{
    const QByteArray key = QByteArray::fromBase64(publicB64), sig = QByteArray::fromBase64(signatureB64);
    if (key.size() != 32 || sig.size() != 64)
        return false;
    // Ed25519 uses no separate digest, so DigestVerifyInit gets null for the digest and
    // DigestVerify checks the whole message in one call.
    EVP_PKEY *pkey = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(key.constData()), 32);
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    const bool ok = pkey && ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, pkey) == 1
                    && EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char *>(sig.constData()), 64,
                                        reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size())) == 1;
    // Both objects are freed after the result is taken, on every path out of the check.
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(pkey);
    return ok;
}

// This fixture matches the tool tests: a fresh state and router per test, with requests dispatched
// directly and no network.
class UpdateRoutesTest : public ::testing::Test
{
protected:
    UpdateRoutesTest() : state(ServiceContext{}) { registerAllRoutes(router, state); }

    DevResponse call(const QString &method, const QString &path, QMap<QString, QString> fields = {})
    {
        DevRequest r;
        r.method = method;
        r.path = path;
        r.fields = std::move(fields);
        return router.dispatch(r);
    }
    QJsonObject json(const DevResponse &r) { return QJsonDocument::fromJson(r.body).object(); }
    // set posts fields to /__control/update and returns the raw response so tests can check its
    // status.
    DevResponse set(QMap<QString, QString> fields) { return call(QStringLiteral("POST"), QStringLiteral("/__control/update"), std::move(fields)); }
    // check sends an update check with AppVersion, Platform "3" and a Token, which the service
    // must record but redact.
    QJsonObject check(const QString &appVersion = QStringLiteral("1.0.0"))
    {
        return json(call(QStringLiteral("POST"), QStringLiteral("/api/config/newVersionCheck"),
                         {{QStringLiteral("AppVersion"), appVersion}, {QStringLiteral("Platform"), QStringLiteral("3")},
                          {QStringLiteral("Token"), QStringLiteral("secret-token")}}));
    }
    // Only the URL's path and its "v" query value are sent, so the host and scheme in Url do not
    // matter inside the router.
    QByteArray download(const QJsonObject &data)
    {
        const QUrl url(data.value(QStringLiteral("Url")).toString());
        return call(QStringLiteral("GET"), url.path(), {{QStringLiteral("v"), QUrlQuery(url).queryItemValue(QStringLiteral("v"))}}).body;
    }
    // Reads the base64 public half of the signing key from the control route, in the form
    // verifies() decodes.
    QByteArray publicKey() { return json(call(QStringLiteral("GET"), QStringLiteral("/__control/update"))).value(QStringLiteral("publicKey")).toString().toLatin1(); }

    ServiceState state;
    Router router;
};

}  // namespace

TEST_F(UpdateRoutesTest, RecordsTheFieldsAndAnswersNoOfferByDefaultOrTheCodeSet)
{
    // Before any setting, the check answers Code 600.
    EXPECT_EQ(check().value(QStringLiteral("Code")).toInt(), 600);
    const QJsonObject seen = json(call(QStringLiteral("GET"), QStringLiteral("/__control/update")));
    // The last entry of checks is the check just made, holding its form fields.
    const QJsonObject fields = seen.value(QStringLiteral("checks")).toArray().last().toObject();
    EXPECT_EQ(fields.value(QStringLiteral("AppVersion")).toString(), QStringLiteral("1.0.0"));
    EXPECT_EQ(fields.value(QStringLiteral("Platform")).toString(), QStringLiteral("3"));
    // The token's value is replaced by "<redacted>" in the record.
    EXPECT_EQ(fields.value(QStringLiteral("Token")).toString(), QStringLiteral("<redacted>"));
    // reply=code with code 4001 makes every later check answer that code.
    EXPECT_EQ(set({{QStringLiteral("reply"), QStringLiteral("code")}, {QStringLiteral("code"), QStringLiteral("4001")}}).status, 200);
    EXPECT_EQ(check().value(QStringLiteral("Code")).toInt(), 4001);
    // Unknown values are refused and change nothing.
    EXPECT_EQ(set({{QStringLiteral("reply"), QStringLiteral("offer")}, {QStringLiteral("md5"), QStringLiteral("mixed")}}).status, 400);
    EXPECT_EQ(set({{QStringLiteral("version"), QStringLiteral("1.0;rm")}}).status, 400);
    EXPECT_EQ(set({{QStringLiteral("bytes"), QStringLiteral("0")}}).status, 400);
    // After the three refused settings the check still answers 4001, so a refusal leaves the
    // earlier setting in place.
    EXPECT_EQ(check().value(QStringLiteral("Code")).toInt(), 4001);
}

TEST_F(UpdateRoutesTest, AGoodOfferIsSignedOverVersionSizeAndTheServedPackagesHash)
{
    set({{QStringLiteral("reply"), QStringLiteral("offer")}, {QStringLiteral("bytes"), QStringLiteral("5000")}});
    // With reply=offer and bytes=5000, a check from 1.0.0 gets an offer whose package is
    // downloaded and checked against every field of the offer.
    const QJsonObject r = check(QStringLiteral("1.0.0"));
    ASSERT_EQ(r.value(QStringLiteral("Code")).toInt(-1), 0);
    const QJsonObject d = r.value(QStringLiteral("Data")).toObject();
    EXPECT_EQ(d.value(QStringLiteral("Version")).toString(), QStringLiteral("1.0.1"));
    EXPECT_FALSE(d.value(QStringLiteral("ForcedUpgrade")).toBool());
    EXPECT_TRUE(d.value(QStringLiteral("Url")).toString().startsWith(QStringLiteral("https://")));
    const QByteArray package = download(d);
    ASSERT_EQ(package.size(), 5000);
    EXPECT_EQ(qint64(d.value(QStringLiteral("Size")).toDouble()), 5000);
    // By default the MD5 is upper-case hex; toHex gives lower case, so the expected value is
    // upper-cased.
    EXPECT_EQ(d.value(QStringLiteral("MD5")).toString(),
              QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Md5).toHex().toUpper()));
    // The signed message is four newline-ended lines: the fixed tag, the version, the size in
    // decimal and the lower-case hex SHA-256 of the served package; here
    // "talvorine-update-v1\n1.0.1\n5000\n" followed by 64 hex digits and "\n".
    const QByteArray message = "talvorine-update-v1\n1.0.1\n5000\n" + QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex() + "\n";
    EXPECT_TRUE(verifies(publicKey(), message, d.value(QStringLiteral("Signature")).toString().toLatin1()));
    // downloads counts the one download made above.
    EXPECT_EQ(json(call(QStringLiteral("GET"), QStringLiteral("/__control/update"))).value(QStringLiteral("downloads")).toInt(), 1);
}

TEST_F(UpdateRoutesTest, EachSettingSpoilsItsOwnPartOfTheOffer)
{
    // Each case pairs settings with checks run on the offer's data, the downloaded package, and
    // whether the signature verifies over a message built from the offer's own Version and Size.
    struct Case
    {
        QMap<QString, QString> fields;
        std::function<void(const QJsonObject &data, const QByteArray &package, bool signatureHolds)> expect;
    };
    // md5Of gives lower-case hex, so the checks upper- or lower-case the offer's value where case
    // must not matter.
    const auto md5Of = [](const QByteArray &p) { return QString::fromLatin1(QCryptographicHash::hash(p, QCryptographicHash::Md5).toHex()); };
    // The forced, older and 7.2 cases still verify because the message uses the version the offer
    // states; equal offers the client's own 1.0.0; size=wrong states one byte more than was
    // served.
    const Case cases[] = {
        {{{QStringLiteral("reply"), QStringLiteral("forced")}},
         [](const QJsonObject &d, const QByteArray &, bool ok) { EXPECT_TRUE(d.value(QStringLiteral("ForcedUpgrade")).toBool()); EXPECT_TRUE(ok); }},
        {{{QStringLiteral("version"), QStringLiteral("older")}},
         [](const QJsonObject &d, const QByteArray &, bool ok) { EXPECT_EQ(d.value(QStringLiteral("Version")).toString(), QStringLiteral("0.9999.9999")); EXPECT_TRUE(ok); }},
        {{{QStringLiteral("version"), QStringLiteral("equal")}},
         [](const QJsonObject &d, const QByteArray &, bool) { EXPECT_EQ(d.value(QStringLiteral("Version")).toString(), QStringLiteral("1.0.0")); }},
        {{{QStringLiteral("version"), QStringLiteral("7.2")}},
         [](const QJsonObject &d, const QByteArray &, bool ok) { EXPECT_EQ(d.value(QStringLiteral("Version")).toString(), QStringLiteral("7.2")); EXPECT_TRUE(ok); }},
        {{{QStringLiteral("md5"), QStringLiteral("lower")}},
         [&](const QJsonObject &d, const QByteArray &p, bool) { EXPECT_EQ(d.value(QStringLiteral("MD5")).toString(), md5Of(p)); }},
        {{{QStringLiteral("md5"), QStringLiteral("wrong")}},
         [&](const QJsonObject &d, const QByteArray &p, bool) { EXPECT_NE(d.value(QStringLiteral("MD5")).toString().toLower(), md5Of(p)); }},
        {{{QStringLiteral("md5"), QStringLiteral("absent")}},
         [](const QJsonObject &d, const QByteArray &, bool) { EXPECT_FALSE(d.contains(QStringLiteral("MD5"))); }},
        {{{QStringLiteral("package"), QStringLiteral("tampered")}},
         [&](const QJsonObject &d, const QByteArray &p, bool ok) {
             // With package=tampered the served length still equals Size, but its hash differs
             // from the stated MD5, and the signature, checked over the served package's hash,
             // fails.
             EXPECT_EQ(p.size(), qint64(d.value(QStringLiteral("Size")).toDouble()));
             EXPECT_NE(d.value(QStringLiteral("MD5")).toString().toLower(), md5Of(p));
             EXPECT_FALSE(ok);
         }},
        {{{QStringLiteral("signature"), QStringLiteral("bad")}},
         [](const QJsonObject &d, const QByteArray &, bool ok) { EXPECT_EQ(QByteArray::fromBase64(d.value(QStringLiteral("Signature")).toString().toLatin1()).size(), 64); EXPECT_FALSE(ok); }},
        {{{QStringLiteral("signature"), QStringLiteral("absent")}},
         [](const QJsonObject &d, const QByteArray &, bool) { EXPECT_FALSE(d.contains(QStringLiteral("Signature"))); }},
        {{{QStringLiteral("size"), QStringLiteral("wrong")}},
         [](const QJsonObject &d, const QByteArray &p, bool) { EXPECT_EQ(qint64(d.value(QStringLiteral("Size")).toDouble()), p.size() + 1); }},
        {{{QStringLiteral("scheme"), QStringLiteral("http")}},
         [](const QJsonObject &d, const QByteArray &, bool) { EXPECT_TRUE(d.value(QStringLiteral("Url")).toString().startsWith(QStringLiteral("http://"))); }},
    };
    // Each case starts with a reset so settings from the previous case do not carry over.
    for (const Case &c : cases) {
        // The trace names the case by its first setting, such as "md5=wrong".
        SCOPED_TRACE(c.fields.firstKey().toStdString() + "=" + c.fields.first().toStdString());
        call(QStringLiteral("POST"), QStringLiteral("/__control/reset"));
        QMap<QString, QString> fields = c.fields;
        // reply=offer is added unless the case sets its own reply, so every case gets an offer to
        // spoil.
        if (!fields.contains(QStringLiteral("reply")))
            fields.insert(QStringLiteral("reply"), QStringLiteral("offer"));
        ASSERT_EQ(set(fields).status, 200);
        const QJsonObject d = check().value(QStringLiteral("Data")).toObject();
        const QByteArray package = download(d);
        const QByteArray message = UpdateSigner::offerMessage(d.value(QStringLiteral("Version")).toString(), qint64(d.value(QStringLiteral("Size")).toDouble()),
                                                              QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex());
        c.expect(d, package, verifies(publicKey(), message, d.value(QStringLiteral("Signature")).toString().toLatin1()));
    }
}

TEST(UpdateSignerTest, TheKeyIsMadeOncePrivateAndReusedAndItsPublicHalfGoesIntoTheInfo)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QString error;
    QStringList created;
    // On an empty directory ensure makes a new key and reports its file name, relative to the
    // directory, in created.
    const auto first = UpdateSigner::ensure(tmp.path(), &error, &created);
    ASSERT_TRUE(first) << error.toStdString();
    EXPECT_EQ(created, QStringList{QStringLiteral("update-signing-key.pem")});
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(UpdateSigner::keyPath(tmp.path())).constData(), &st), 0);
    // Only the owner's read and write bits are set on the key file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    created.clear();
    // The second call creates nothing and loads the same key, so created stays empty and the
    // public halves match.
    const auto again = UpdateSigner::ensure(tmp.path(), &error, &created);
    ASSERT_TRUE(again);
    EXPECT_TRUE(created.isEmpty());
    EXPECT_EQ(again->publicKeyBase64(), first->publicKeyBase64());
    EXPECT_EQ(QByteArray::fromBase64(first->publicKeyBase64()).size(), 32);
    // A signature from the reloaded key verifies under the first key's public half, so both calls
    // hold one key pair.
    EXPECT_TRUE(verifies(first->publicKeyBase64(), "m", again->signBase64("m")));

    // A file that is not an Ed25519 key is replaced.
    QFile f(UpdateSigner::keyPath(tmp.path()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("not a key");
    f.close();
    // Over a file that does not hold an Ed25519 key, ensure succeeds with a new key pair.
    const auto replaced = UpdateSigner::ensure(tmp.path(), &error, &created);
    ASSERT_TRUE(replaced);
    EXPECT_NE(replaced->publicKeyBase64(), first->publicKeyBase64());

    // The public key given to infoFor is published unchanged under UPDATE_PUBLIC_KEY.
    const QJsonObject info = DevInfo::infoFor(1234, QStringLiteral("ca.pem"), "pem", replaced->publicKeyBase64());
    EXPECT_EQ(info.value(QStringLiteral("UPDATE_PUBLIC_KEY")).toString().toLatin1(), replaced->publicKeyBase64());
}
