// Client utilities: time texts without touching the time zone, the device UUID, conversions,
// image crop, character codes and the progress hub.

#include "TestSupport.h"

#include "core/HostStorage.h"
#include "core/TRVUtil.h"
#include "core/ToastSink.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QDateTime>
#include <QLabel>
#include <QRegularExpression>
#include <QTimeZone>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {
/// Runs the test body in another local time zone and restores the old one.
class ScopedTZ
{
public:
    // Records both the old value and whether TZ was set at all, so the destructor can tell an
    // empty TZ from an unset one; tzset() makes the C library reread TZ, since changing the
    // environment alone does not reach the local-time functions.
    explicit ScopedTZ(const char *tz) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", tz);
        tzset();
    }
    // Puts back the old TZ, or unsets it if it was unset before, then calls tzset() again so later
    // tests see the original zone.
    ~ScopedTZ()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    // Old TZ value, only meaningful when m_had is true.
    QByteArray m_old;
    bool m_had;
};

// Its properties are declared with MEMBER, so the meta-object reads these fields directly;
// `missing` stays a default, null QString, so the test can check that such a value is left out of
// the dictionary.
class ObjectWithProps : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(int count MEMBER count)
    Q_PROPERTY(QVariantList items MEMBER items)
    Q_PROPERTY(QObject *child MEMBER child)
    Q_PROPERTY(QString missing MEMBER missing)
public:
    QString name = QStringLiteral("n");
    int count = 3;
    QVariantList items;
    QObject *child = nullptr;
    QString missing;
};
}  // namespace

// The clock is at 1700000000123 ms. Both interval functions are expected to drop the milliseconds
// and give 1700000000. The three-digit timestamp is expected to be those seconds followed by
// "000", not the real 123 ms.
TEST(TRVUtilTest, TimeStampsFollowTheClock)
{
    TestSupport::clock().setNowMs(1700000000123);
    EXPECT_EQ(TRVUtil::getTimeInterval(), 1700000000);
    EXPECT_EQ(TRVUtil::getUTCTimeInterval(), 1700000000);
    EXPECT_EQ(TRVUtil::getNowTimeTimestamp3(), QStringLiteral("1700000000000"));
}

// Shanghai is a fixed +08:00. Reading "2024-12-31 23:59:59" as local time would give 28800 less
// than 1735689599, so the expected value shows the text is read as UTC. The epoch text, the
// impossible 30 February and non-date text all give 0, so 0 cannot tell failure apart from the
// epoch.
TEST(TRVUtilTest, DateTextsParseInUtcAndNeverChangeTheTimeZone)
{
    ScopedTZ tz("Asia/Shanghai");
    EXPECT_EQ(TRVUtil::getTimeStrWithString(QStringLiteral("2024-12-31 23:59:59")), 1735689599);
    EXPECT_EQ(TRVUtil::getTimeStrWithString(QStringLiteral("1970-01-01 00:00:00")), 0);
    EXPECT_EQ(TRVUtil::getTimeStrWithString(QStringLiteral("2024-02-30 10:00:00")), 0);
    EXPECT_EQ(TRVUtil::getTimeStrWithString(QStringLiteral("yesterday")), 0);

    // The clock is set to 01:02:03.045 UTC. The local texts below are expected to read 09:02:03,
    // eight hours ahead.
    TestSupport::clock().setNowMs(QDateTime(QDate(2024, 3, 5), QTime(1, 2, 3, 45), Qt::UTC).toMSecsSinceEpoch());
    EXPECT_EQ(TRVUtil::getCurrentTimes(), QStringLiteral("2024-03-05 09:02:03"));
    // Asking for the UTC interval between two local reads shows that it leaves the process time
    // zone as it was.
    TRVUtil::getUTCTimeInterval();  // no side effect on local texts
    EXPECT_EQ(TRVUtil::getCurrentTimes(), QStringLiteral("2024-03-05 09:02:03"));
    EXPECT_EQ(TRVUtil::getSystemTime(), QStringLiteral("2024-03-05 09:02:03"));
    // The milliseconds follow a colon and are padded to three digits, so 45 shows as "045".
    EXPECT_EQ(TRVUtil::getSystemMilliTime(), QStringLiteral("2024-03-05 09:02:03:045"));
    // Local midnight of 5 March in +08:00 is the evening before in UTC.
    EXPECT_EQ(TRVUtil::zeroOfDate(), QStringLiteral("2024-03-04 16:00:00"));
}

// The test needs host storage to have no UUID yet. The first call makes a lower-case 8-4-4-4-12
// hex UUID, a second call gives the same text, and the value is also stored under "saveUUID".
TEST(TRVUtilTest, DeviceUuidIsMadeOnceInLowerCase)
{
    EXPECT_TRUE(HostStorage::getUUID().isEmpty());
    const QString a = TRVUtil::uuidString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))
                    .match(a)
                    .hasMatch());
    EXPECT_EQ(TRVUtil::uuidString(), a);
    EXPECT_EQ(UserDefaults::standard().stringForKey(QStringLiteral("saveUUID")), a);
}

