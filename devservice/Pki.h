#pragma once
// devservice's keys and certificates, kept in its data folder:
//   ca.pem / ca-key.pem           its own certificate authority (the client trusts it only through
//                                 the Info setting "EXTRA_CA_FILE")
//   server.pem / server-key.pem   the HTTPS certificate for 127.0.0.1 and localhost, signed by the CA
//   rsa-private.pem / rsa-public.pem  the RSA 2048 key pair of the encrypted request fields
// Missing or unusable pieces are created; good ones are reused. Private keys are mode 0600.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct DevPkiFiles
{
    QString caCert;
    QString caKey;
    QString serverCert;
    QString serverKey;
    QString rsaPrivate;
    QString rsaPublic;

    static DevPkiFiles in(const QString &dataDir);
};

class DevPki
{
public:
    /// Makes sure every file above exists and is usable. `created` receives the names of the
    /// files written by this call. False (with `error`) when something cannot be created.
    static bool ensure(const QString &dataDir, QString *error, QStringList *created = nullptr);

    /// Certificates within this many days of their end are replaced.
    static constexpr int kRenewDays = 30;
    static constexpr int kCaDays = 3650;
    static constexpr int kServerDays = 825;
    static constexpr int kFieldKeyBits = 2048;
};
