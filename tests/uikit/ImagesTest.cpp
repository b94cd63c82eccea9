// The client's own images are read in the format their names say: reading them loads none of Qt's
// image plugins (a read that leaves the format to Qt loads every plugin to ask it whether it
// recognises the file: gif, ico, jpeg, ... on the way to the first window).

#include "ChildProcess.h"
#include "TestSupport.h"

#include "uikit/TRVImages.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {
/// The image plugins mapped into this process.
QStringList mappedImagePlugins()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no /proc/self/maps)")};
    QStringList plugins;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const int at = line.indexOf("/imageformats/");
        if (at >= 0 && !plugins.contains(QString::fromUtf8(line.mid(at))))
            plugins << QString::fromUtf8(line.mid(at));
    }
    return plugins;
}
}  // namespace

TEST(Images, DISABLED_ReadInAFreshProcess)
{
    ASSERT_EQ(mappedImagePlugins(), QStringList()) << "a plugin was loaded before the first image";
    struct Case
    {
        const char *name;
        QSize size;  // empty: no image
    };
    const Case cases[] = {
        {"public_setting_normal", {20, 20}},
        {"login_wangluojiance", {16, 17}},
        {"no-such-image", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QPixmap p = TRVImages::imageNamed(QString::fromLatin1(c.name));
        EXPECT_EQ(p.isNull(), c.size.isEmpty());
        if (!c.size.isEmpty()) {
            EXPECT_EQ(p.size(), c.size);
        }
    }
    // The same image again comes from the pixmap cache, as QPixmap(path) keeps it.
    EXPECT_EQ(TRVImages::imageNamed(QStringLiteral("public_setting_normal")).cacheKey(),
              TRVImages::imageNamed(QStringLiteral("public_setting_normal")).cacheKey());
    const QList<QSize> sizes = TRVImages::applicationIcon().availableSizes();
    EXPECT_EQ(sizes.size(), 7);
    EXPECT_TRUE(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(256, 256)));
    EXPECT_EQ(mappedImagePlugins(), QStringList());
}

TEST(Images, TheClientsImagesAreReadWithoutLoadingAnImagePlugin)
{
    // In a process of its own: another test of this binary may have loaded a plugin already.
    TestSupport::expectChildCasePasses(QStringLiteral("Images.DISABLED_ReadInAFreshProcess"));
}

// Every image the client's code asks for by a fixed name is shipped: a missing one leaves its
// button blank (the picture code's refresh button had no image, "imageNamed: no image" at every
// sign-in window).
TEST(Images, EveryImageTheCodeNamesIsShipped)
{
    static const QRegularExpression named(QStringLiteral(R"re(imageNamed\(QStringLiteral\("([^"]+)"\)\))re"));
    QStringList missing;
    int seen = 0;
    QDirIterator it(TestSupport::sourcePath(QStringLiteral("src")), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = named.globalMatch(text); m.hasNext();) {
            const QString name = m.next().captured(1);
            ++seen;
            if (TRVImages::imageNamed(name).isNull() && !missing.contains(name))
                missing << name;
        }
    }
    EXPECT_GT(seen, 20);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral(", ")).toStdString();
}
