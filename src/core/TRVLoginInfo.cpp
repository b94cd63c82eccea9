/*
 * Builds the request body for each sign-in kind on top of a shared set of device members. Account,
 * password and SMS code go out as RSA cipher text through rsaOrEmpty. A registration body is
 * signed and encrypted over "account_access" with one millisecond time stamp, and carries the IP
 * kept by the login manager when it has one.
 */
#include "core/TRVLoginInfo.h"

#include "core/RsaManager.h"
#include "core/TRVDevice.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUtil.h"
#include "core/TRVUtilHttp.h"

std::shared_ptr<TRVLoginInfo> TRVLoginInfo::initialWith(quint64 type)
{
    // Each derived constructor sets loginType itself; any type other than 0, 1 or 2 gives null, so
    // callers must check the result.
    switch (type) {
    case Password:
        return std::make_shared<TRVPasswordLoginInfo>();
    case MsgCode:
        return std::make_shared<TRVMsgCodeLoginInfo>();
    case Register:
        return std::make_shared<TRVRegisterInfo>();
    default:
        return nullptr;
    }
}

QJsonObject TRVLoginInfo::commonBody()
{
    return QJsonObject{
        {QStringLiteral("Device"), QStringLiteral("3")},
        {QStringLiteral("Lang"), TRVDevice::jsFommartLanguage()},
        {QStringLiteral("OS"), TRVDevice::fetchSystemVersion() + QStringLiteral("|") + TRVDevice::SystemName()},
        {QStringLiteral("Version"), TRVDevice::fetchVersion()},
        {QStringLiteral("DeviceUUID"), TRVUtil::uuidString()},
    };
}

QString TRVLoginInfo::rsaOrEmpty(const QString &text)
{
    const std::optional<QString> cipher = RsaManager::encryptString(text);
    // When encryption fails, the member is still sent, as "".
    return cipher ? *cipher : QString("");
}

QString TRVPasswordLoginInfo::requestUrl() const { return QStringLiteral("auth/loginByPwd"); }

QJsonObject TRVPasswordLoginInfo::requestInfo() const
{
    QJsonObject body = commonBody();
    body.insert(QStringLiteral("Password"), rsaOrEmpty(access));
    body.insert(QStringLiteral("mobile"), rsaOrEmpty(account));
    // A null picture code is sent as the text "".
    body.insert(QStringLiteral("VCode"), Vcode.isNull() ? QString("") : Vcode);
    body.insert(QStringLiteral("PwdLevel"), 1);
    return body;
}

QString TRVMsgCodeLoginInfo::requestUrl() const { return QStringLiteral("auth/loginByVCode"); }

QJsonObject TRVMsgCodeLoginInfo::requestInfo() const
{
    QJsonObject body = commonBody();
    body.insert(QStringLiteral("mobile"), rsaOrEmpty(account));
    body.insert(QStringLiteral("VCode"), rsaOrEmpty(access));
    return body;
}

QString TRVRegisterInfo::requestUrl() const { return QStringLiteral("auth/regAutoLoginEncode"); }

QJsonObject TRVRegisterInfo::requestInfo() const { return requestInfoAt(TRVUtil::getNowTimeTimestamp3()); }

QJsonObject TRVRegisterInfo::requestInfoAt(const QString &t) const
{
    // For account "a" and code "1234", s is "a_1234". Sign and CipherText both use s with the same
    // time stamp `t`, which also starts RID.
    const QString s = account + QStringLiteral("_") + access;
    QJsonObject body = commonBody();
    body.insert(QStringLiteral("RID"), t + QStringLiteral("_") + TRVUtil::uuidString());
    body.insert(QStringLiteral("Sign"), TRVUtilHttp::createSign(s, t));
    // CipherText is left out of the body when encryption gives nothing.
    if (const std::optional<QString> cipher = TRVUtilHttp::encryptString(s, t))
        body.insert(QStringLiteral("CipherText"), *cipher);
    const QString ip = TRVLoginManager::sharedManager().ip();
    // IP is sent only once the login manager has one.
    if (!ip.isEmpty())
        body.insert(QStringLiteral("IP"), ip);
    return body;
}
