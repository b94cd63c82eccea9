// The picture text of picture-code replies: any text decodes to an image or to nothing, never
// crashes, and a decoded image is never empty.

#include "FuzzSupport.h"

#include "core/TRVPictureText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::ensureApp();
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    for (const QString &text : {QString::fromUtf8(bytes), QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64()),
                                QString::fromLatin1(bytes)}) {
        const QImage image = TRVPictureText::decode(text);
        FuzzSupport::check(image.isNull() || (image.width() > 0 && image.height() > 0), "a decoded picture has pixels");
    }
    return 0;
}
