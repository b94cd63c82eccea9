/*
 * Generates a four-character answer from a fixed 20-character alphabet, renders it as an in-memory
 * 80 x 32 24-bit BMP, and checks typed replies against it. `picture` fills a noisy light
 * background and stamps each character's 5 x 7 glyph, enlarged three times, in a random dark
 * colour at a slightly random height. It then writes the BMP header and padded bottom-up rows
 * through `putLe`. `pictureText` wraps those bytes as a Base64 data URL, and `matches` compares
 * answers without regard to case.
 */
#include "PictureCode.h"

#include <QRandomGenerator>

#include <array>

namespace {
const char kAlphabet[] = "0123456789ACEFHKPRTX";

// 5 x 7 glyphs, one byte per row (low 5 bits, leftmost pixel = bit 4).
std::array<quint8, 7> glyph(QChar c)
{
    switch (c.toLatin1()) {
    case '0': return {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E};
    case '1': return {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E};
    case '2': return {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F};
    case '3': return {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E};
    case '4': return {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02};
    case '5': return {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E};
    case '6': return {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E};
    case '7': return {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08};
    case '8': return {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E};
    case '9': return {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C};
    case 'A': return {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11};
    case 'C': return {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E};
    case 'E': return {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F};
    case 'F': return {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10};
    case 'H': return {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11};
    case 'K': return {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11};
    case 'P': return {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10};
    case 'R': return {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11};
    case 'T': return {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04};
    case 'X': return {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11};
    // Characters without a glyph draw nothing and leave a blank slot in the picture.
    default: return {0, 0, 0, 0, 0, 0, 0};
    }
}

// Appends the low `bytes` bytes of `v`, least significant first. With 3 bytes a pixel 0xRRGGBB
// becomes blue, green, red, which is the order BMP uses.
void putLe(QByteArray &b, quint32 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}
}  // namespace

QString PictureCode::newAnswer()
{
    QString out;
    for (int i = 0; i < 4; ++i)
        out += QLatin1Char(kAlphabet[QRandomGenerator::global()->bounded(int(sizeof(kAlphabet) - 1))]);
    return out;
}

QByteArray PictureCode::picture(const QString &answer)
{
    constexpr int W = 80, H = 32, scale = 3;
    std::array<std::array<quint32, W>, H> px{};
    QRandomGenerator *rng = QRandomGenerator::global();
    for (auto &row : px)
        for (auto &p : row)
            p = 0xF0F0F0 - (rng->bounded(24) * 0x010101);
    // Only the first four characters are drawn; a shorter answer leaves the remaining slots as
    // background.
    for (int i = 0; i < answer.size() && i < 4; ++i) {
        const auto g = glyph(answer.at(i).toUpper());
        // Slots start at x = 4, 23, 42, 61 and each glyph is 5*3 = 15 pixels wide, so the last one
        // ends at x = 75. y0 is 4..8 and a glyph is 21 pixels high, so the lowest row is 28.
        const int x0 = 4 + i * 19, y0 = 4 + rng->bounded(5);
        // Red and green stay below 120 and blue below 160, all darker than the background's
        // minimum of 217.
        const quint32 colour = (quint32(rng->bounded(120)) << 16) | (quint32(rng->bounded(120)) << 8) | quint32(rng->bounded(160));
        for (int gy = 0; gy < 7; ++gy)
            for (int gx = 0; gx < 5; ++gx)
                if (g[gy] & (0x10 >> gx))
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx) {
                            const int x = x0 + gx * scale + dx, y = y0 + gy * scale + dy;
                            // With the current sizes the glyphs stay inside the image; this check
                            // keeps writes in bounds if the offsets or the scale grow.
                            if (x < W && y < H)
                                px[y][x] = colour;
                        }
    }
    const int rowBytes = (W * 3 + 3) & ~3;
    QByteArray b("BM");
    // Total file size: 54 + 240*32 = 7734 bytes.
    putLe(b, 54 + rowBytes * H, 4);
    putLe(b, 0, 4);
    // Pixel data starts after the 14-byte file header and the 40-byte info header.
    putLe(b, 54, 4);
    putLe(b, 40, 4);
    putLe(b, W, 4);
    putLe(b, H, 4);
    putLe(b, 1, 2);
    putLe(b, 24, 2);
    // Compression 0 means uncompressed. 2835 pixels per metre is about 72 dpi.
    putLe(b, 0, 4);
    putLe(b, rowBytes * H, 4);
    putLe(b, 2835, 4);
    putLe(b, 2835, 4);
    putLe(b, 0, 4);
    putLe(b, 0, 4);
    for (int y = H - 1; y >= 0; --y) {  // bottom-up rows
        for (int x = 0; x < W; ++x)
            putLe(b, px[y][x], 3);  // blue, green, red
        b.append(QByteArray(rowBytes - W * 3, '\0'));
    }
    return b;
}

QString PictureCode::pictureText(const QString &answer)
{
    // Base64 output is plain ASCII, so the Latin-1 conversion loses nothing.
    return QStringLiteral("data:image/bmp;base64,") + QString::fromLatin1(picture(answer).toBase64());
}

bool PictureCode::matches(const QString &answer, const QString &typed)
{
    // An empty stored answer never matches anything. Only whitespace around the typed text is
    // ignored.
    return !answer.isEmpty() && answer.compare(typed.trimmed(), Qt::CaseInsensitive) == 0;
}
