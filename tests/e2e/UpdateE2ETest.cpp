// The signed update against devservice over verified HTTPS: the automatic check (its fields
// recorded by the service) shows the badge and the dialog; Update downloads with the progress
// sheet, the package is verified against the key devservice wrote into info.json, the complete
// sheet's "Start the installation" hands the package to the desktop's opener and asks to quit
// (only once the desktop has a program for .deb packages; before, the client stays and says so).
// Tampered, badly signed, unsigned, wrong-size and older packages are refused with a message; each
// fault kind on the check is logged and changes nothing, on the download it returns to state 0
// with the sheet closed and a message; closing a forced offer's complete sheet signs out.

#include "DevserviceFixture.h"

#include "settings/TRVUpdateFlow.h"
#include "settings/TRVUpdateViews.h"

#include "core/HostStorage.h"
#include "core/TRVDevice.h"
#include "core/TRVGetConfig.h"
#include "core/ToastSink.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVBaseAlertController.h"
#include "uikit/TRVPresentAnimator.h"

#include "DesktopOpens.h"
#include "LogCapture.h"

#include <QAbstractButton>
#include <QDir>
#include <QJsonArray>
#include <QTest>

namespace {

class UpdateE2E : public DevserviceFixture
{
protected:
    void SetUp() override
    {
        DevserviceFixture::SetUp();
        if (setUpStopped())
            return;
        TRVGetConfig::readConfig();
        ToastSink::setHandler([this](const QString &m) { toasts << m; });
        HostStorage::saveDmgMD5(QString());
        QDir(TRVUpdateFlow::packageFolder()).removeRecursively();
        host.resize(800, 560);
        host.setAttribute(Qt::WA_DontShowOnScreen);
        host.show();
        TRVUpdateFlow::Hooks hooks;
        hooks.noNewPackageToast = [this] { ++noNewToasts; };
        hooks.showBadges = [this](bool on) {
            badges = on;
            ++badgeCalls;  // every reply read sets the badges
        };
        hooks.quit = [this] { ++quits; };
        hooks.signOut = [this] { ++signOuts; };
        flow = new TRVUpdateFlow(&host, hooks);  // the production transport
    }
    void TearDown() override
    {
        delete flow.data();
        ToastSink::setHandler(nullptr);
        HostStorage::saveDmgMD5(QString());
        QDir(TRVUpdateFlow::packageFolder()).removeRecursively();
        DevserviceFixture::TearDown();
    }

    /// Runs the client's queued work until `done` holds (at most 20 s of real time).
    bool until(const std::function<bool()> &done)
    {
        return QTest::qWaitFor([&] {
            TestSupport::scheduler().runPending();
            return done();
        }, 20000);
    }
    /// Lets the sheets' animations end.
    void settle()
    {
        TestSupport::scheduler().advance(TRVPresentAnimator::kDurationMs + 100);
        TestSupport::processEvents();
    }
    /// A check, automatic (no sender) or from the menu, answered by devservice.
    void check(bool manual)
    {
        const int before = badgeCalls;
        flow->onUpdate(manual ? &menuEntry : nullptr);
        ASSERT_TRUE(until([&] { return badgeCalls > before; }));
        settle();
    }
    /// The dialog's "Update" button, clicked.
    void pressUpdate()
    {
        ASSERT_TRUE(flow->alertVc1());
        const QList<QAbstractButton *> buttons = flow->alertVc1()->buttons();
        ASSERT_FALSE(buttons.isEmpty());
        buttons.last()->click();
        progressShown = flow->progressSheet() != nullptr;  // a fast failure may close it while settling
        settle();
    }
    static void clickAnswer(QWidget *button)
    {
        QEvent enter(QEvent::Enter);  // the button answers a release only while hovered
        QCoreApplication::sendEvent(button, &enter);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    }
    void offer(QList<QPair<QString, QString>> fields)
    {
        fields.append({QStringLiteral("bytes"), QStringLiteral("1048576")});
        if (std::none_of(fields.cbegin(), fields.cend(), [](const auto &f) { return f.first == QLatin1String("reply"); }))
            fields.append({QStringLiteral("reply"), QStringLiteral("offer")});
        ASSERT_FALSE(controlJson(QStringLiteral("update"), fields).isEmpty());
    }

