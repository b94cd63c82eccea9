#pragma once
// The request record of a sign-in attempt, as the sign-in pages fill it, and the result record
// handed back to them. The three kinds (password, SMS code, registration) derive from
// TRVLoginInfo and supply their own path and body.

#include <QJsonObject>
#include <QString>

#include <memory>

class TRVLoginInfo
{
public:
    enum LoginType : quint64 { Password = 0, MsgCode = 1, Register = 2 };

    virtual ~TRVLoginInfo() = default;

    bool isRemember = false;  // remember account and password (honoured by the password sign-in)
    QString account;          // the mobile number
    QString access;           // the password (type 0) or the SMS code (types 1 and 2)
    quint64 loginType = Password;
    QString Vcode;  // the picture code of the password page, or ""

    /// The service path of the kind; "" for the base record.
    virtual QString requestUrl() const { return QString(); }
    /// The request body of the kind, built afresh on each call (fresh RSA cipher texts every
    /// time); empty for the base record. Building a body has no side effect: the typed password
    /// is remembered only when a sign-in is saved with "remember" ticked.
    virtual QJsonObject requestInfo() const { return QJsonObject(); }

    /// A new record of the kind for `type` (0 password, 1 SMS code, 2 registration) with
    /// `loginType` set; null for any other type.
    static std::shared_ptr<TRVLoginInfo> initialWith(quint64 type);

    /// The members every sign-in body carries: "Device" "3", "Lang", "OS", "Version", "DeviceUUID".
    static QJsonObject commonBody();
    /// Base64 RSA of the UTF-8 bytes of `text` with the service's public key; "" when the
    /// encryption gives nothing.
    static QString rsaOrEmpty(const QString &text);
};

/// Type 0: "auth/loginByPwd".
class TRVPasswordLoginInfo : public TRVLoginInfo
{
public:
    TRVPasswordLoginInfo() { loginType = Password; }
    QString requestUrl() const override;
    QJsonObject requestInfo() const override;
};

/// Type 1: "auth/loginByVCode".
class TRVMsgCodeLoginInfo : public TRVLoginInfo
{
public:
    TRVMsgCodeLoginInfo() { loginType = MsgCode; }
    QString requestUrl() const override;
    QJsonObject requestInfo() const override;
};

/// Type 2: "auth/regAutoLoginEncode".
class TRVRegisterInfo : public TRVLoginInfo
{
public:
    TRVRegisterInfo() { loginType = Register; }
    QString requestUrl() const override;
    QJsonObject requestInfo() const override;
    /// The body for a given time stamp (milliseconds since 1970, decimal text) and UUID (tests).
    QJsonObject requestInfoAt(const QString &timestamp) const;
};

class TRVLoginCallbackInfo
{
public:
    TRVLoginCallbackInfo() = default;
    TRVLoginCallbackInfo(qint64 code, const QString &msg) : code(code), msg(msg) {}
    static TRVLoginCallbackInfo initWithCode(qint64 code, const QString &msg) { return {code, msg}; }

    /// The service's reply code, a transport error's code, 0 when the reply did not decrypt and
    /// for the identity-check request, or -1 for the pages' own network-setting error.
    qint64 code = 0;
    QString msg;
    /// The reply's "Data" member, set only for failures that come with a service reply.
    QJsonObject data;
    /// True when the request did not get the service's reply (no service, a dropped connection,
    /// an HTTP error status, an unreadable body): `msg` is then the transport text for the user
    /// (TRVMeetingService::failureText) and `code` the transport error's code.
    bool transportFailure = false;

    static TRVLoginCallbackInfo transport(qint64 code, const QString &text)
    {
        TRVLoginCallbackInfo r(code, text);
        r.transportFailure = true;
        return r;
    }
};
