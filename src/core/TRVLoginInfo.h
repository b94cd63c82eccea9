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
    /// The request body of the kind, built afresh on each call; empty for the base record.
    virtual QJsonObject requestInfo() const { return QJsonObject(); }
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
};
