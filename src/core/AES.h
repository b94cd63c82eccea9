#pragma once
// The per-launch log key, the log-line cipher, and the password cipher.
//
// Log lines: every message is AES-128-CBC (PKCS7) encrypted under the per-launch key (16 random
// letters and digits) with the log initialisation vector of the "LOG_AES_IV" setting, and written
// as Base64. The key itself goes into the log only RSA-encrypted with the service's public key, on
// the line "#QRK=<Base64>", which startLogEncryption() also puts into the header of every new log
// file so that each file can be read on its own.
//
// Password cipher: AES-256-CBC (PKCS7, all-zero initialisation vector) under SHA-256 of the
// password; equal inputs give equal output.

#include <QByteArray>
#include <QString>

#include <optional>

class AES
{
public:
    static void setRandomStr(const QString &key);
    static QString randomStr();
    /// n characters drawn uniformly from [a-zA-Z0-9] with the system's cryptographic random source;
    /// "" for n <= 0.
    static QString createRandomWithlength(int n);

    /// AES-128-CBC of the line's UTF-8 bytes under `key` and the log initialisation vector.
    static std::optional<QByteArray> encryptAESLog(const QString &line, const QString &key);
    /// Base64 of encryptAESLog(line, randomStr()); "" when there is no per-launch key or it fails.
    /// The logging framework calls it through the hook "AES"/"encryptLogMsg".
    static QString encryptLogMsg(const QString &line);
    /// The inverse of encryptAESLog.
    static std::optional<QByteArray> decryptAESLogWithData(const QByteArray &cipher, const QString &key);

    static std::optional<QString> encrypt(const QString &text, const QString &password);
    /// Base64-decodes (skipping characters outside the alphabet), decrypts, reads UTF-8; nothing
    /// when it does not decrypt.
    static std::optional<QString> decrypt(const QString &text, const QString &password);

    /// The log initialisation vector (the "LOG_AES_IV" setting as a 16-byte buffer).
    static QByteArray logIV();

    /// Start-up step of log encryption: draws the per-launch key, registers encryptLogMsg as the
    /// encryptor "AES"/"encryptLogMsg", writes the "#QRK=" line (in clear: the hook is not named
    /// yet) and then names the hook to TRVLogs. Returns the "#QRK=" line. When the service's public
    /// key is unusable the key part is empty: the lines stay encrypted, an error is logged, and the
    /// clear key is never written anywhere.
    static QString startLogEncryption();
    /// The "#QRK=" line made by the last startLogEncryption() ("" before). Thread-safe: the
    /// rolling file logger's header writer puts it at the top of every new file.
    static QString logKeyLine();
    /// Registers encryptLogMsg with TRVLogs under "AES"/"encryptLogMsg" (idempotent).
    static void registerLogEncryptor();
};
