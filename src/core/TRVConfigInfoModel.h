#pragma once
// The configuration record: the service addresses and the service's public key, built once at
// launch from the bundle settings and held by the session state.

#include <QMetaType>
#include <QString>

class TRVConfigInfoModel
{
    Q_GADGET
    Q_PROPERTY(QString environment MEMBER environment)
    Q_PROPERTY(QString domain MEMBER domain)
    Q_PROPERTY(QString capi MEMBER capi)
    Q_PROPERTY(QString app MEMBER app)
    Q_PROPERTY(QString liveApi MEMBER liveApi)
    Q_PROPERTY(QString IM_URL MEMBER IM_URL)
    Q_PROPERTY(QString contact MEMBER contact)
    Q_PROPERTY(bool isHtml MEMBER isHtml)
    Q_PROPERTY(QString envKey1 MEMBER envKey1)
    Q_PROPERTY(QString appkey MEMBER appkey)
    Q_PROPERTY(QString appSecret MEMBER appSecret)

public:
    QString environment;  // never filled
    QString domain;
    QString capi;
    QString app;
    QString liveApi;
    QString IM_URL;
    QString contact;
    bool isHtml = false;  // never set
    QString envKey1;      // PEM text of the service's RSA public key
    QString appkey;       // never set
    QString appSecret;    // never set

    /// Every field with its value, for the "ConfigModel-%@" console line.
    QString description() const;
};
Q_DECLARE_METATYPE(TRVConfigInfoModel)
