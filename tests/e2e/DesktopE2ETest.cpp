// The real executable on a real X display with a window manager and a tray, driven as a user
// drives it: the window manager's close of the sign-in window and the tray's Quit end the process
// with status 0 within 3 s, also while a scheduled task is pending.

#include "DevserviceFixture.h"
#include "FakeHttpServer.h"
#include "XSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
class DesktopE2E : public DevserviceFixture
{
protected:
    void startSession(bool tray)
    {
        DevserviceFixture::SetUp();
        if (setUpStopped())
            return;
        const QStringList missing = TestSupport::XSession::missingTools(tray);
        if (!missing.isEmpty())
            GTEST_SKIP() << "missing " << missing.join(QLatin1Char(' ')).toStdString() << " (scripts/deps.sh installs them)";
        TestSupport::useRealTime();
        ASSERT_TRUE(home.isValid());
        QString error;
        ASSERT_TRUE(x.start(tray, &error)) << error.toStdString();
    }
    void SetUp() override {}
    void TearDown() override
    {
        if (client && client->state() != QProcess::NotRunning) {
            client->kill();
            client->waitForFinished(5000);
        }
        DevserviceFixture::TearDown();
    }

    void startClient(const QStringList &args = {})
    {
        client = std::make_unique<QProcess>();
        QProcessEnvironment env = x.environment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/share"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
        const QString run = home.path() + QStringLiteral("/run");
        QDir().mkpath(run);
        QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
        env.insert(QStringLiteral("TALVORINE_INFO"), m_info);
        client->setProcessEnvironment(env);
        client->setProcessChannelMode(QProcess::MergedChannels);
        client->start(QStringLiteral(TRV_BINARY_DIR "/talvorine"), args);
        ASSERT_TRUE(client->waitForStarted(10000));
    }
    /// The sign-in window's X id once it is mapped.
    QString waitForSignInWindow()
    {
        QStringList ids;
        spinUntil([&] { return !(ids = x.findWindows(QStringLiteral("--name"), QStringLiteral("^Talvorine"))).isEmpty(); }, 30000);
        return ids.value(0);
    }
    /// Milliseconds until the client ended (-1: still running after 3 s, then killed).
    // The client ends within 3 s of the close. Built with AddressSanitizer, its exit (the leak
    // check over the whole process) alone takes seconds, so that build gets 20.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr int kExitMs = 20000;
#else
    static constexpr int kExitMs = 3000;
#endif
    qint64 msUntilExit()
    {
        QElapsedTimer t;
        t.start();
        if (!client->waitForFinished(kExitMs))
            return -1;
        return t.elapsed();
    }

    QTemporaryDir home;
    TestSupport::XSession x;
    std::unique_ptr<QProcess> client;
};
}  // namespace

TEST_F(DesktopE2E, TheWindowManagersCloseOfTheSignInWindowEndsTheProcess)
{
    startSession(false);
    if (IsSkipped() || HasFatalFailure())
        return;
    // At once (the pages module's load still queued), with a launch link whose announcement is
    // scheduled, and after the window settled.
    struct Case
    {
        const char *name;
        QStringList args;
        int settleMs;
    };
    const Case cases[] = {
        {"at once", {}, 0},
        {"link pending", {QStringLiteral("--"), QStringLiteral("talvorine://join?num=88")}, 0},
        {"settled", {}, 1500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startClient(c.args);
        const QString id = waitForSignInWindow();
        ASSERT_FALSE(id.isEmpty()) << client->readAll().toStdString();
        if (c.settleMs)
            spinUntil([] { return false; }, c.settleMs);
        ASSERT_EQ(x.run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), id}).exitCode, 0);
        const qint64 ms = msUntilExit();
        EXPECT_GE(ms, 0) << "still running " << kExitMs / 1000 << " s after the close";
        EXPECT_EQ(client->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(client->exitCode(), 0) << client->readAll().toStdString();
        if (client->state() != QProcess::NotRunning) {
            client->kill();
            client->waitForFinished(5000);
        }
    }
}

TEST_F(DesktopE2E, TheTraysQuitEndsTheProcess)
{
    startSession(true);
    if (IsSkipped() || HasFatalFailure())
        return;
    startClient();
    const QString signIn = waitForSignInWindow();
    ASSERT_FALSE(signIn.isEmpty()) << client->readAll().toStdString();
    // The tray icon is the client's window embedded in the tray; its menu opens with the right
    // button and Quit is its last entry.
    QStringList icons;
    ASSERT_TRUE(spinUntil([&] { return (icons = x.findWindows(QStringLiteral("--class"), QStringLiteral("^talvorine$"))).size() > 1; },
                          10000));
    QString iconId;
    for (const QString &id : icons)
        if (id != signIn)
            iconId = id;
    ASSERT_FALSE(iconId.isEmpty()) << "no tray icon window among " << icons.join(' ').toStdString();
    // The entry shows the application's icon: the blue square with the white camera.
    const QString shot = TestSupport::outputDir() + QStringLiteral("/tray-icon.png");
    ASSERT_EQ(x.run(QStringLiteral("import"), {QStringLiteral("-window"), iconId, shot}).exitCode, 0);
    const QImage icon(shot);
    ASSERT_FALSE(icon.isNull());
    int blue = 0, white = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int xx = 0; xx < icon.width(); ++xx) {
            const QColor c = icon.pixelColor(xx, y);
            blue += c.blue() > 200 && c.red() < 80;
            white += c.red() > 230 && c.green() > 230 && c.blue() > 230;
        }
    EXPECT_GT(blue, icon.width() * icon.height() / 4) << "the tray icon is blank";
    EXPECT_GT(white, 4);
    ASSERT_EQ(x.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), iconId, QStringLiteral("8"),
                                                QStringLiteral("8"), QStringLiteral("click"), QStringLiteral("3")})
                  .exitCode,
              0);
    spinUntil([] { return false; }, 500);
    x.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Up"), QStringLiteral("Return")});
    const qint64 ms = msUntilExit();
    EXPECT_GE(ms, 0) << "still running " << kExitMs / 1000 << " s after Quit";
    EXPECT_EQ(client->exitCode(), 0) << client->readAll().toStdString();
}
