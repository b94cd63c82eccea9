// Sign-in replies of devservice over verified HTTPS, read by the client's decryption: every kind
// of protection word gives the demo account's record; spoiled, short and mismatched blocks are
// refused for their own reason. Key and initialisation vector are also worked out here by hand
// from "CId", so that the wire layout is checked independently of the shared layout code.

#include "DevserviceFixture.h"
#include "TestSupport.h"

#include "core/Configuration.h"
#include "core/HostStorage.h"
#include "core/NSStringEncryption.h"
#include "core/TRVUserInfo.h"
#include "core/TRVUtil.h"
#include "platform/Bundle.h"
#include "platform/TlsTrust.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

using Error = TRVUserInfo::DecryptError;

const QString kCId = QStringLiteral("AAAABBBBCCCCDDDDEEEEFFFFGGGGHHHH");

struct Reply
{
    int status = 0;
    QString errorText;
    QJsonObject body;
};

class SignInReplyE2E : public DevserviceFixture
{
protected:
    void SetUp() override
    {
        DevserviceFixture::SetUp();
        if (setUpStopped())
            return;
        TestSupport::useRealTime();
        m_device = TRVUtil::uuidString();
    }

    Reply call(const QString &path, const QList<QPair<QString, QString>> &fields, bool get = false)
    {
        QNetworkRequest request(QUrl(API::domain() + QStringLiteral("/__control/") + path));
        request.setSslConfiguration(TlsTrust::clientConfiguration());
        QNetworkReply *reply = nullptr;
        if (get) {
            reply = m_manager.get(request);
        } else {
            request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
            QUrlQuery form;
            form.setQueryItems(fields);
            reply = m_manager.post(request, form.toString(QUrl::FullyEncoded).toUtf8());
        }
        QSignalSpy finished(reply, &QNetworkReply::finished);
        Reply out;
        if (!finished.wait(kWaitMs) && finished.isEmpty()) {
            reply->abort();
            ADD_FAILURE() << path.toStdString() << ": no reply within " << kWaitMs << " ms";
        }
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.errorText = reply->errorString();
        out.body = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return out;
    }

    /// The sign-in reply's "Data" for this device.
    QJsonObject signInData(const QString &cversion, const QString &tamper = QString(), const QString &cid = kCId)
    {
        QList<QPair<QString, QString>> fields{{QStringLiteral("deviceUUID"), m_device}, {QStringLiteral("tamper"), tamper}};
        if (!cversion.isEmpty())
            fields.append({QStringLiteral("cversion"), cversion});
        if (!cid.isEmpty())
            fields.append({QStringLiteral("cid"), cid});
        const Reply r = call(QStringLiteral("signInReply"), fields);
        EXPECT_EQ(r.status, 200) << r.errorText.toStdString();
        EXPECT_EQ(r.body.value(QStringLiteral("Code")), QJsonValue(0));
        EXPECT_EQ(r.body.value(QStringLiteral("Message")), QJsonValue(QStringLiteral("success")));
        return r.body.value(QStringLiteral("Data")).toObject();
    }

    QJsonObject sessions() { return call(QStringLiteral("sessions"), {}, true).body.value(QStringLiteral("sessions")).toObject(); }