// Each case keeps the target's aspect ratio and centres the crop on the longer side. For 200x100
// to a square the crop is 100 wide, at x = (200-100)/2 = 50. For 100x100 to 50x25 the crop is 50
// high, at y = 25. The last case expects 49, not 50, so the crop height is truncated rather than
// rounded.
TEST(TRVUtilTest, ResizeCropsTheMiddleOfTheLongerSide)
{
    struct Case
    {
        QSize source, target;
        QRect crop;
    } cases[] = {
        {{200, 100}, {50, 50}, {50, 0, 100, 100}},
        {{100, 200}, {50, 50}, {0, 50, 100, 100}},
        {{100, 100}, {50, 25}, {0, 25, 100, 50}},
        {{100, 100}, {40, 20}, {0, 25, 100, 49}},  // 0.4 in single precision
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.source.width()).arg(c.source.height()).toStdString());
        EXPECT_EQ(TRVUtil::resizeSourceRect(c.source, c.target), c.crop);
    }
    // The result has the target size and shows the middle of the source.
    QImage src(200, 100, QImage::Format_RGB32);
    // The source is red with a blue band in columns 50 to 149, which is exactly the centred
    // 100x100 crop. Blue at both corners of the output shows that no edge column was taken.
    src.fill(Qt::red);
    for (int x = 50; x < 150; ++x)
        for (int y = 0; y < 100; ++y)
            src.setPixelColor(x, y, Qt::blue);
    const QImage out = TRVUtil::resizeImage(src, QSize(50, 50));
    ASSERT_EQ(out.size(), QSize(50, 50));
    EXPECT_EQ(out.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(out.pixelColor(49, 49), QColor(Qt::blue));
    // A null source and a zero-width target are both expected to give a null image rather than a
    // scaled one.
    EXPECT_TRUE(TRVUtil::resizeImage(QImage(), QSize(50, 50)).isNull());
    EXPECT_TRUE(TRVUtil::resizeImage(src, QSize(0, 50)).isNull());
}

TEST(TRVUtilTest, CharacterCodes)
{
    // Codes are given as decimal text, so "72" and "105" become "Hi".
    EXPECT_EQ(TRVUtil::ASCIIToSting({QStringLiteral("72"), QStringLiteral("105")}), QStringLiteral("Hi"));
    EXPECT_EQ(TRVUtil::stringToASCII(QStringLiteral("Hi")), (QVariantList{72, 105}));
    // The reverse conversion gives UTF-16 code values, not only ASCII, so this character comes out
    // as 0x4f1a.
    EXPECT_EQ(TRVUtil::stringToASCII(QStringLiteral("会")), (QVariantList{0x4f1a}));
}

// Conversion recurses: the map inside the list stays a map, and both the QObject pointer in the
// list and the child property become property maps.
TEST(TRVUtilTest, DictionaryConversion)
{
    ObjectWithProps child;
    child.name = QStringLiteral("c");
    ObjectWithProps parent;
    parent.items = {1, QStringLiteral("t"), QVariantMap{{QStringLiteral("k"), 2.5}}, QVariant::fromValue<QObject *>(&child)};
    parent.child = &child;
    const QVariantMap d = TRVUtil::dicFromObject(&parent);
    EXPECT_EQ(d.value(QStringLiteral("name")), QStringLiteral("n"));
    EXPECT_EQ(d.value(QStringLiteral("count")), 3);
    EXPECT_FALSE(d.contains(QStringLiteral("objectName")));  // superclass properties are not taken
    EXPECT_FALSE(d.contains(QStringLiteral("missing")));    // absent values are skipped
    const QVariantList items = d.value(QStringLiteral("items")).toList();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[2].toMap().value(QStringLiteral("k")), 2.5);
    EXPECT_EQ(items[3].toMap().value(QStringLiteral("name")), QStringLiteral("c"));
    EXPECT_EQ(d.value(QStringLiteral("child")).toMap().value(QStringLiteral("count")), 3);
    // A plain string is neither a list nor an object, so the result is an invalid QVariant.
    EXPECT_FALSE(TRVUtil::arrayOrDicWithObject(QStringLiteral("text")).isValid());
}

TEST(TRVUtilTest, ProgressHub)
{
    QStringList seen;
    // The observer is added with an empty name and records both hub notifications, in the order
    // they were posted.
    NotificationCenter::defaultCenter().addObserver(QString(), [&](const Notification &n) { seen << n.name; });
    TRVUtil::showHub();
    TRVUtil::hideHub();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("mainVcShowHub"), QStringLiteral("mainVcHideHub")}));

    // The text hub goes through the sink; with no UI installed it is logged and kept.
    TRVUtil::showMBHubInView(nullptr, QStringLiteral("nothing"));  // no view: nothing happens
    QWidget view;
    // With a view, the text is expected to reach the toast sink and to add no QLabel to the view
    // itself.
    TRVUtil::showMBHubInView(&view, QStringLiteral("Saved"));
    EXPECT_EQ(ToastSink::shownMessages(), QStringList{QStringLiteral("Saved")});
    EXPECT_EQ(view.findChild<QLabel *>(), nullptr);
}

#include "TRVUtilTest.moc"