    QWidget host;
    QWidget menuEntry;
    QPointer<TRVUpdateFlow> flow;
    QStringList toasts;
    bool badges = false;
    int noNewToasts = 0, quits = 0, signOuts = 0, badgeCalls = 0;
    bool progressShown = false;
};

}  // namespace

TEST_F(UpdateE2E, TheKeyInTheInfoIsTheOneDevserviceSignsWith)
{
    if (setUpStopped())
        return;
    const QString key = Bundle::mainBundle().infoValue(QString::fromLatin1(TRVUpdateFlow::kPublicKeySetting)).toString();
    EXPECT_EQ(QByteArray::fromBase64(key.toLatin1()).size(), 32);
    EXPECT_EQ(controlJson(QStringLiteral("update"), {}, true).value(QStringLiteral("publicKey")).toString(), key);
}

TEST_F(UpdateE2E, AutomaticCheckShowsTheBadgeThenUpdateDownloadsVerifiesAndStartsTheInstallation)
{
    if (setUpStopped())
        return;
    offer({});
    check(false);
    const QJsonObject fields = controlJson(QStringLiteral("update"), {}, true).value(QStringLiteral("checks")).toArray().last().toObject();
    EXPECT_EQ(fields.value(QStringLiteral("Platform")).toString(), QStringLiteral("3"));
    EXPECT_EQ(fields.value(QStringLiteral("AppVersion")).toString(), TRVDevice::fetchVersion());
    EXPECT_EQ(fields.value(QStringLiteral("IgnoreStrategy")).toString(), QStringLiteral("false"));
    EXPECT_FALSE(fields.value(QStringLiteral("Brand")).toString().isEmpty());
    EXPECT_FALSE(fields.value(QStringLiteral("ProductSeries")).toString().isEmpty());
    EXPECT_TRUE(badges);
    EXPECT_TRUE(flow->hasNewVersion());
    ASSERT_TRUE(flow->alertVc1());

    pressUpdate();
    ASSERT_TRUE(flow->progressSheet());  // the progress sheet while it downloads
    EXPECT_EQ(flow->downloadType(), TRVUpdateFlow::Downloading);
    ASSERT_TRUE(until([&] { return flow->completeSheet() != nullptr || !toasts.isEmpty(); })) << toasts.join(QLatin1Char('|')).toStdString();
    settle();
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(flow->progressSheet());
    EXPECT_DOUBLE_EQ(flow->downloadValue(), 1.0);
    EXPECT_EQ(flow->downloadType(), TRVUpdateFlow::Verified);
    EXPECT_EQ(controlJson(QStringLiteral("update"), {}, true).value(QStringLiteral("downloads")).toInt(), 1);
    ASSERT_TRUE(flow->completeView());
    const QString package = TRVUpdateFlow::packageFolder() + QLatin1Char('/') + QLatin1String(TRVUpdateFlow::kPackageName);
    EXPECT_EQ(QFileInfo(package).size(), 1048576);

    // "Start the installation" on a desktop with no program for .deb packages ("xdg-mime query
    // default" names none in this fresh home): the client stays and says where the package is.
    TestSupport::DesktopOpens opens;
    clickAnswer(flow->completeView()->completeBtn());
    ASSERT_TRUE(until([&] { return flow->noOpenerAlert() != nullptr || quits > 0 || !toasts.isEmpty(); }));
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(opens.urls.isEmpty());
    EXPECT_EQ(flow->downloadType(), TRVUpdateFlow::Verified);
    ASSERT_TRUE(flow->noOpenerAlert()) << toasts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(flow->noOpenerAlert()->trvmessage().contains(package));
    EXPECT_TRUE(QFileInfo::exists(package));
    ASSERT_FALSE(flow->noOpenerAlert()->buttons().isEmpty());
    flow->noOpenerAlert()->buttons().last()->click();  // "Confirm" closes it
    settle();
    EXPECT_FALSE(flow->noOpenerAlert());

    // With an installer registered for the type: verified again, opened by the desktop, quit asked.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME"), data = qEnvironmentVariable("XDG_DATA_HOME");
    ASSERT_TRUE(QDir().mkpath(config) && QDir().mkpath(data + QStringLiteral("/applications")));
    QFile list(config + QStringLiteral("/mimeapps.list")), entry(data + QStringLiteral("/applications/trv-test-installer.desktop"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly) && entry.open(QIODevice::WriteOnly));
    list.write("[Default Applications]\napplication/vnd.debian.binary-package=trv-test-installer.desktop\n");
    entry.write("[Desktop Entry]\nType=Application\nName=Test installer\nExec=true %f\n"
                "MimeType=application/vnd.debian.binary-package;\n");
    list.close();
    entry.close();
    TestSupport::scheduler().advance(600);  // the click guard has lapsed
    flow->onUpdatePressed();  // the complete sheet again (the package is still verified)
    settle();
    ASSERT_TRUE(flow->completeSheet());
    clickAnswer(flow->completeView()->completeBtn());
    ASSERT_TRUE(until([&] { return quits > 0 || !toasts.isEmpty() || flow->noOpenerAlert(); }));
    EXPECT_EQ(flow->downloadType(), TRVUpdateFlow::Installing);
    EXPECT_EQ(opens.paths(), QStringList{package});
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(UpdateE2E, UntrustedPackagesAreRefusedWithAMessage)
{
    if (setUpStopped())
        return;
    struct Case
    {
        const char *name;
        QList<QPair<QString, QString>> fields;
        const char *message;
        int downloads;
    };
    const QList<Case> cases = {
        {"tampered", {{"package", "tampered"}}, "UpdateVerifyFailed", 3},  // MD5: two more downloads, then the message
        {"badly signed", {{"signature", "bad"}}, "UpdateUntrusted", 1},
        {"unsigned", {{"signature", "absent"}}, "UpdateUntrusted", 1},
        {"wrong size", {{"size", "wrong"}}, "UpdateUntrusted", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        resetService();
        toasts.clear();
        TestSupport::scheduler().advance(TRVUpdateFlow::kClickGuardMs + 100);
        offer(c.fields);
        check(true);
        ASSERT_TRUE(flow->alertVc1());
        pressUpdate();
        ASSERT_TRUE(until([&] { return !toasts.isEmpty() || flow->completeSheet() != nullptr; }));
        settle();
        EXPECT_EQ(toasts, QStringList{qtTrId(c.message)});
        EXPECT_EQ(flow->downloadType(), TRVUpdateFlow::Idle);
        EXPECT_FALSE(flow->progressSheet());
        EXPECT_FALSE(flow->completeSheet());
        EXPECT_TRUE(HostStorage::getDmgMD().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(TRVUpdateFlow::packageFolder() + QLatin1Char('/') + QLatin1String(TRVUpdateFlow::kPackageName)));
        EXPECT_EQ(controlJson(QStringLiteral("update"), {}, true).value(QStringLiteral("downloads")).toInt(), c.downloads);
    }
}

TEST_F(UpdateE2E, AnOlderOrEqualVersionIsNoOffer)
{
    if (setUpStopped())
        return;
    for (const char *version : {"older", "equal"}) {
        SCOPED_TRACE(version);
        noNewToasts = 0;
        offer({{QStringLiteral("version"), QLatin1String(version)}});
        check(false);
        EXPECT_FALSE(flow->alertVc1());
        EXPECT_FALSE(badges);
        check(true);  // from the menu: "NoNewPackage"
        EXPECT_FALSE(flow->alertVc1());
        EXPECT_EQ(noNewToasts, 1);
        EXPECT_EQ(controlJson(QStringLiteral("update"), {}, true).value(QStringLiteral("downloads")).toInt(), 0);
    }
}

TEST_F(UpdateE2E, EachFaultOnTheCheckIsLoggedAndShowsNothing)
{
    if (setUpStopped())
        return;
    auto log = LogCatcher::install();
    struct Case
    {
        const char *name;
        QList<QPair<QString, QString>> fault;
        bool advancePastTimeOut;
    };
    const QList<Case> cases = {
        {"error status", {{"kind", "error"}, {"status", "503"}}, false},
        {"malformed reply", {{"kind", "malformed"}}, false},
        {"dropped connection", {{"kind", "drop"}}, false},
        {"delay past the time-out", {{"kind", "delay"}, {"ms", "30000"}}, true},
    };
    offer({});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto f = c.fault;
        f.append({QStringLiteral("path"), QStringLiteral("config/newVersionCheck")});
        controlJson(QStringLiteral("fault"), f);
        const int errorsBefore = log->lines().filter(QStringLiteral("UpdateError:")).size();
        const int badgesBefore = badgeCalls;
        const int servedBefore = faultsServed(QStringLiteral("config/newversioncheck"));
        flow->onUpdate(nullptr);
        if (c.advancePastTimeOut) {
            // The request is out once devservice served its fault (virtual time stands still meanwhile).
            ASSERT_TRUE(until([&] { return faultsServed(QStringLiteral("config/newversioncheck")) > servedBefore; }));
            TestSupport::scheduler().advance(31000);
        }
        // A failure is logged; a reply without a readable Code reads as no offer.
        ASSERT_TRUE(until([&] {
            return log->lines().filter(QStringLiteral("UpdateError:")).size() > errorsBefore || badgeCalls > badgesBefore;
        }));
        settle();
        EXPECT_FALSE(flow->alertVc1());
        EXPECT_FALSE(badges);
        EXPECT_TRUE(toasts.isEmpty());
    }
    controlJson(QStringLiteral("reset"));  // ends the delayed answer's pause
}

TEST_F(UpdateE2E, EachFaultOnTheDownloadReturnsToStateZeroWithTheSheetClosedAndAMessage)
{
    if (setUpStopped())
        return;
    struct Case
    {
        const char *name;
        QList<QPair<QString, QString>> fault;
        bool advancePastTimeOut;
        const char *message;
    };
    const QList<Case> cases = {
        {"error status", {{"kind", "error"}, {"status", "503"}}, false, "UpdateDownloadFailed"},
        {"dropped connection", {{"kind", "drop"}}, false, "UpdateDownloadFailed"},
        {"delay past the time-out", {{"kind", "delay"}, {"ms", "30000"}}, true, "UpdateDownloadFailed"},
        // A body that is not the package (nor of its size): refused as untrusted, not downloaded again.
        {"malformed body", {{"kind", "malformed"}}, false, "UpdateUntrusted"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        resetService();
        toasts.clear();
        TestSupport::scheduler().advance(TRVUpdateFlow::kClickGuardMs + 100);
        offer({});
        auto f = c.fault;
        f.append({QStringLiteral("path"), QStringLiteral("update/talvorine.deb")});
        controlJson(QStringLiteral("fault"), f);
        check(true);
        pressUpdate();
        EXPECT_TRUE(progressShown);
        if (c.advancePastTimeOut) {
            ASSERT_TRUE(until([&] { return faultsServed(QStringLiteral("update/talvorine.deb")) > 0; }));  // the request is out
            TestSupport::scheduler().advance(31000);
        }
        ASSERT_TRUE(until([&] { return !toasts.isEmpty() || flow->completeSheet() != nullptr; }));
        settle();
        EXPECT_EQ(toasts, QStringList{qtTrId(c.message)});
        EXPECT_EQ(flow->downloadType(), TRVUpdateFlow::Idle);
        EXPECT_FALSE(flow->progressSheet());
        EXPECT_FALSE(flow->completeSheet());
        EXPECT_FALSE(QFileInfo::exists(TRVUpdateFlow::packageFolder() + QLatin1Char('/') + QLatin1String(TRVUpdateFlow::kPackageName)));
    }
    controlJson(QStringLiteral("reset"));
}

TEST_F(UpdateE2E, AForcedOfferHasNoCancelAndClosingItsCompleteSheetSignsOut)
{
    if (setUpStopped())
        return;
    offer({{QStringLiteral("reply"), QStringLiteral("forced")}, {QStringLiteral("md5"), QStringLiteral("lower")}});
    check(false);
    ASSERT_TRUE(flow->alertVc1());
    EXPECT_TRUE(flow->isForce());
    EXPECT_EQ(flow->alertVc1()->buttons().size(), 1);  // "Update" only
    pressUpdate();
    ASSERT_TRUE(until([&] { return flow->completeSheet() != nullptr || !toasts.isEmpty(); }));
    settle();
    ASSERT_TRUE(flow->completeView()) << toasts.join(QLatin1Char('|')).toStdString();  // a lower-case MD5 is the same MD5
    EXPECT_EQ(signOuts, 0);
    clickAnswer(flow->completeView()->completeX());
    settle();
    EXPECT_FALSE(flow->completeSheet());
    EXPECT_EQ(signOuts, 1);
    EXPECT_EQ(quits, 0);
}