    /// The record of the demo account, as the sign-in builds it.
    void expectDemoRecord(const QJsonObject &readable)
    {
        EXPECT_EQ(readable.value(QStringLiteral("CheckMobile")).toString(), Demo::kMobile);
        EXPECT_EQ(readable.value(QStringLiteral("CheckDeviceUUID")).toString(), m_device);
        const std::optional<TRVUserInfo> user = TRVUserInfo::fromJSON(readable.value(QStringLiteral("Data")));
        ASSERT_TRUE(user);
        EXPECT_EQ(user->UserId, Demo::kUserId);
        EXPECT_EQ(user->EnterpriseId, Demo::kEnterpriseId);
        EXPECT_EQ(user->IMId, Demo::kMobile);
        EXPECT_EQ(user->UserName, Demo::kUserName);
        EXPECT_EQ(user->Email, Demo::kEmail);
        EXPECT_EQ(user->HaveContacts, QStringLiteral("1"));
        EXPECT_EQ(user->MeetingCapability, 100);
        EXPECT_FALSE(user->IsTrial);
        EXPECT_TRUE(user->OpenSubtitle);
        EXPECT_EQ(user->Groups.size(), 1);
        EXPECT_GT(user->ContactExpires, QDateTime::currentSecsSinceEpoch());
        EXPECT_FALSE(user->ApiTicket.isEmpty());
        EXPECT_FALSE(user->ContactToken.isEmpty());
        // The session token is one the service issued to this account.
        EXPECT_EQ(user->Token().size(), 32);
        EXPECT_EQ(sessions().value(user->Token()), QJsonValue(Demo::kUserId));
        // Both ends derive the same messaging password.
        const QString imToken = QString::fromLatin1(
            QCryptographicHash::hash((Demo::kUserId + Demo::kEnterpriseId).toUtf8(), QCryptographicHash::Md5).toHex().left(20));
        EXPECT_EQ(user->imToken(), imToken);
        EXPECT_EQ(readable.value(QStringLiteral("Data")).toObject().value(QStringLiteral("imToken")).toString(), imToken);
    }

    QString m_device;
    QNetworkAccessManager m_manager;
};

TEST_F(SignInReplyE2E, EveryWordDecryptsIntoTheDemoRecord)
{
    struct Case { qint64 word; const char *cipher; const char *key; const char *iv; };
    const Case cases[] = {
        {0, nullptr, nullptr, nullptr},                          // not protected
        {6, nullptr, nullptr, nullptr},                          // cipher bits without bit 0: not protected
        {3, "AES", "AAAABBBBAAAABBBB", "AAAABBBBAAAABBBB"},      // pieces 0 from the start
        {5, "DES", "AAAABBBB", "AAAABBBB"},
        {123, "AES", "DDDDEEEEDDDDEEEE", "DDDDEEEEDDDDEEEE"},    // pieces 3 from the start
        {93, "DES", "DDDDEEEE", "CCCCDDDD"},                     // key piece 3, IV piece 2
        {179, "AES", "FFFFEEEEFFFFEEEE", "BBBBCCCCBBBBCCCC"},    // key piece 2 from the end, IV piece 1
        {363, "AES", "BBBBCCCCBBBBCCCC", "EEEEDDDDEEEEDDDD"},    // IV piece 3 from the end
        {165, "DES", "HHHHGGGG", "BBBBCCCC"},                    // key piece 0 from the end
        {509, "DES", "EEEEDDDD", "EEEEDDDD"},                    // both piece 3 from the end
        {2563, "AES", "AAAABBBBAAAABBBB", "AAAABBBBAAAABBBB"},   // 3 with unused high bits set
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        const QJsonObject data = signInData(QString::number(c.word));
        EXPECT_EQ(qint64(data.value(QStringLiteral("CVersion")).toDouble()), c.word);
        EXPECT_EQ(data.value(QStringLiteral("CId")).toString(), kCId);
        if (c.cipher) {
            ASSERT_FALSE(data.contains(QStringLiteral("Data"))) << "the record never travels in clear";
            const QString options = data.value(QStringLiteral("Options")).toString();
            const std::optional<QString> plain = qstrcmp(c.cipher, "AES") == 0
                ? NSStringEncryption::aesDecryptWithKey(options, QLatin1String(c.key), QLatin1String(c.iv))
                : NSStringEncryption::desDecryptWithKey(options, QLatin1String(c.key), QLatin1String(c.iv));
            ASSERT_TRUE(plain) << "key " << c.key << " IV " << c.iv;
            EXPECT_TRUE(QJsonDocument::fromJson(plain->toUtf8()).object().contains(QStringLiteral("Data")));
        } else {
            EXPECT_FALSE(data.contains(QStringLiteral("Options")));
        }
        Error error = Error::NoData;
        const std::optional<QJsonObject> readable = TRVUserInfo::decryptRequestInfo(QJsonObject{}, data, Demo::kMobile, &error);
        ASSERT_TRUE(readable);
        EXPECT_EQ(error, Error::None);
        expectDemoRecord(*readable);
    }

    // The reply the sign-in endpoints will give: a random word and a random CId.
    const QJsonObject random = signInData(QString(), QString(), QString());
    EXPECT_NE(random.value(QStringLiteral("CId")).toString(), kCId);
    EXPECT_TRUE(random.contains(QStringLiteral("Options")));
    const std::optional<QJsonObject> readable = TRVUserInfo::decryptRequestInfo(QJsonObject{}, random, Demo::kMobile);
    ASSERT_TRUE(readable);
    expectDemoRecord(*readable);
}

