#include "TestSupport.h"

#include "core/Configuration.h"
#include "core/TRVDevice.h"
#include "core/TRVLoginManager.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {
QString writeFile(const QString &relative, const QByteArray &content)
{
    const QString path = TestSupport::homeDir() + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
}

void preferLanguages(const QStringList &langs)
{
    UserDefaults::standard().setObject(QStringLiteral("AppleLanguages"), langs);
}
}  // namespace

TEST(TRVDevice, LinuxLanguageTagsAreNormalisedToTheMacForm)
{
    const std::pair<const char *, const char *> cases[] = {
        {"zh_TW.UTF-8", "zh-Hant-TW"}, {"zh-Hant-TW", "zh-Hant-TW"}, {"zh-HK", "zh-Hant-HK"},
        {"zh-CN", "zh-Hans-CN"},       {"zh_SG", "zh-Hans-SG"},      {"zh", "zh-Hans"},
        {"en_US", "en-US"},            {"fr", "fr"},                 {"de_DE@euro", "de-DE"},
        {"C", "en"},                   {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TRVDevice::normalizeLanguageTag(QString::fromLatin1(c.first)), QString::fromLatin1(c.second)) << c.first;
}

TEST(TRVDevice, ServiceLanguageCodeForTheFirstPreferredLanguage)
{
    // Linux tags go through normalisation first, so "zh_TW.UTF-8" and "zh-HK" reach the table in
    // their Mac form.
    const std::pair<const char *, const char *> cases[] = {
        {"zh-Hans-CN", "zh-CN"}, {"zh-Hans-SG", "zh-CN"}, {"zh-Hant-TW", "zh-TW"}, {"zh-HK", "zh-TW"},
        {"zh_TW.UTF-8", "zh-TW"}, {"zh-CN", "zh-CN"},     {"en-GB", "en-US"},      {"en_US", "en-US"},
        {"fr-FR", "en-US"},      {"fr", "en-US"},
    };
    for (const auto &c : cases) {
        preferLanguages({QString::fromLatin1(c.first), QStringLiteral("en")});
        EXPECT_EQ(TRVDevice::jsFommartLanguage(), QString::fromLatin1(c.second)) << c.first;
    }
}

TEST(TRVDevice, NoPreferredLanguagesMeansNoLanguageAndEnglishForTheService)
{
    preferLanguages({});
    EXPECT_TRUE(TRVDevice::language().isEmpty());
    EXPECT_EQ(TRVDevice::jsFommartLanguage(), QStringLiteral("en-US"));
    EXPECT_TRUE(System::language().isEmpty());
    // A stored value that is not a list of texts counts as none.
    UserDefaults::standard().setObject(QStringLiteral("AppleLanguages"), 5);
    EXPECT_TRUE(TRVDevice::preferredLanguages().isEmpty());
}

TEST(TRVDevice, LanguageIsFrozenOnceTheSessionHasIt)
{
    preferLanguages({QStringLiteral("zh-Hant-TW")});
    TRVLoginManager::sharedManager().setLanguage(TRVDevice::language());
    preferLanguages({QStringLiteral("en-US")});
    EXPECT_EQ(TRVDevice::language(), QStringLiteral("zh-Hant-TW"));
    EXPECT_EQ(TRVDevice::jsFommartLanguage(), QStringLiteral("zh-TW"));
}

TEST(System, LanguageMappingDiffersFromTheServiceMappingForHongKong)
{
    // Kept deliberately: the dialogs' layout choice maps a bare "zh-HK" to English.
    EXPECT_EQ(System::languageFor({QStringLiteral("zh-Hant-TW")}), QStringLiteral("zh-TW"));
    EXPECT_EQ(System::languageFor({QStringLiteral("zh-Hans-CN")}), QStringLiteral("zh-CN"));
    EXPECT_EQ(System::languageFor({QStringLiteral("zh-HK")}), QStringLiteral("en-US"));
    EXPECT_EQ(System::languageFor({QStringLiteral("fr-FR")}), QStringLiteral("en-US"));
    EXPECT_EQ(System::languageFor({}), QString());
}

TEST(System, VersionFactsComeFromOsRelease)
{
    System::setOsReleasePath(writeFile(QStringLiteral("os-release"),
                                       "# comment\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nBUILD_ID=rolling\nID=debian\n"));
    EXPECT_EQ(TRVDevice::SystemName(), QStringLiteral("Debian GNU/Linux"));
    EXPECT_EQ(TRVDevice::fetchSystemVersion(), QStringLiteral("12"));
    EXPECT_EQ(TRVDevice::ProductBuildVersion(), QStringLiteral("rolling"));
    System::setOsReleasePath(TestSupport::homeDir() + QStringLiteral("/missing"));
    EXPECT_EQ(System::version(), QString());
    EXPECT_EQ(System::name(), QString());
    EXPECT_EQ(System::buildVersion(), QSysInfo::kernelVersion());
}

TEST(System, UuidFromTheMachineIdOrEmpty)
{
    System::setMachineIdPath(writeFile(QStringLiteral("machine-id"), "0123456789abcdef0123456789ABCDEF\n"));
    EXPECT_EQ(System::uuid(), QStringLiteral("01234567-89ab-cdef-0123-456789abcdef"));
    System::setMachineIdPath(writeFile(QStringLiteral("machine-id2"), "garbage"));
    EXPECT_EQ(System::uuid(), QString());
}

TEST(TRVDevice, ProfileIsOneLineWithoutSerialsOrIds)
{
    const QString dmi = TestSupport::homeDir() + QStringLiteral("/dmi");
    const QString proc = TestSupport::homeDir() + QStringLiteral("/proc");
    writeFile(QStringLiteral("dmi/product_name"), "ThinkBook 14\n");
    writeFile(QStringLiteral("dmi/sys_vendor"), "LENOVO\n");
    writeFile(QStringLiteral("dmi/product_serial"), "SERIAL-XYZ\n");
    writeFile(QStringLiteral("dmi/product_uuid"), "4c4c4544-0000-1111-2222-333344445555\n");
    writeFile(QStringLiteral("proc/cpuinfo"), "processor\t: 0\nmodel name\t: Test CPU @ 2GHz\n\nprocessor\t: 1\nmodel name\t: Test CPU @ 2GHz\n");
    writeFile(QStringLiteral("proc/meminfo"), "MemTotal:       16384000 kB\nMemFree: 1 kB\n");
    TRVDevice::setProfileRoots(dmi, proc);
    const QString p = TRVDevice::getSystemProfiler();
    EXPECT_FALSE(p.contains(QLatin1Char('\n')));
    EXPECT_TRUE(p.contains(QStringLiteral("Model Name: ThinkBook 14")));
    EXPECT_TRUE(p.contains(QStringLiteral("Processor Name: Test CPU @ 2GHz")));
    EXPECT_TRUE(p.contains(QStringLiteral("Total Number of Cores: 2")));
    EXPECT_TRUE(p.contains(QStringLiteral("Memory: 15.6 GB")));
    EXPECT_FALSE(p.contains(QStringLiteral("SERIAL-XYZ")));
    EXPECT_FALSE(p.contains(QStringLiteral("4c4c4544")));
}

TEST(TRVDevice, BundleFacts)
{
    EXPECT_EQ(TRVDevice::displayName(), QStringLiteral("Talvorine"));
    EXPECT_FALSE(TRVDevice::fetchVersion().isEmpty());
    EXPECT_EQ(BundleInfo::appVersion(), TRVDevice::fetchVersion());
}
