// No secret can be recovered from a log: against devservice, the client sends the bodies of a
// password sign-in and an SMS-code sign-in, a password change and a password reset, reads a
// sign-in reply (protected block) and signs in with its token, sends requests with the token in
// an address, and goes through an authenticating proxy. Then every log file written is decrypted
// with the service's private key (as the operator would read it) and none of the secret values
// is found in it, in clear or in the files' bytes; devservice's own log holds none either. A page
// on the bridge passes the token and the ticket to OpenLocalBrowser, appToast and writeLogs (the
// session's token and contact token bare and in every shape the redaction rule knows), joins a
// meeting from a record with its password, and the live API's reply (its push address and stream
// key) is read and logged too.

#include "DevserviceFixture.h"
#include "FakeHttpServer.h"
#include "LogReader.h"
#include "ServiceAnswer.h"
#include "TestSupport.h"

#include "core/AES.h"
#include "core/TRVGetConfig.h"
#include "core/TRVLoginManager.h"
#include "core/TRVMeetingService.h"
#include "core/TRVNetworkService.h"
#include "core/TRVProxyInfo.h"
#include "core/TRVUserInfo.h"
#include "core/TRVUtil.h"
#include "DesktopOpens.h"
#include "main/AppDelegate.h"
#include "main/LaunchLink.h"
#include "main/TRVJSOCHelper.h"
#include "main/TRVPageAddress.h"
#include "platform/FileLogger.h"
#include "platform/Paths.h"
#include "platform/SystemProxy.h"
#include "platform/TRVLogs.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonObject>
#include <QWebFrame>
#include <QWebView>

#include <gtest/gtest.h>

namespace {

using TestSupport::captureAnswer;
using TestSupport::waitForAnswer;

class SecretsInLogsE2E : public DevserviceFixture
{
protected:
    void SetUp() override
    {
        DevserviceFixture::SetUp();
        if (setUpStopped())
            return;
        TRVGetConfig::readConfig();  // the service's addresses and public key from devservice
        m_logger = addClientFileLogger(Paths::logsDir(), 4096);  // several files, each with its own key line
        ASSERT_TRUE(AES::startLogEncryption().size() > 100) << "the service key did not load";
        SystemProxy::setInstance(std::make_shared<FakeSystemProxy>());
    }
    void TearDown() override
    {
        SystemProxy::setInstance(nullptr);
        DevserviceFixture::TearDown();
    }

    /// A form POST through the client's HTTP facade; the reply (or nothing on failure).
    QVariant post(const QVariantMap &body, const QString &path, const QString &base = QString())
    {
        bool done = false;
        QVariant reply;
        TRVUtil::postInfo(
            body, base, path,
            [&](const std::shared_ptr<TRVHttpTask> &, const QVariant &r) {
                done = true;
                reply = r;
            },
            [&](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &) { done = true; });
        EXPECT_TRUE(spinUntil(
            [&] {
                TestSupport::scheduler().runPending();
                return done;
            },
            15000))
            << path.toStdString();
        return reply;
    }
    /// Every message of every log file, decrypted with devservice's private key.
    QStringList decryptedMessages(QString *rawBytes)
    {
        LogHub::flush();
        QFile keyFile(m_data + QStringLiteral("/rsa-private.pem"));
        EXPECT_TRUE(keyFile.open(QIODevice::ReadOnly));
        const QString privatePem = QString::fromLatin1(keyFile.readAll());
        QStringList messages;
        QDirIterator it(Paths::logsDir(), {QStringLiteral("*.log*")}, QDir::Files);
        int files = 0;
        while (it.hasNext()) {
            const QString path = it.next();
            ++files;
            LogReader reader;
            EXPECT_TRUE(reader.read(path, privatePem)) << reader.error.toStdString();
            messages << reader.messages();
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                *rawBytes += QString::fromUtf8(f.readAll());
        }
        EXPECT_GE(files, 2) << "the run should have rolled over";
        return messages;
    }