TEST_F(SignInReplyE2E, SpoiledShortAndMismatchedBlocksAreRefused)
{
    struct Case { const char *tamper; Error error; };
    const Case cases[] = {
        {"flip", Error::NotDecrypted},     {"truncate", Error::NotDecrypted}, {"shortCId", Error::ShortCId},
        {"notObject", Error::NotAnObject}, {"mobile", Error::MobileMismatch}, {"device", Error::DeviceMismatch},
    };
    for (const char *word : {"3", "165", "509", "363"}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string("word ") + word + " tamper " + c.tamper);
            const QJsonObject data = signInData(QLatin1String(word), QLatin1String(c.tamper));
            Error error = Error::None;
            EXPECT_FALSE(TRVUserInfo::decryptRequestInfo(QJsonObject{}, data, Demo::kMobile, &error));
            EXPECT_EQ(error, c.error);
        }
    }
    // Unprotected replies carry the binding in clear, and it is checked all the same.
    for (const Case &c : {Case{"mobile", Error::MobileMismatch}, Case{"device", Error::DeviceMismatch}}) {
        Error error = Error::None;
        EXPECT_FALSE(TRVUserInfo::decryptRequestInfo(QJsonObject{}, signInData(QStringLiteral("0"), QLatin1String(c.tamper)), Demo::kMobile, &error));
        EXPECT_EQ(error, c.error) << c.tamper;
    }
    // Protected without a cipher: nothing readable.
    Error error = Error::None;
    EXPECT_FALSE(TRVUserInfo::decryptRequestInfo(QJsonObject{}, signInData(QStringLiteral("1")), Demo::kMobile, &error));
    EXPECT_EQ(error, Error::NotAnObject);

    // A sound reply for another account (the attempt's number differs) or another device.
    const QJsonObject sound = signInData(QStringLiteral("179"));
    EXPECT_FALSE(TRVUserInfo::decryptRequestInfo(QJsonObject{}, sound, QStringLiteral("13900000000"), &error));
    EXPECT_EQ(error, Error::MobileMismatch);
    QJsonObject otherDevice = signInData(QStringLiteral("179"));
    HostStorage::saveUUID(QUuid::createUuid().toString(QUuid::WithoutBraces));
    EXPECT_FALSE(TRVUserInfo::decryptRequestInfo(QJsonObject{}, otherDevice, Demo::kMobile, &error));
    EXPECT_EQ(error, Error::DeviceMismatch);

    // A request the service cannot answer gets a plain error and makes no session.
    const int sessionsBefore = sessions().size();
    for (const auto &fields : {QList<QPair<QString, QString>>{{QStringLiteral("cversion"), QStringLiteral("0")}, {QStringLiteral("tamper"), QStringLiteral("flip")}},
                               QList<QPair<QString, QString>>{{QStringLiteral("cversion"), QStringLiteral("abc")}}}) {
        const Reply r = call(QStringLiteral("signInReply"), fields);
        EXPECT_EQ(r.status, 400);
        EXPECT_FALSE(r.body.value(QStringLiteral("error")).toString().isEmpty());
    }
    EXPECT_EQ(sessions().size(), sessionsBefore);
}

}  // namespace
