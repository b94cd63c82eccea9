/*
 * Exercises DevPki::ensure and DevInfo. ensure fills a folder with a CA, a server certificate
 * signed by that CA, the keys for both and an RSA key pair. DevInfo builds and writes the client's
 * connection file and port file. Certificates are read back with OpenSSL and verified the way a
 * TLS client would verify them, for an IP address or a host name. File modes are read with POSIX
 * stat. The reuse test runs ensure several times on one folder, damaging a single file between
 * runs and checking which files are rebuilt and which keep their bytes.
 */
#include "FileUtil.h"
#include "InfoFile.h"
#include "OpenSslPtr.h"
#include "Pki.h"

#include <openssl/pem.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// PEM_read_bio_X509 returns null on bad or missing PEM, so a damaged file gives a null X509Ptr.
// Callers check for that before use.
X509Ptr loadCert(const QString &path)
{
    const QByteArray pem = DevFiles::readAll(path);
    BioPtr bio = memoryBio(pem);
    return X509Ptr(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

// Keeps only the permission bits (mask 0777), dropping the file type and the setuid, setgid and
// sticky bits. Returns 0 when stat fails, and 0 matches no expected mode.
unsigned modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 0777;
}

/// Verifies `leaf` against `ca` as a TLS client would for `host` (IP or name).
bool verifiesFor(X509 *leaf, X509 *ca, const char *host, bool isIp)
{
    // The store trusts only ca, and no untrusted chain is passed (nullptr). The leaf must
    // therefore be signed directly by the CA.
    std::unique_ptr<X509_STORE, OpenSslDeleter<X509_STORE, X509_STORE_free>> store(X509_STORE_new());
    X509_STORE_add_cert(store.get(), ca);
    std::unique_ptr<X509_STORE_CTX, OpenSslDeleter<X509_STORE_CTX, X509_STORE_CTX_free>> ctx(X509_STORE_CTX_new());
    X509_STORE_CTX_init(ctx.get(), store.get(), leaf, nullptr);
    X509_VERIFY_PARAM *param = X509_STORE_CTX_get0_param(ctx.get());
    // The SSL_SERVER purpose requires the leaf to be usable as a TLS server certificate.
    // X509_V_FLAG_X509_STRICT makes OpenSSL apply its stricter certificate checks.
    X509_VERIFY_PARAM_set_purpose(param, X509_PURPOSE_SSL_SERVER);
    X509_VERIFY_PARAM_set_flags(param, X509_V_FLAG_X509_STRICT);
    if (isIp)
        X509_VERIFY_PARAM_set1_ip_asc(param, host);
    else
        X509_VERIFY_PARAM_set1_host(param, host, 0);
    // X509_verify_cert returns 1 only on success. Both 0 and negative error returns count as
    // false.
    return X509_verify_cert(ctx.get()) == 1;
}

QByteArray fileBytes(const QString &path) { return DevFiles::readAll(path); }

class DevPkiTest : public ::testing::Test
{
protected:
    // QTemporaryDir deletes the folder when the test ends. dir() names a "data" subfolder that
    // does not exist yet, so ensure has to create it, and its 0700 mode is checked.
    QTemporaryDir tmp;
    QString dir() const { return tmp.filePath(QStringLiteral("data")); }
};

TEST_F(DevPkiTest, FirstRunCreatesEverythingPrivateKeysOwnerOnly)
{
    QString error;
    QStringList created;
    ASSERT_TRUE(DevPki::ensure(dir(), &error, &created)) << error.toStdString();
    // The first run lists six created files. Private keys must be 0600, certificates and the
    // public key 0644, and the folder 0700.
    EXPECT_EQ(created.size(), 6) << created.join(QLatin1Char(' ')).toStdString();
    const DevPkiFiles f = DevPkiFiles::in(dir());
    for (const QString &key : {f.caKey, f.serverKey, f.rsaPrivate})
        EXPECT_EQ(modeOf(key), 0600u) << key.toStdString();
    for (const QString &pub : {f.caCert, f.serverCert, f.rsaPublic})
        EXPECT_EQ(modeOf(pub), 0644u) << pub.toStdString();
    EXPECT_EQ(modeOf(dir()), 0700u);

    X509Ptr ca = loadCert(f.caCert);
    X509Ptr server = loadCert(f.serverCert);
    ASSERT_TRUE(ca && server);
    EXPECT_TRUE(verifiesFor(server.get(), ca.get(), "127.0.0.1", true));
    EXPECT_TRUE(verifiesFor(server.get(), ca.get(), "localhost", false));
    EXPECT_FALSE(verifiesFor(server.get(), ca.get(), "127.0.0.2", true));
    EXPECT_FALSE(verifiesFor(server.get(), ca.get(), "example.com", false));
    // The public key is in SubjectPublicKeyInfo PEM form ("BEGIN PUBLIC KEY"), not the PKCS#1
    // "BEGIN RSA PUBLIC KEY" form.
    EXPECT_TRUE(fileBytes(f.rsaPublic).startsWith("-----BEGIN PUBLIC KEY-----"));
}

TEST_F(DevPkiTest, LaterRunsReuseGoodFilesAndReplaceBrokenOnes)
{
    QString error;
    ASSERT_TRUE(DevPki::ensure(dir(), &error)) << error.toStdString();
    const DevPkiFiles f = DevPkiFiles::in(dir());
    const QByteArray ca = fileBytes(f.caCert), server = fileBytes(f.serverCert), rsa = fileBytes(f.rsaPrivate),
                     rsaPub = fileBytes(f.rsaPublic);

    // Unchanged second run; a loosened key mode is tightened again.
    QFile::setPermissions(f.rsaPrivate, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    // rsaPrivate was made readable by others just before this run. The second run still creates
    // nothing and keeps every file's bytes, but it restores the mode to 0600.
    QStringList created;
    ASSERT_TRUE(DevPki::ensure(dir(), &error, &created));
    EXPECT_TRUE(created.isEmpty()) << created.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(fileBytes(f.caCert), ca);
    EXPECT_EQ(fileBytes(f.serverCert), server);
    EXPECT_EQ(fileBytes(f.rsaPrivate), rsa);
    EXPECT_EQ(modeOf(f.rsaPrivate), 0600u);

    // A lost server certificate is re-issued by the same CA.
    QFile::remove(f.serverCert);
    created.clear();
    ASSERT_TRUE(DevPki::ensure(dir(), &error, &created));
    // created holds base names, key first. Removing only server.pem also yields a new server key.
    EXPECT_EQ(created, (QStringList{QStringLiteral("server-key.pem"), QStringLiteral("server.pem")}));
    EXPECT_EQ(fileBytes(f.caCert), ca);
    EXPECT_TRUE(verifiesFor(loadCert(f.serverCert).get(), loadCert(f.caCert).get(), "127.0.0.1", true));

    // A corrupt CA means a new CA and a new server certificate; the field keys stay.
    ASSERT_TRUE(DevFiles::writeAtomically(f.caCert, "garbage", 0644, &error));
    ASSERT_TRUE(DevPki::ensure(dir(), &error, &created));
    EXPECT_NE(fileBytes(f.caCert), ca);
    EXPECT_TRUE(verifiesFor(loadCert(f.serverCert).get(), loadCert(f.caCert).get(), "127.0.0.1", true));
    EXPECT_EQ(fileBytes(f.rsaPrivate), rsa);
    EXPECT_EQ(fileBytes(f.rsaPublic), rsaPub);

    // A lost public key is written again from the private one.
    QFile::remove(f.rsaPublic);
    // The public key is rebuilt from the private key, so it comes back byte for byte equal to the
    // original.
    ASSERT_TRUE(DevPki::ensure(dir(), &error));
    EXPECT_EQ(fileBytes(f.rsaPublic), rsaPub);
}

TEST_F(DevPkiTest, UnwritableFolderIsAnError)
{
    // A regular file stands where a folder would have to be, so file + "/sub" cannot be created.
    // ensure must return false and set a message.
    const QString file = tmp.filePath(QStringLiteral("plain-file"));
    ASSERT_TRUE(DevFiles::writeAtomically(file, "x", 0644, nullptr));
    QString error;
    EXPECT_FALSE(DevPki::ensure(file + QStringLiteral("/sub"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(DevInfoTest, InfoPointsEveryAddressAtTheService)
{
    // Each byte becomes its decimal value, and the values are joined with commas: "ABC" gives
    // "65,66,67" and a newline gives 10. Empty input gives a null QString.
    EXPECT_EQ(DevInfo::charCodes("ABC"), QStringLiteral("65,66,67"));
    EXPECT_EQ(DevInfo::charCodes("-\n"), QStringLiteral("45,10"));
    EXPECT_EQ(DevInfo::charCodes(""), QString());

    QTemporaryDir tmp;
    const QByteArray pem = "-----BEGIN PUBLIC KEY-----\nAB==\n-----END PUBLIC KEY-----\n";
    const QJsonObject info = DevInfo::infoFor(4443, tmp.filePath(QStringLiteral("ca.pem")), pem);
    for (const char *key : {"API_BASE_URL", "API_H5_URL", "API_DOMAIN_URL", "API_IM_URL", "API_LIVE_URL", "API_CONTACT_URL"}) {
        const QString v = info.value(QLatin1String(key)).toString();
        EXPECT_TRUE(v.startsWith(QLatin1String("127.0.0.1:4443"))) << key << " " << v.toStdString();
    }
    EXPECT_EQ(info.value(QStringLiteral("API_BASE_URL")).toString(), QStringLiteral("127.0.0.1:4443/api"));
    EXPECT_EQ(info.value(QStringLiteral("API_H5_URL")).toString(), QStringLiteral("127.0.0.1:4443/h5"));
    // EXTRA_CA_FILE is the CA path exactly as passed in, and it must be absolute.
    EXPECT_EQ(info.value(QStringLiteral("EXTRA_CA_FILE")).toString(), tmp.filePath(QStringLiteral("ca.pem")));
    EXPECT_TRUE(QFileInfo(info.value(QStringLiteral("EXTRA_CA_FILE")).toString()).isAbsolute());
    EXPECT_FALSE(info.value(QStringLiteral("DIALUP_ENV")).toString().isEmpty());

    // The client's decoding of "RSA_PUBLICKEY" gives the PEM back.
    QByteArray decoded;
    // Reverses charCodes: the string is split on commas and each number becomes one char, so
    // "45,10" gives "-\n".
    for (const QString &code : info.value(QStringLiteral("RSA_PUBLICKEY")).toString().split(QLatin1Char(',')))
        decoded.append(static_cast<char>(code.toInt()));
    EXPECT_EQ(decoded, pem);

    QString error;
    // The info file must parse back to the same object. The port file must hold the port followed
    // by a newline.
    ASSERT_TRUE(DevInfo::writeInfo(tmp.path(), info, &error)) << error.toStdString();
    ASSERT_TRUE(DevInfo::writePort(tmp.path(), 4443, &error));
    EXPECT_EQ(QJsonDocument::fromJson(DevFiles::readAll(DevInfo::infoPath(tmp.path()))).object(), info);
    EXPECT_EQ(DevFiles::readAll(DevInfo::portPath(tmp.path())), QByteArray("4443\n"));
}

}  // namespace
