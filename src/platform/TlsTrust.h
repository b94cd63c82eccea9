#pragma once
// The trust settings of the client's HTTPS connections.
//
// Peer verification is always on. The trusted authorities are the system's, plus those in the
// PEM file named by the Info setting "EXTRA_CA_FILE" when that setting is present and not empty
// (devservice's info.json names its own CA there; the built-in Info leaves it empty). A file that
// cannot be read or holds no certificate is logged and ignored: the system authorities remain.
// The extra authorities join Qt's process-wide default trust, whose system authorities Qt looks up
// on demand during a handshake (none is parsed up front). The configuration is built once and
// cached; Singletons::resetAll() drops the cache and takes the extra authorities out of Qt's
// default again.

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>

class QNetworkRequest;

class TlsTrust
{
public:
    static constexpr const char *kExtraCaFileKey = "EXTRA_CA_FILE";

    /// The SSL configuration for every HTTPS request of the client.
    static QSslConfiguration clientConfiguration();
    /// Sets clientConfiguration() on `request`.
    static void apply(QNetworkRequest &request);

    /// The authorities read from "EXTRA_CA_FILE" (empty when the setting is empty or unusable).
    static QList<QSslCertificate> extraCaCertificates();
    /// Why "EXTRA_CA_FILE" was not used; empty when it was used or not set.
    static QString extraCaError();
};
