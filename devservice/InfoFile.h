#pragma once
// The Info override devservice writes for the client (DATA/info.json, read by the client through
// TALVORINE_INFO): every service address pointing at this devservice, the public key of the
// encrypted request fields and the CA file the client must trust. Also DATA/port.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace DevInfo {

/// "RSA_PUBLICKEY" form of a text: the decimal character codes of its bytes joined by ",".
QString charCodes(const QByteArray &text);

/// The Info settings that point the client at devservice on `port`; "UPDATE_PUBLIC_KEY" (the
/// update offers' key, Base64 of the raw Ed25519 key) when `updatePublicKey` is set.
QJsonObject infoFor(quint16 port, const QString &caFile, const QByteArray &publicKeyPem, const QByteArray &updatePublicKey = {});

/// Writes DATA/info.json (mode 0644).
bool writeInfo(const QString &dataDir, const QJsonObject &info, QString *error);
/// Writes DATA/port ("<port>\n"), atomically, once the server listens.
bool writePort(const QString &dataDir, quint16 port, QString *error);

QString infoPath(const QString &dataDir);
QString portPath(const QString &dataDir);

}  // namespace DevInfo
