// Log encryption end to end: the client's start-up step writes encrypted lines through the
// rolling file logger, and the test's own reader gets every message back with the private key.

#include "CryptoTestSupport.h"
#include "TestSupport.h"

#include "core/AES.h"
#include "platform/FileLogger.h"
#include "platform/TRVLogs.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace CryptoTest;

namespace {
class LogEncryptionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        logger = addClientFileLogger(dir.path(), 2048);  // a few lines per file: the run rolls over
    }
    void TearDown() override
    {
        LogHub::flush();
        LogHub::removeAllLoggers();
    }
    QStringList files() const
    {
        return logger->logFiles();  // oldest first
    }
    QString allText() const
    {
        QString t;
        for (const QString &f : files()) {
            QFile file(f);
            file.open(QIODevice::ReadOnly);
            t += QString::fromUtf8(file.readAll());
        }
        return t;
    }

    QTemporaryDir dir;
    std::shared_ptr<RollingFileLogger> logger;
};
}  // namespace

TEST_F(LogEncryptionTest, EveryFileDecryptsOnItsOwnWithThePrivateKey)
{
    installServicePublicKey();
    const QString keyLine = AES::startLogEncryption();
    ASSERT_TRUE(keyLine.startsWith(QLatin1String("#QRK=")));
    ASSERT_GT(keyLine.size(), 100);
    ASSERT_TRUE(TRVLogs::encryptionActive());

    QStringList sent;
    for (int i = 0; i < 60; ++i) {
        const QString m = QStringLiteral("line %1 | with a bar, 会议 and \"quotes\"").arg(i);
        sent << m;
        if (i % 7 == 0)
            TRVLogs::logLevelError(m, TRVLogs::TagError);
        else
            TRVLogs::logLevelInfo(m, TRVLogs::TagStartup);
    }
    LogHub::flush();

    const QStringList paths = files();
    ASSERT_GE(paths.size(), 3) << "the run should have rolled over";
    QStringList got;
    for (const QString &p : paths) {
        LogReader reader;
        ASSERT_TRUE(reader.read(p, testKeyPair().privatePkcs8Pem)) << reader.error.toStdString();
        EXPECT_EQ(reader.key, AES::randomStr());
        got << reader.messages();
    }
    EXPECT_EQ(got.join(QLatin1Char('\n')).toStdString(), sent.join(QLatin1Char('\n')).toStdString());
    // Neither the messages nor the per-launch key appear in clear anywhere.
    const QString text = allText();
    EXPECT_FALSE(text.contains(QStringLiteral("with a bar")));
    EXPECT_FALSE(text.contains(AES::randomStr()));

    // The wrong private key reads nothing.
    EvpPkeyPtr other(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(1024)));
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, other.get(), nullptr, nullptr, 0, nullptr, nullptr);
    LogReader wrong;
    EXPECT_FALSE(wrong.read(paths.first(), bioText(bio)));
    BIO_free(bio);
}

TEST_F(LogEncryptionTest, UnusableServiceKeyKeepsLinesEncryptedAndNeverWritesTheKey)
{
    // No configuration record: the service key is unusable.
    const QString keyLine = AES::startLogEncryption();
    EXPECT_EQ(keyLine, QStringLiteral("#QRK="));
    TRVLogs::logLevelInfo(QStringLiteral("a private detail"), TRVLogs::TagStartup);
    LogHub::flush();
    const QString text = allText();
    EXPECT_FALSE(text.contains(QStringLiteral("a private detail")));
    EXPECT_FALSE(text.contains(AES::randomStr()));
    EXPECT_TRUE(text.contains(QStringLiteral("log key could not be encrypted")));  // errors are written
}
