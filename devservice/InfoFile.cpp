/*
 * Builds and stores the connection info the client reads: infoFor maps one local port to every
 * service address and adds the RSA key as byte codes and the CA file's absolute path. writeInfo
 * and writePort save that info and the bare port as info.json and port in the data folder, each
 * through an atomic write with mode 0644.
 */
#include "InfoFile.h"

#include "FileUtil.h"

#include <QDir>
#include <QJsonDocument>
#include <QStringList>

namespace DevInfo {

// Each byte as its unsigned decimal code, comma-separated: "AB" gives "65,66", and bytes above 127
// stay positive through the unsigned char cast; empty text gives an empty string.
QString charCodes(const QByteArray &text)
{
    QStringList codes;
    codes.reserve(text.size());
    for (const char c : text)
        codes.append(QString::number(static_cast<unsigned char>(c)));
    return codes.join(QLatin1Char(','));
}

QJsonObject infoFor(quint16 port, const QString &caFile, const QByteArray &publicKeyPem, const QByteArray &updatePublicKey)
{
    const QString host = QStringLiteral("127.0.0.1:%1").arg(port);
    QJsonObject info;
    info.insert(QStringLiteral("API_BASE_URL"), host + QStringLiteral("/api"));
    info.insert(QStringLiteral("API_H5_URL"), host + QStringLiteral("/h5"));
    info.insert(QStringLiteral("API_DOMAIN_URL"), host);
    info.insert(QStringLiteral("API_IM_URL"), host + QStringLiteral("/im/"));
    // Live-stream paths are appended to this address without a separator.
    info.insert(QStringLiteral("API_LIVE_URL"), host + QStringLiteral("/live/"));
    info.insert(QStringLiteral("API_CONTACT_URL"), host + QStringLiteral("/contact"));
    info.insert(QStringLiteral("RSA_PUBLICKEY"), charCodes(publicKeyPem));
    // UPDATE_PUBLIC_KEY is written only when a key is given; the other keys are always present.
    if (!updatePublicKey.isEmpty())
        info.insert(QStringLiteral("UPDATE_PUBLIC_KEY"), QString::fromLatin1(updatePublicKey));
    info.insert(QStringLiteral("DIALUP_ENV"), QStringLiteral("dev"));
    // A relative CA path is resolved against the working directory at the time of this call.
    info.insert(QStringLiteral("EXTRA_CA_FILE"), QDir(caFile).absolutePath());
    // The probe framework posts usage reports here.
    info.insert(QStringLiteral("PROBE_REPORT_URL"), QStringLiteral("https://") + host + QStringLiteral("/probe/report"));
    for (const char *key : {"IP_SERVICE_HOST", "IP_REPORT_HOST", "LOG_UPLOAD_HOST", "COLLECT_LOG_HOST", "NETDETECT_ACCOUNT_HOST",
                            "NETDETECT_LAUNCHER_HOST", "NETDETECT_H5_HOST", "NETDETECT_IM_HOST", "NETDETECT_CAPI_HOST"})
        info.insert(QString::fromLatin1(key), host);
    // The mini-app page lives on another origin than the service's pages (it never gets `app`).
    info.insert(QStringLiteral("MINI_APP_BASE_URL"), QStringLiteral("https://localhost:%1/miniapp").arg(port));
    return info;
}

QString infoPath(const QString &dataDir) { return QDir(dataDir).absoluteFilePath(QStringLiteral("info.json")); }
QString portPath(const QString &dataDir) { return QDir(dataDir).absoluteFilePath(QStringLiteral("port")); }

bool writeInfo(const QString &dataDir, const QJsonObject &info, QString *error)
{
    return DevFiles::writeAtomically(infoPath(dataDir), QJsonDocument(info).toJson(QJsonDocument::Indented), 0644, error);
}

bool writePort(const QString &dataDir, quint16 port, QString *error)
{
    // The port as decimal text with a trailing newline, e.g. 8443 gives "8443\n".
    return DevFiles::writeAtomically(portPath(dataDir), QByteArray::number(port) + '\n', 0644, error);
}

}  // namespace DevInfo
