/*
 * Checks that ArchiveCodec writes archives byte for byte as rawArchive builds them: four magic
 * bytes, a version, the key, then the QVariant in QDataStream's Qt 5.15 format. It also checks
 * that the codec reads back only plain data stored under the matching key. rawArchive can also
 * build archives the codec would never write, so each refusal case can be fed straight to decode.
 * Those cases are a stored image, another version, missing magic, truncation, nesting that is too
 * deep, inflated element counts and an unusable date. Each must come back as an invalid QVariant,
 * not a failure or a crash.
 */
#include "TestSupport.h"

#include "core/ArchiveCodec.h"

#include <QDataStream>
#include <QDateTime>
#include <QImage>
#include <QIODevice>

#include <gtest/gtest.h>

namespace {
// Archive bytes as the stream operators write them, with any QVariant inside.
QByteArray rawArchive(const QVariant &object, const QString &key, quint32 version = 1)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The stream version is pinned because the test requires the codec's output to equal these
    // bytes, and another version could encode the QVariant differently.
    out.setVersion(QDataStream::Qt_5_15);
    out.writeRawData("TRVA", 4);
    // The version goes in as a quint32 and the key as a QString, so a refusal case can change just
    // one field and keep the rest valid.
    out << version << key << object;
    return bytes;
}
}  // namespace

TEST(ArchiveCodecTest, PlainDataReadsBackAndEverythingElseReadsAsNothing)
{
    // Covers every plain kind at once, nested two levels deep: map, list, bool, string, raw bytes
    // holding a zero byte, a UTC date, a double and a string list.
    const QVariant nested = QVariantMap{{QStringLiteral("a"), 1},
                                        {QStringLiteral("b"), QVariantList{true, QStringLiteral("x"), QByteArray("\0\1", 2),
                                                                            QDateTime::fromMSecsSinceEpoch(0, Qt::UTC), 2.5,
                                                                            QStringList{QStringLiteral("s")}}}};
    // Each sample must round-trip under key k and must read as nothing under any other key.
    for (const QVariant &plain : {QVariant(QStringLiteral("cipher text")), nested, QVariant(qint64(-5))}) {
        const auto bytes = ArchiveCodec::encode(plain, QStringLiteral("k"));
        ASSERT_TRUE(bytes);
        EXPECT_EQ(*bytes, rawArchive(plain, QStringLiteral("k")));  // the format written before
        EXPECT_EQ(ArchiveCodec::decode(*bytes, QStringLiteral("k")), plain);
        EXPECT_FALSE(ArchiveCodec::decode(*bytes, QStringLiteral("other")).isValid());
    }

    // The two truncation cases are cut from this valid archive: dropping the first byte breaks the
    // magic, and dropping the last byte breaks the payload.
    const QByteArray good = rawArchive(QStringLiteral("x"), QStringLiteral("k"));
    const struct
    {
        const char *name;
        QByteArray bytes;
    } refused[] = {
        {"an image inside", rawArchive(QImage(2, 2, QImage::Format_RGB32), QStringLiteral("k"))},
        {"an image inside a list", rawArchive(QVariantList{1, QImage(1, 1, QImage::Format_RGB32)}, QStringLiteral("k"))},
        {"another version", rawArchive(QStringLiteral("x"), QStringLiteral("k"), 2)},
        {"no magic", good.mid(1)},
        {"cut short", good.left(good.size() - 1)},
        {"empty", QByteArray()},
    };
    for (const auto &c : refused)
        EXPECT_FALSE(ArchiveCodec::decode(c.bytes, QStringLiteral("k")).isValid()) << c.name;
    // encode refuses the same non-plain content that decode refuses, and returns an empty
    // optional.
    EXPECT_FALSE(ArchiveCodec::encode(QImage(1, 1, QImage::Format_RGB32), QStringLiteral("k")));

    // Nesting deeper than 32 levels is refused rather than followed.
    QVariant deep = 1;
    // After 40 wraps the integer sits 40 lists deep, past the 32 levels decode will follow.
    for (int i = 0; i < 40; ++i)
        deep = QVariantList{deep};
    EXPECT_FALSE(ArchiveCodec::decode(rawArchive(deep, QStringLiteral("k")), QStringLiteral("k")).isValid());
}

// A list that claims more elements than the file holds is refused without reserving room for them.
TEST(ArchiveCodecTest, ClaimedCountsAreNotTrusted)
{
    // For each container type, the type id is written by hand after the key, as the QVariant
    // operator would write it. A zero null flag follows, then a count of 0xFFFFFFFF with no
    // elements after it.
    for (const quint32 type : {quint32(QMetaType::QStringList), quint32(QMetaType::QVariantList), quint32(QMetaType::QVariantMap)}) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_5_15);
        out.writeRawData("TRVA", 4);
        out << quint32(1) << QStringLiteral("k") << type << qint8(0) << quint32(0xFFFFFFFF);
        EXPECT_FALSE(ArchiveCodec::decode(bytes, QStringLiteral("k")).isValid()) << type;
    }
}

// Found by fuzz_archive_reader: a stored date in a time zone Qt does not know read back as a date
// that crashed when written again. Such a date is refused.
TEST(ArchiveCodecTest, DateInAnUnknownZoneIsRefused)
{
    // A char array keeps the embedded zero bytes; sizeof counts them plus the literal's own
    // terminating zero, which the next line drops.
    static const char bytes[] = "\x54\x52\x56\x41\x00\x00\x00\x01\x00\x00\x00\x24\x00\x73\x00\x74\x00\x6f\x00\x72\x00\x61\x00\x67\x00\x65\x00\x55\x00\x73\x00\x65\x00\x72\x00\x49\x00\x6e\x00\x66\x00\x6f\x00\x4b\x00\x65\x00\x79\x00\x00\x00\x09\x00\x00\x00\x00\x03\x00\x00\x00\x01\x00\x01\x00\x00\x00\x0a\x00\x00\x00\x00\x02\x00\x78\x00\x00\x00\x10\x00\x00\x00\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x00\x00\x00\x25\x54\x52\x56\x41\x3d\x8c\x00\x00\x00\x00\x00\x00\x00\x00";
    const QVariant v = ArchiveCodec::decode(QByteArray(bytes, int(sizeof bytes) - 1), QStringLiteral("storageUserInfoKey"));
    // Encoding is tried first so that, if decode ever accepts such a date, the crash on writing it
    // again also shows up in this test.
    if (v.isValid()) {
        EXPECT_TRUE(ArchiveCodec::encode(v, QStringLiteral("storageUserInfoKey")).has_value());
    }
    EXPECT_FALSE(v.isValid());
}
