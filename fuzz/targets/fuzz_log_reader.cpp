// Reading an encrypted client log: the "#QRK=" line (the per-launch key, RSA-encrypted with the
// service key) and the "datetime|level|tags|message" lines whose message is the Base64 of the
// line cipher. The seeds are lines enciphered under FuzzSupport::logKey(), so mutations reach the
// padding and text checks; "#QRK=" lines are decrypted with an RSA key made for the run.

#include "FuzzSupport.h"

#include "core/AES.h"
#include "core/NSStringEncryption.h"
#include "core/RsaManager.h"

#include <QStringList>

#include <openssl/evp.h>

namespace {

// A 1024-bit RSA key (the service's size) made once per run.
EVP_PKEY *fuzzKey()
{
    static EvpPkeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(1024)));
    return key.get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::ensureApp();
    FuzzSupport::check(fuzzKey() != nullptr, "fuzz RSA key loads");
    const QStringList lines = QString::fromUtf8(FuzzSupport::bytes(data, size)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QString key = FuzzSupport::logKey();
    for (const QString &line : lines) {
        const int at = line.indexOf(QLatin1String("#QRK="));
        if (at >= 0) {
            const auto wrapped = NSStringEncryption::decodeBase64Data(line.mid(at + 5).trimmed().toLatin1());
            if (wrapped)
                if (const auto plain = RsaManager::decryptWithKey(fuzzKey(), *wrapped))
                    key = QString::fromUtf8(*plain);
            continue;
        }
        const QStringList parts = line.split(QLatin1Char('|'));
        if (parts.size() != 4)
            continue;
        const auto cipher = NSStringEncryption::decodeBase64Data(parts[3].toLatin1());
        if (!cipher)
            continue;
        if (const auto plain = AES::decryptAESLogWithData(*cipher, key)) {
            // What decrypts re-encrypts to the same cipher text under the same key.
            const auto again = AES::encryptAESLog(QString::fromUtf8(*plain), key);
            if (QString::fromUtf8(*plain).toUtf8() == *plain)
                FuzzSupport::check(again && *again == *cipher, "log line cipher round trip");
        }
    }
    return 0;
}