    std::shared_ptr<RollingFileLogger> m_logger;
};

TEST_F(SecretsInLogsE2E, NoSecretValueReachesAnyLogFile)
{
    QStringList secrets;
    const QString device = TRVUtil::uuidString();
    const QString mobile = Demo::kMobile;
    const QString password = QStringLiteral("Pw-Secret-7781x");
    const QString smsCode = QStringLiteral("482915");
    const QString newPassword = QStringLiteral("NewPw-Secret-2291y");
    const QString pictureCode = QStringLiteral("pic-Secret-5521");
    secrets << password << smsCode << newPassword << pictureCode;

    // Signed fields as the sign-in requests build them: the ciphertexts are secrets too.
    auto signedFields = [&](const QString &plain) {
        const QString t = TRVUtil::getNowTimeTimestamp3();
        const QString enc = TRVUtil::encryptString(plain, t).value_or(QString());
        EXPECT_FALSE(enc.isEmpty());
        secrets << enc;
        return std::make_pair(enc, t);
    };
    const auto mobileEnc = signedFields(mobile);
    const auto pwdEnc = signedFields(password);
    const QString sign = TRVUtil::createSign(mobile, pwdEnc.second);
    secrets << sign;
    const QString rid = pwdEnc.second + QLatin1Char('_') + device;

    // 1. Password sign-in and SMS-code sign-in bodies.
    post({{QStringLiteral("Device"), QStringLiteral("3")}, {QStringLiteral("mobile"), mobileEnc.first},
          {QStringLiteral("Password"), pwdEnc.first}, {QStringLiteral("VCode"), pictureCode},
          {QStringLiteral("DeviceUUID"), device}, {QStringLiteral("PwdLevel"), 1}, {QStringLiteral("Sign"), sign},
          {QStringLiteral("RID"), rid}},
         QStringLiteral("auth/loginByPwd"));
    const auto smsEnc = signedFields(smsCode);
    post({{QStringLiteral("Device"), QStringLiteral("3")}, {QStringLiteral("mobile"), mobileEnc.first},
          {QStringLiteral("VCode"), smsEnc.first}, {QStringLiteral("DeviceUUID"), device}},
         QStringLiteral("auth/loginByVCode"));

    // 2. Password change and reset, with every spelling of the fields.
    post({{QStringLiteral("OldPassword"), password}, {QStringLiteral("NewPassword"), newPassword},
          {QStringLiteral("newPwd"), newPassword}, {QStringLiteral("passwd"), password}},
         QStringLiteral("user/changePwd"));
    post({{QStringLiteral("mobile"), mobile}, {QStringLiteral("SmsCode"), smsCode}, {QStringLiteral("Code"), smsCode},
          {QStringLiteral("NewPassword"), newPassword}, {QStringLiteral("pwd"), newPassword}},
         QStringLiteral("user/resetPwd"));

    // 3. A sign-in reply with its protected block, read by the client: the user's tokens.
    const QVariant reply = post({{QStringLiteral("deviceUUID"), device}}, QStringLiteral("signInReply"),
                                TRVGetConfig::returnModel().domain + QStringLiteral("/__control/"));
    const QJsonObject data = QJsonObject::fromVariantMap(reply.toMap().value(QStringLiteral("Data")).toMap());
    ASSERT_TRUE(data.contains(QStringLiteral("CId")));
    secrets << data.value(QStringLiteral("Options")).toString() << data.value(QStringLiteral("CId")).toString();
    const auto readable = TRVUserInfo::decryptRequestInfo(QJsonObject{}, data, mobile);
    ASSERT_TRUE(readable);
    const auto user = TRVUserInfo::fromJSON(readable->value(QStringLiteral("Data")));
    ASSERT_TRUE(user && !user->Token().isEmpty());
    secrets << user->Token() << user->ContactToken << user->ApiTicket;
    TRVLoginManager::sharedManager().setUserInfo(std::make_shared<TRVUserInfo>(*user));

    // 4. Signed-in requests: the token in the header, in a body and in an address.
    TestSupport::ServiceAnswer gif;
    TRVMeetingService::requestVCodeGifWithParams({{QStringLiteral("Token"), user->Token()}}, captureAnswer(gif));
    ASSERT_TRUE(waitForAnswer(gif, 15000));
    TRVMeetingService::sendInviteStatus({{QStringLiteral("Token"), user->Token()}, {QStringLiteral("Status"), 1}});
    bool got = false;
    TRVUtil::getInfo({{QStringLiteral("access_token"), user->ApiTicket}, {QStringLiteral("page"), 1}},
                     QStringLiteral("user/getOption"),
                     [&](const std::shared_ptr<TRVHttpTask> &, const QVariant &) { got = true; },
                     [&](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &) { got = true; });
    ASSERT_TRUE(spinUntil([&] { TestSupport::scheduler().runPending(); return got; }, 15000));

    // 4b. A page on the bridge passes the token and the ticket in what it hands over.
    {
        TestSupport::DesktopOpens desktop;  // nothing is really opened
        QWebView view;
        TRVJSOCHelper bridge(&view);
        view.page()->mainFrame()->setHtml(QStringLiteral("<html><body></body></html>"),
                                          QUrl(TRVPageAddress::pageUrl(QStringLiteral("meeting"))));
        TestSupport::processEvents();
        ASSERT_EQ(view.page()->mainFrame()->evaluateJavaScript(QStringLiteral("typeof app.GetToken")).toString(),
                  QStringLiteral("function"));
        const QString token = user->Token(), ticket = user->ApiTicket;
        const QString script = QStringLiteral(
            "var t=%1, k=%2;"
            "app.OpenLocalBrowser(JSON.stringify({url:'https://help.example/p?token='+t+'&ticket='+k}));"
            "app.OpenLocalBrowser(JSON.stringify({url:'https://u:'+t+'@help.example/'}));"
            "app.appToast('session token='+t+' ticket='+k);"
            "app.writeLogs(JSON.stringify({Level:'info',Tag:1,Message:'page token='+t+' ApiTicket='+k}));"
            "app.writeLogs(JSON.stringify({Level:'info',Tag:1,Message:JSON.stringify({Token:t,ApiTicket:k})}));"
            "app.writeLogs('{\"Token\":\"'+t+'\"}');")
                                   .arg(QStringLiteral("\"%1\"").arg(token), QStringLiteral("\"%1\"").arg(ticket));
        view.page()->mainFrame()->evaluateJavaScript(script);
        // The session's own token and contact token in every shape a page may write them: bare
        // (a toast has no name to hide it by), after "Bearer", after "token:", in JSON with text
        // around it, as a name/value object, as a pair, under names written with zero-width or
        // fullwidth characters. Then a join from a page whose record carries the meeting password.
        const QString shapes = QStringLiteral(
            "var t=%1, c=%2, w=function(m){app.writeLogs(JSON.stringify({Level:'info',Tag:1,Message:m}));};"
            "app.appToast(t); app.appToast(c);"
            "w('auth Bearer '+t); w('token: '+t+' contact: '+c); w('sent {\"Token\":\"'+t+'\"} to the page');"
            "w('header '+JSON.stringify({name:'token',value:t})); w('pair '+JSON.stringify(['ContactToken',c]));"
            "w('to\u200bken='+t); w('\uff54\uff4f\uff4b\uff45\uff4e: '+t); w('plain '+c+' at the end');"
            "w('https://'+t+'@h.example/');"
            "app.writeLogs('broken {\"token\":\"'+t+'\", \"x\":');")
                                   .arg(QStringLiteral("\"%1\"").arg(token), QStringLiteral("\"%1\"").arg(user->ContactToken));
        view.page()->mainFrame()->evaluateJavaScript(shapes);
        TRVLoginManager::sharedManager().setIsSDKLoginSuccess(true);
        const QString meetingPassword = QStringLiteral("MeetPwd-Secret-3307m");
        secrets << meetingPassword;
        view.page()->mainFrame()->evaluateJavaScript(
            QStringLiteral("app.JoinMeeting(JSON.stringify({MeetingId:'9002',MeetingNo:'900200300',Topic:'t',"
                           "Password:'%1',OwnerId:'someone'}));")
                .arg(meetingPassword));
        TestSupport::scheduler().advance(3000);  // the toast's delay
        TestSupport::processEvents();
        // The calls ran: the addresses went to the (recording) desktop.
        EXPECT_FALSE(desktop.urls.isEmpty());
    }

    // 4d. A join link with its meeting password, handed over as the desktop would.
    const QString joinPassword = QStringLiteral("JoinPwd-Secret-5521k");
    secrets << joinPassword;
    AppDelegate::shared().applicationOpenLinkText(LaunchLink::scheme() + QStringLiteral("://join?num=123456789&pwd=") +
                                                  joinPassword);
    TestSupport::scheduler().advance(200);

    // 4c. The live API's reply: its push address and stream key let anyone broadcast.
    const QString pushKey = QStringLiteral("PushKey-Secret-4471q"), streamKey = QStringLiteral("StreamKey-Secret-8812w");
    const QString pushUrl = QStringLiteral("rtmp://push.example/live/") + pushKey;
    secrets << pushKey << streamKey;
    const QString control = TRVGetConfig::returnModel().domain + QStringLiteral("/__control/");
    post({{QStringLiteral("MeetingId"), QStringLiteral("9001")}, {QStringLiteral("LiveStatus"), 1},
          {QStringLiteral("PushUrl"), pushUrl}, {QStringLiteral("StreamKey"), streamKey}},
         QStringLiteral("live"), control);
    const QVariant live = post({{QStringLiteral("Id"), QStringLiteral("9001")}, {QStringLiteral("Type"), 1}},
                               QStringLiteral("live/getUrls"), TRVGetConfig::returnModel().domain + QStringLiteral("/live/"));
    EXPECT_EQ(live.toMap().value(QStringLiteral("Data")).toMap().value(QStringLiteral("StreamKey")).toString(), streamKey)
        << "the live reply was read";

    // 5. Through an authenticating proxy (the record's password is a secret as well).
    const QString proxyPassword = QStringLiteral("Proxy-Secret-6613z");
    secrets << proxyPassword << QString::fromLatin1(QByteArray("proxyuser:" + proxyPassword.toUtf8()).toBase64());
    FakeHttpProxy proxy("proxyuser", proxyPassword.toUtf8());
    const TRVProxyInfo record(QStringLiteral("127.0.0.1"), QString::number(proxy.port()), QStringLiteral("proxyuser"),
                              proxyPassword);
    record.archive();  // the keychain may be missing here: the record is still in use for this run
    UserDefaults::standard().setBool(QStringLiteral("UseProxy"), true);
    EXPECT_EQ(TRVNetworkService::setwebproxyWith(record), 0);
    TestSupport::ServiceAnswer viaProxy;
    TRVMeetingService::requestIMToken_urlWithParams({{QStringLiteral("Password"), password}}, captureAnswer(viaProxy));
    ASSERT_TRUE(waitForAnswer(viaProxy, 15000));
    EXPECT_TRUE(viaProxy.model.has_value()) << viaProxy.message.toStdString();
    post({{QStringLiteral("OldPassword"), password}, {QStringLiteral("NewPassword"), newPassword}},
         QStringLiteral("user/changePwd"));
    EXPECT_GE(proxy.forwardedCount(), 2);
    ASSERT_TRUE(spinUntil([] { TestSupport::scheduler().runPending(); return TRVHttpTask::tasksInFlight().isEmpty(); }, 15000));

    // 6. Read every log file as the operator would, and look for every secret.
    QString raw;
    const QStringList messages = decryptedMessages(&raw);
    const QString all = messages.join(QLatin1Char('\n'));
    // The logs are not empty: the requests, their addresses and their redacted fields are there.
    EXPECT_TRUE(all.contains(QLatin1String("auth/loginByPwd")));
    EXPECT_TRUE(all.contains(QLatin1String("user/resetPwd")));
    EXPECT_TRUE(all.contains(QLatin1String("access_token=<redacted>")));
    EXPECT_TRUE(all.contains(QLatin1String("\"NewPassword\":\"<redacted>\"")));
    EXPECT_TRUE(all.contains(QLatin1String("\"DeviceUUID\":\"") + device));
    // What the page and the link handed over was logged, redacted.
    EXPECT_TRUE(all.contains(QLatin1String("OpenLocalBrowser"))) << "the bridge's calls were not logged";
    EXPECT_TRUE(all.contains(QLatin1String("appToast"))) << "the toast was not logged";
    EXPECT_TRUE(all.contains(QLatin1String("page token="))) << "the page's log lines were not written";
    EXPECT_TRUE(all.contains(QLatin1String("auth Bearer <redacted>"))) << "the shapes were not written";
    EXPECT_TRUE(all.contains(QLatin1String("JoinMeeting:"))) << "the join was not logged";
    EXPECT_TRUE(all.contains(QLatin1String("900200300"))) << "the join's record was not logged";
    EXPECT_TRUE(all.contains(QLatin1String("num=123456789")) || all.contains(QLatin1String("\"num\":\"123456789\"")))
        << "the join link was not logged";
    for (const QString &s : secrets) {
        ASSERT_FALSE(s.isEmpty());
        EXPECT_FALSE(all.contains(s)) << "a decrypted log holds the secret " << s.toStdString();
        EXPECT_FALSE(raw.contains(s)) << "a log file holds the secret " << s.toStdString();
    }

    // devservice's own log of the same requests holds none of the plain secrets either.
    QFile serviceLog(m_data + QStringLiteral("/devservice.log"));
    if (serviceLog.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromUtf8(serviceLog.readAll());
        EXPECT_TRUE(text.contains(QLatin1String("/api/user/resetPwd")));
        for (const QString &s : secrets)
            EXPECT_FALSE(text.contains(s)) << "devservice logged the secret " << s.toStdString();
    }
    TRVUtil::deletKeychainItem(QStringLiteral("storageProxy"));
}

}  // namespace
