// The real executable on a real X display with a window manager and a tray, driven as a user
// drives it: the window manager's close of the sign-in window and the tray's Quit end the process
// with status 0 within 3 s, also while a scheduled task is pending.

#include "DevserviceFixture.h"
#include "FakeHttpServer.h"
#include "XSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include "TestBuildPaths.h"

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

    void startClient(const QStringList &args = {}, const QList<QPair<QString, QString>> &extraEnv = {})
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
        for (const auto &kv : extraEnv)
            env.insert(kv.first, kv.second);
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
    // check over the whole process) alone takes seconds, and loading the pages module (QtWebKit,
    // instrumented) holds the main thread 12 s or more, so a close during that load waits for it:
    // that build gets 60.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr int kExitMs = 60000;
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

    void pause(int ms) { spinUntil([] { return false; }, ms); }
    int xdotool(const QStringList &args) { return x.run(QStringLiteral("xdotool"), args).exitCode; }
    // Every xdotool call ends (its requests handled by the X server) before the next starts, and
    // the client reads its X events in order: a press after a move, keys after the press that
    // focused a field, are seen in that order with no wait between them. What comes of an action
    // (a window, a menu, pixels) is waited for where the case needs it.
    /// How long the pointer rests before its button is pressed: the window under it has had the
    /// enter and the move (hover) on its way in, as under a hand; short, not a wait for a result.
    static constexpr int kRestMs = 50;
    /// A click at a point of `area` (X pixels) as a pointer does it: moved there, then pressed.
    void clickIn(const QRect &area, int px, int py)
    {
        xdotool({QStringLiteral("mousemove"), QString::number(area.x() + px), QString::number(area.y() + py)});
        pause(kRestMs);
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
    }
    void typeText(const QString &text) { xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text}); }
    /// The window the window manager has active (it has the keyboard).
    QString activeWindow() { return x.run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).out.trimmed(); }

    /// `area` of the screen (X pixels) as it is now, straight from the display (no file).
    QImage grab(const QRect &area)
    {
        const QRect r = area.intersected(QRect(0, 0, 1440, 900));
        if (r.isEmpty())
            return QImage();
        QProcess p;
        p.setProcessEnvironment(x.environment());
        p.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
                                           QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()),
                                           QStringLiteral("+repage"), QStringLiteral("ppm:-")});
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished(1000);
            return QImage();
        }
        return QImage::fromData(p.readAllStandardOutput(), "PPM");
    }
    // Each look at the screen runs `import`, which costs the machine a good tenth of a second:
    // looks are spaced so that they leave the client, which is being waited for, most of it.
    static constexpr int kLookMs = 100;
    /// Until `area` of the screen shows what `drawn` asks for or, without `drawn`, the same picture
    /// in two grabs in a row (what was still being drawn or moving would differ; a grab takes a
    /// good part of a second on a busy machine). False after `timeoutMs`.
    bool settledArea(const QRect &area, int timeoutMs = 10000, const std::function<bool(const QImage &)> &drawn = {})
    {
        QElapsedTimer t;
        t.start();
        QImage last;
        while (t.elapsed() <= timeoutMs) {
            const QImage now = grab(area);
            if (!now.isNull() && (drawn ? drawn(now) : now == last))
                return true;
            last = now;
            pause(kLookMs);
        }
        return false;
    }
    /// Until the window is on the screen as it stays: mapped, at the same place in two looks in a
    /// row, and drawn: its picture as `drawn` asks for or, without `drawn` (or with `still`), the
    /// same picture in two looks in a row (and as `drawn` asks). False after `timeoutMs`.
    bool settledWindow(const QString &id, int timeoutMs = 10000, const std::function<bool(const QImage &)> &drawn = {},
                       bool still = false)
    {
        QElapsedTimer t;
        t.start();
        QRect lastPlace;
        QImage last;
        while (t.elapsed() <= timeoutMs) {
            bool mapped = false;
            const QRect place = placeOf(id, &mapped);
            if (mapped && place == lastPlace) {
                const QImage now = grab(place);
                const bool stillEnough = (drawn && !still) || now == last;
                if (!now.isNull() && stillEnough && (!drawn || drawn(now)))
                    return true;
                last = now;
            }
            lastPlace = mapped ? place : QRect();
            pause(kLookMs);
        }
        return false;
    }
    /// A window drawn by the client rather than left as the screen was: not one colour all over.
    static bool notBlank(const QImage &picture)
    {
        const QRgb first = picture.pixel(0, 0);
        for (int yy = 0; yy < picture.height(); yy += 3)
            for (int xx = 0; xx < picture.width(); xx += 3)
                if (picture.pixel(xx, yy) != first)
                    return true;
        return false;
    }

    /// A window's own place on the screen (X pixels, without the window manager's frame).
    QRect clientOf(const QString &id)
    {
        const QString geometry = x.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id}).out;
        QMap<QString, int> v;
        for (const QString &line : geometry.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            v.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1).toInt());
        return QRect(v.value(QStringLiteral("X")), v.value(QStringLiteral("Y")), v.value(QStringLiteral("WIDTH")), v.value(QStringLiteral("HEIGHT")));
    }
    /// A window's own place on the screen as the X server has it (xdotool's position of a framed
    /// window is off by the frame's offset, so clientOf serves only as a click origin).
    QRect placeOf(const QString &id, bool *mapped = nullptr)
    {
        const QString info = x.run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}).out;
        if (mapped)
            *mapped = info.contains(QLatin1String("IsViewable"));
        QMap<QString, int> v;
        for (const QString &line : info.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            v.insert(line.section(QLatin1Char(':'), 0, 0).trimmed(), line.section(QLatin1Char(':'), 1).trimmed().toInt());
        return QRect(v.value(QStringLiteral("Absolute upper-left X")), v.value(QStringLiteral("Absolute upper-left Y")),
                     v.value(QStringLiteral("Width")), v.value(QStringLiteral("Height")));
    }
    /// Until the sign-in window stands drawn (its white page) where it stays and has the
    /// keyboard: what is typed after a click in one of its fields reaches that field.
    bool signInReady(const QString &id)
    {
        return settledWindow(id, 30000, [](const QImage &p) { return whiteShare(p) > 0.5; })
               && spinUntil([&] { return activeWindow() == id; }, 10000);
    }
    /// The meetings page is in the main window (the pages module loaded, the page drawn): the
    /// "Start my meeting" button's blue at 34-185, 174-203 of its picture.
    static bool meetingsPageShown(const QImage &picture)
    {
        int blue = 0, all = 0;
        for (int yy = 176; yy < 202 && yy < picture.height(); yy += 2)
            for (int xx = 36; xx < 184 && xx < picture.width(); xx += 2, ++all) {
                const QColor c = picture.pixelColor(xx, yy);
                blue += c.blue() > 200 && c.red() < 100;
            }
        return all && blue > all / 2;
    }
    /// Until the main window stands where it stays with its meetings page drawn.
    bool mainReady(const QString &id) { return settledWindow(id, 30000, meetingsPageShown); }
    /// Until the meeting window stands where it stays, drawn (its dark ground) and still (the
    /// same picture in two looks): what a later look is compared with is no frame on its way.
    bool meetingReady(const QString &id)
    {
        return settledWindow(id, 30000, [](const QImage &p) { return darkShare(p) > 0.5; }, true);
    }
    /// The meetings page's "Start my meeting" in a main window at `window` (X pixels).
    static QRect startButtonIn(const QRect &window) { return QRect(34, 174, 152, 30).translated(window.topLeft()); }
    /// Until the page under `button` (X pixels, one of the service pages' buttons) takes the
    /// pointer: with the pointer moved onto it, one pixel to and fro so that the page sees a move
    /// whenever it can, the button shows the pages' own hover colour (#1f5ae6). Only the page
    /// draws that, and only for an enabled button that gets the pointer's moves: nothing lies in
    /// front of the page that takes the input, such as a presented sheet or the fade of one going
    /// (a fade shows a picture of the sheet that takes the clicks meant for what is under it).
    /// The pointer stays on the button; false after `timeoutMs`.
    bool pageTakesPointer(const QRect &button, int timeoutMs = 15000)
    {
        QElapsedTimer t;
        t.start();
        for (int move = 0; t.elapsed() <= timeoutMs; ++move) {
            xdotool({QStringLiteral("mousemove"), QString::number(button.center().x() + move % 2), QString::number(button.center().y())});
            const QImage now = grab(button);
            int hover = 0, all = 0;
            for (int yy = 0; yy < now.height(); yy += 2)
                for (int xx = 0; xx < now.width(); xx += 2, ++all) {
                    const QColor c = now.pixelColor(xx, yy);
                    hover += std::abs(c.red() - 0x1f) <= 8 && std::abs(c.green() - 0x5a) <= 8 && std::abs(c.blue() - 0xe6) <= 8;
                }
            if (all && hover > all / 3)
                return true;
            pause(kLookMs);
        }
        return false;
    }
    /// Presses the meetings page's "Start my meeting" in the main window at `window` once the
    /// page takes the pointer there (pageTakesPointer); false, with no click, when it never does.
    bool clickStartMyMeeting(const QRect &window)
    {
        if (!pageTakesPointer(startButtonIn(window)))
            return false;
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
        return true;
    }
    static double darkShare(const QImage &picture)
    {
        int dark = 0, all = 0;
        for (int yy = 0; yy < picture.height(); yy += 3)
            for (int xx = 0; xx < picture.width(); xx += 3, ++all)
                dark += qGray(picture.pixel(xx, yy)) < 80;
        return all ? double(dark) / all : 0;
    }
    /// A window of the client's on screen besides `known` that is no tooltip (a tooltip is one
    /// line, under 30 high; the tray entry's menu of two entries is 50): an open menu or popup;
    /// empty when there is none.
    QString popupBesides(const QStringList &known)
    {
        for (const QString &id : x.findWindows(QStringLiteral("--class"), QStringLiteral("^talvorine$"))) {
            if (known.contains(id))
                continue;
            const QRect r = placeOf(id);
            if (r.width() >= 60 && r.height() >= 40)
                return id;
        }
        return QString();
    }
    /// Until a menu besides `known` is open and drawn (a menu grabs the keyboard as it shows); its
    /// id, empty after `timeoutMs`.
    QString openedMenu(const QStringList &known, int timeoutMs = 10000)
    {
        QString menu;
        if (!spinUntil([&] { return !(menu = popupBesides(known)).isEmpty(); }, timeoutMs))
            return QString();
        return settledWindow(menu, timeoutMs, notBlank, true) ? menu : QString();
    }
    /// The share of `picture`'s pixels (every third of each third row) that are white.
    static double whiteShare(const QImage &picture)
    {
        int white = 0, all = 0;
        for (int yy = 0; yy < picture.height(); yy += 3)
            for (int xx = 0; xx < picture.width(); xx += 3, ++all)
                white += qGray(picture.pixel(xx, yy)) > 240;
        return all ? double(white) / all : 0;
    }
    /// Starts a session without a keychain and the client, signs the demo account in and waits
    /// for the main window: `signIn` and `mainId` get the two windows' ids. Skips without
    /// `import` (the cases that use it take screenshots); the caller returns on a skip or a
    /// fatal failure.
    void signInWithoutKeychain(QString &signIn, QString &mainId)
    {
        startSession(false);
        if (IsSkipped() || HasFatalFailure())
            return;
        if (QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty())
            GTEST_SKIP() << "missing import (scripts/deps.sh installs it)";
        startClient();
        signIn = waitForSignInWindow();
        ASSERT_FALSE(signIn.isEmpty()) << client->readAll().toStdString();
        ASSERT_TRUE(signInReady(signIn)) << "the sign-in window is not drawn or has no keyboard";
        fillSignIn(clientOf(signIn), false);
        ASSERT_TRUE(spinUntil(
            [&] {
                for (const QString &id : x.findWindows(QStringLiteral("--class"), QStringLiteral("^talvorine$")))
                    if (id != signIn && placeOf(id).width() >= 600)
                        mainId = id;
                return !mainId.isEmpty();
            },
            30000))
            << client->readAll().toStdString();
    }

    /// Types the demo account into the password page at `page` (the sign-in window's client
    /// area, en-US), ticks Remember when asked, ticks the terms box and, with `submit`, presses
    /// Sign In.
    void fillSignIn(const QRect &page, bool remember, bool submit = true)
    {
        clickIn(page, 175, 112);
        typeText(QStringLiteral("13800000001"));
        clickIn(page, 175, 162);
        typeText(QStringLiteral("Demo-1234"));
        if (remember)
            clickIn(page, 50, 198);
        clickIn(page, 30, 356);
        if (submit)
            clickIn(page, 173, 281);
    }
    /// The client's tray entry: its small window on screen that the tray embedded (its parent is
    /// the tray's window). A tooltip is small too (the bar's buttons have them, and the pointer
    /// rests there), but it is a top-level of its own, whose parent is the root window.
    QString trayIcon()
    {
        for (const QString &id : x.findWindows(QStringLiteral("--class"), QStringLiteral("^talvorine$"))) {
            if (placeOf(id).width() >= 64)
                continue;
            if (!x.run(QStringLiteral("xwininfo"), {QStringLiteral("-tree"), QStringLiteral("-id"), id})
                     .out.contains(QRegularExpression(QStringLiteral("Parent window id: \\S+ \\(the root window\\)"))))
                return id;
        }
        return QString();
    }
    bool isMapped(const QString &id)
    {
        return x.run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}).out.contains(QLatin1String("IsViewable"));
    }
    /// A window's place on the screen with the window manager's frame around it (X pixels).
    QRect frameOf(const QString &id)
    {
        const QRect client = placeOf(id);
        // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
        const QString extents = x.run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")}).out;
        const QStringList n = extents.section(QLatin1Char('='), 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (n.size() == 4)
            return client.adjusted(-n[0].trimmed().toInt(), -n[2].trimmed().toInt(), n[1].trimmed().toInt(), n[3].trimmed().toInt());
        return client;
    }
    /// The whole screen as a PNG in the test output folder.
    QImage screenShot(const QString &name)
    {
        const QString path = TestSupport::outputDir() + QStringLiteral("/%1.png").arg(name);
        EXPECT_EQ(x.run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path}).exitCode, 0);
        return QImage(path);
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
        bool settled;
    };
    const Case cases[] = {
        {"at once", {}, false},
        {"link pending", {QStringLiteral("--"), QStringLiteral("talvorine://join?num=88")}, false},
        {"settled", {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startClient(c.args);
        const QString id = waitForSignInWindow();
        ASSERT_FALSE(id.isEmpty()) << client->readAll().toStdString();
        if (c.settled) {
            EXPECT_TRUE(settledWindow(id, 30000, [](const QImage &p) { return whiteShare(p) > 0.5; }));
        }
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
    // Its windows made without the machine's GL driver (XSession::environment): none of a GLX
    // vendor library or a DRI driver is mapped, so a sanitizer build's leak check sees no driver's
    // allocations.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(client->processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QString mapped = QString::fromLocal8Bit(maps.readAll());
    EXPECT_FALSE(mapped.contains(QLatin1String("libGLX_")) || mapped.contains(QLatin1String("/dri/")))
        << "the client loaded a GL driver";
    // The tray icon is the client's window embedded in the tray; its menu opens with the right
    // button and Quit is its last entry.
    QString iconId;
    ASSERT_TRUE(spinUntil([&] { return !(iconId = trayIcon()).isEmpty(); }, 10000)) << "no tray icon window";
    // The entry shows the application's icon: the blue square with the white camera. Its window
    // is embedded before it is painted: looked at again until it is drawn (or 10 s passed).
    const QString shot = TestSupport::outputDir() + QStringLiteral("/tray-icon.png");
    QImage icon;
    int blue = 0, white = 0;
    spinUntil(
        [&] {
            if (x.run(QStringLiteral("import"), {QStringLiteral("-window"), iconId, shot}).exitCode != 0 || !icon.load(shot))
                return false;
            blue = white = 0;
            for (int y = 0; y < icon.height(); ++y)
                for (int xx = 0; xx < icon.width(); ++xx) {
                    const QColor c = icon.pixelColor(xx, y);
                    blue += c.blue() > 200 && c.red() < 80;
                    white += c.red() > 230 && c.green() > 230 && c.blue() > 230;
                }
            return blue > icon.width() * icon.height() / 4 && white > 4;
        },
        10000);
    ASSERT_FALSE(icon.isNull());
    EXPECT_GT(blue, icon.width() * icon.height() / 4) << "the tray icon is blank";
    EXPECT_GT(white, 4);
    ASSERT_EQ(x.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), iconId, QStringLiteral("8"),
                                                QStringLiteral("8"), QStringLiteral("click"), QStringLiteral("3")})
                  .exitCode,
              0);
    ASSERT_FALSE(openedMenu({signIn, iconId}).isEmpty()) << "the tray entry's menu did not open";
    x.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Up"), QStringLiteral("Return")});
    const qint64 ms = msUntilExit();
    EXPECT_GE(ms, 0) << "still running " << kExitMs / 1000 << " s after Quit";
    EXPECT_EQ(client->exitCode(), 0) << client->readAll().toStdString();
}

// At scale 2 the sign-in window (350 x 500, so 700 x 1000 X pixels) fits a 1440 x 900 screen with
// its title bar: it shrinks and its page scrolls.
TEST_F(DesktopE2E, AtScaleTwoTheSignInWindowFitsTheScreen)
{
    startSession(false);
    if (IsSkipped() || HasFatalFailure())
        return;
    startClient({}, {{QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2")}});
    const QString id = waitForSignInWindow();
    ASSERT_FALSE(id.isEmpty()) << client->readAll().toStdString();
    settledWindow(id, 30000, [](const QImage &p) { return whiteShare(p) > 0.5; });  // mapped, framed and painted
    const QRect frame = frameOf(id);
    SCOPED_TRACE(QStringLiteral("frame %1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height()).toStdString());
    EXPECT_TRUE(QRect(0, 0, 1440, 900).contains(frame));
    EXPECT_GE(frame.width(), 700);  // the page's width
    const QImage shot = screenShot(QStringLiteral("sign-in-scale2-1440x900"));
    ASSERT_FALSE(shot.isNull());
    // The page shows: mostly white with dark text inside the window.
    int white = 0, ink = 0;
    const QRect inside = frame.adjusted(10, 40, -10, -10).intersected(shot.rect());
    for (int yy = inside.top(); yy <= inside.bottom(); yy += 2)
        for (int xx = inside.left(); xx <= inside.right(); xx += 2) {
            const int g = qGray(shot.pixel(xx, yy));
            white += g > 240;
            ink += g < 120;
        }
    const int samples = (inside.width() / 2) * (inside.height() / 2);
    EXPECT_GT(white, samples / 2);
    EXPECT_GT(ink, 100);
    client->terminate();
    client->waitForFinished(kExitMs);
}

// A user's Remember: signed in with "Remember account and password" ticked, the client quit from
// the tray and started again restores the session and opens the main window without the sign-in
// window. The second start runs at scale 2: the main window fits the 1440 x 900 screen.
TEST_F(DesktopE2E, RememberedSignInIsRestoredByTheNextStart)
{
    startSession(true);
    if (IsSkipped() || HasFatalFailure())
        return;
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no D-Bus session: the keychain needs one (scripts/test.sh runs the tests inside one)";
    startClient();
    const QString signIn = waitForSignInWindow();
    ASSERT_FALSE(signIn.isEmpty()) << client->readAll().toStdString();
    ASSERT_TRUE(signInReady(signIn)) << "the sign-in window is not drawn or has no keyboard";
    const QRect page = clientOf(signIn);
    ASSERT_EQ(page.size(), QSize(350, 500));
    // The password page (en-US): account field, password field, the remember box, the terms box,
    // then Sign In.
    fillSignIn(page, true, false);
    // The remember box shows its tick: the theme's blue inside it. The clicks are queued in
    // order; the picture is taken again until they have been handled (a sanitizer build can still
    // be loading its pages module, which holds the main thread for seconds).
    QImage ticked;
    QColor box;
    spinUntil([&] {
        ticked = screenShot(QStringLiteral("remember-ticked"));
        box = ticked.isNull() ? QColor() : ticked.pixelColor(page.x() + 50, page.y() + 198);
        return box.blue() > 180 && box.red() < 80;
    }, kExitMs);
    ASSERT_FALSE(ticked.isNull());
    EXPECT_TRUE(box.blue() > 180 && box.red() < 80) << box.name().toStdString();
    clickIn(page, 173, 281);
    // The main window replaces the sign-in window.
    const auto mainWindow = [&](int minWidth) {
        for (const QString &id : x.findWindows(QStringLiteral("--class"), QStringLiteral("^talvorine$")))
            if (clientOf(id).width() >= minWidth)
                return id;
        return QString();
    };
    QString mainId;
    ASSERT_TRUE(spinUntil([&] { return !(mainId = mainWindow(600)).isEmpty(); }, 30000)) << client->readAll().toStdString();
    EXPECT_TRUE(mainReady(mainId)) << "the main window's meetings page is not drawn";
    screenShot(QStringLiteral("remember-main-window"));

    const QString iconId = trayIcon();
    ASSERT_FALSE(iconId.isEmpty());
    // Quit from the tray's menu (its last entry).
    ASSERT_EQ(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), iconId, QStringLiteral("8"), QStringLiteral("8"),
                    QStringLiteral("click"), QStringLiteral("3")}),
              0);
    ASSERT_FALSE(openedMenu({signIn, mainId, iconId}).isEmpty()) << "the tray entry's menu did not open";
    screenShot(QStringLiteral("remember-tray-menu"));
    xdotool({QStringLiteral("key"), QStringLiteral("Up"), QStringLiteral("Return")});
    // (The 3 s of the quit itself are TheTraysQuitEndsTheProcess's; here the restore matters.)
    ASSERT_TRUE(client->waitForFinished(20000)) << "still running 20 s after Quit";
    EXPECT_EQ(client->exitCode(), 0) << client->readAll().toStdString();

    // The next start, at scale 2: the main window comes back, the sign-in window never shows.
    startClient({}, {{QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2")}});
    bool signInShowed = false;
    ASSERT_TRUE(spinUntil(
        [&] {
            for (const QString &id : x.findWindows(QStringLiteral("--class"), QStringLiteral("^talvorine$"))) {
                const QSize size = clientOf(id).size();
                signInShowed = signInShowed || (size.width() >= 700 && size.width() < 800 && size.height() >= 600);
            }
            return !(mainId = mainWindow(1000)).isEmpty();
        },
        30000))
        << client->readAll().toStdString();
    EXPECT_FALSE(signInShowed) << "the sign-in window showed";
    // Framed, placed and drawn: the selected tab's blue under the title bar.
    settledWindow(mainId, 30000, [](const QImage &p) {
        int blue = 0;
        for (int yy = 0; yy < 140 && yy < p.height(); ++yy)
            for (int xx = 0; xx < p.width(); ++xx) {
                const QColor c = p.pixelColor(xx, yy);
                blue += c.blue() > 200 && c.red() < 60 && c.green() < 140;
            }
        return blue > 40;
    });
    const QRect frame = frameOf(mainId);
    SCOPED_TRACE(QStringLiteral("frame %1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height()).toStdString());
    EXPECT_TRUE(QRect(0, 0, 1440, 900).contains(frame));
    const QImage shot = screenShot(QStringLiteral("main-window-scale2-1440x900"));
    ASSERT_FALSE(shot.isNull());
    // The top bar: the selected tab's blue title and line.
    int blue = 0;
    for (int yy = frame.top(); yy < frame.top() + 160 && yy < shot.height(); ++yy)
        for (int xx = frame.left(); xx <= frame.right() && xx < shot.width(); ++xx) {
            const QColor c = shot.pixelColor(xx, yy);
            blue += c.blue() > 200 && c.red() < 60 && c.green() < 140;
        }
    EXPECT_GT(blue, 40);
    client->terminate();
    client->waitForFinished(kExitMs);
}

// The main window hidden into the tray (the window manager's close) and shown again from the tray,
// three times, by a click on the tray entry and by its menu's Show: it comes back each time to the
// very place it first showed at, its frame inside the screen.
TEST_F(DesktopE2E, TheMainWindowComesBackToItsPlaceFromTheTray)
{
    startSession(true);
    if (IsSkipped() || HasFatalFailure())
        return;
    startClient();
    const QString signIn = waitForSignInWindow();
    ASSERT_FALSE(signIn.isEmpty()) << client->readAll().toStdString();
    ASSERT_TRUE(signInReady(signIn)) << "the sign-in window is not drawn or has no keyboard";
    const QRect page = clientOf(signIn);
    // The password page (en-US): account, password, the terms box, Sign In.
    fillSignIn(page, false);
    QString mainId, iconId;
    ASSERT_TRUE(spinUntil(
        [&] {
            for (const QString &id : x.findWindows(QStringLiteral("--class"), QStringLiteral("^talvorine$")))
                if (placeOf(id).width() >= 600)
                    mainId = id;
            iconId = trayIcon();
            return !mainId.isEmpty() && !iconId.isEmpty();
        },
        30000))
        << client->readAll().toStdString();
    ASSERT_TRUE(mainReady(mainId)) << "the main window's meetings page is not drawn";
    const QRect first = placeOf(mainId);
    const QRect frame = frameOf(mainId);
    SCOPED_TRACE(QStringLiteral("first %1,%2 %3x%4").arg(first.x()).arg(first.y()).arg(first.width()).arg(first.height()).toStdString());
    EXPECT_TRUE(QRect(0, 0, 1440, 900).contains(frame));
    EXPECT_NE(frame, first) << "no frame around the main window";

    enum Show { TrayClick, TrayMenuShow };
    for (const Show how : {TrayClick, TrayMenuShow, TrayClick}) {
        SCOPED_TRACE(how == TrayClick ? "tray click" : "tray menu Show");
        ASSERT_EQ(x.run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), mainId}).exitCode, 0);
        ASSERT_TRUE(spinUntil([&] { return !isMapped(mainId); }, 10000)) << "the close did not hide the window";
        // Kept as a fixed rest: the tray entry's right-click within a few hundred ms of the hide
        // shows the window again instead of opening the menu (seen on every run; the window
        // stays hidden without the click), and nothing on the display or from the service tells
        // when that stops.
        if (how == TrayMenuShow)
            pause(500);
        if (how == TrayClick) {
            xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), iconId, QStringLiteral("8"), QStringLiteral("8"),
                  QStringLiteral("click"), QStringLiteral("1")});
        } else {
            xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), iconId, QStringLiteral("8"), QStringLiteral("8"),
                  QStringLiteral("click"), QStringLiteral("3")});
            ASSERT_FALSE(openedMenu({mainId, iconId}).isEmpty()) << "the tray entry's menu did not open";
            xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")});
        }
        ASSERT_TRUE(spinUntil([&] { return isMapped(mainId); }, 10000)) << "not shown again";
        settledWindow(mainId);  // the window manager's placement and any late move
        EXPECT_EQ(placeOf(mainId), first);
    }
    screenShot(QStringLiteral("main-window-after-three-reshows"));

    // The Setting gear answers its first click: right after the window shows again, and while the
    // account menu is open (that click closes the menu and opens the settings menu). The bar's
    // right end: the gear, then the user's name.
    const QPoint gear(first.right() - 134, first.top() + 27);
    const QPoint name(first.right() - 67, first.top() + 27);
    const auto clickScreen = [&](const QPoint &p) {
        xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
        pause(kRestMs);
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
    };
    // The open menu: the client's window on screen that is neither the main window nor the tray
    // entry, nor a tooltip (the pointer rests on the bar's buttons, and the gear's "Setting" shows
    // after a while); the settings menu is taller than wide, the account menu wider than tall.
    const auto openMenu = [&] {
        for (const QString &id : x.findWindows(QStringLiteral("--class"), QStringLiteral("^talvorine$"))) {
            if (id == mainId || id == iconId)
                continue;
            const QRect r = placeOf(id);
            if (std::min(r.width(), r.height()) < 60)
                continue;
            return r.height() > r.width() ? QStringLiteral("settings") : QStringLiteral("account");
        }
        return QStringLiteral("none");
    };
    ASSERT_EQ(x.run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), mainId}).exitCode, 0);
    ASSERT_TRUE(spinUntil([&] { return !isMapped(mainId); }, 10000));
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), iconId, QStringLiteral("8"), QStringLiteral("8"),
          QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(spinUntil([&] { return isMapped(mainId); }, 10000));
    clickScreen(gear);
    QString menu;
    spinUntil([&] { return (menu = openMenu()) != QLatin1String("none"); }, 3000);
    EXPECT_EQ(menu, QStringLiteral("settings")) << "the first click on the gear after the window showed";
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    spinUntil([&] { return openMenu() == QLatin1String("none"); }, 3000);
    clickScreen(name);
    spinUntil([&] { return (menu = openMenu()) != QLatin1String("none"); }, 3000);
    ASSERT_EQ(menu, QStringLiteral("account"));
    clickScreen(gear);
    spinUntil([&] { return (menu = openMenu()) == QLatin1String("settings"); }, 3000);
    EXPECT_EQ(menu, QStringLiteral("settings")) << "the click on the gear while the account menu was open";
    screenShot(QStringLiteral("main-window-gear-over-account-menu"));
    client->terminate();
    client->waitForFinished(kExitMs);
}

// The meeting window as a user meets it, with the main window shown behind it: it opens in front
// with the focus after a join by link and after a start from the meetings page, inside the
// screen; a failed join (503 on "meeting/joinMeeting") says so in a toast drawn over it; the
// host's close box asks (End for all, Leave, Cancel) instead of leaving at once.
TEST_F(DesktopE2E, TheMeetingWindowComesToTheFrontShowsToastsAndAsksTheHostOnClose)
{
    startSession(false);
    if (IsSkipped() || HasFatalFailure())
        return;
    if (QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty())
        GTEST_SKIP() << "missing import (scripts/deps.sh installs it)";
    startClient();
    const QString signIn = waitForSignInWindow();
    ASSERT_FALSE(signIn.isEmpty()) << client->readAll().toStdString();
    ASSERT_TRUE(signInReady(signIn)) << "the sign-in window is not drawn or has no keyboard";
    const QRect page = clientOf(signIn);
    fillSignIn(page, false);
    // The main window replaces the sign-in window (no tray here: it is the client's only window).
    QString mainId;
    ASSERT_TRUE(spinUntil(
        [&] {
            for (const QString &id : x.findWindows(QStringLiteral("--class"), QStringLiteral("^talvorine$")))
                if (id != signIn && placeOf(id).width() >= 600)
                    mainId = id;
            return !mainId.isEmpty();
        },
        30000))
        << client->readAll().toStdString();
    ASSERT_TRUE(mainReady(mainId)) << "the main window's meetings page is not drawn";
    const auto meetingWindow = [&] {
        for (const QString &id : x.findWindows(QStringLiteral("--class"), QStringLiteral("^talvorine$"))) {
            const QSize s = placeOf(id).size();
            if (id != mainId && id != signIn && s.width() >= 640 && s.height() >= 420)
                return id;
        }
        return QString();
    };
    // A second start hands the link to the running client, as a browser's link does.
    const auto openLink = [&](const QString &link) {
        QProcess second;
        second.setProcessEnvironment(client->processEnvironment());
        second.start(QStringLiteral(TRV_BINARY_DIR "/talvorine"), {link});
        ASSERT_TRUE(second.waitForFinished(20000));
        EXPECT_EQ(second.exitCode(), 0);
    };
    const auto checkInFront = [&](const QString &id, const char *how) {
        SCOPED_TRACE(how);
        EXPECT_TRUE(spinUntil([&] { return activeWindow() == id; }, 5000))
            << "active " << activeWindow().toStdString() << ", meeting window " << id.toStdString();
        const QRect frame = frameOf(id);
        EXPECT_TRUE(QRect(0, 0, 1440, 900).contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        EXPECT_LT(frame.bottom(), 899) << "touches the bottom edge";
    };

    // 1. A join by link: the meeting window in front, with the focus.
    openLink(QStringLiteral("talvorine://join?num=8880002"));
    QString meeting;
    ASSERT_TRUE(spinUntil([&] { return !(meeting = meetingWindow()).isEmpty(); }, 30000)) << client->readAll().toStdString();
    EXPECT_TRUE(meetingReady(meeting));
    checkInFront(meeting, "join");

    // 2. A toast over the meeting window in front: a join answered late (an unknown number's
    // reply, held 2.5 s) while the meeting window is brought back to the front meanwhile (the
    // second start brings the main window forward, as a reopen does).
    const auto changedIn = [](const QImage &a, const QImage &b, const QRect &r) {
        int n = 0;
        for (int yy = r.top(); yy <= r.bottom() && !a.isNull() && !b.isNull(); ++yy)
            for (int xx = r.left(); xx <= r.right(); ++xx) {
                const QColor p = a.pixelColor(xx, yy), q = b.pixelColor(xx, yy);
                n += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 60;
            }
        return n;
    };
    const auto toastOver = [&](const QString &id, const QImage &before, const char *name) {
        const QRect place = placeOf(id);
        const QRect centre(place.center() - QPoint(160, 30), QSize(320, 60));
        int changed = 0;
        spinUntil(
            [&] {
                changed = changedIn(before, screenShot(QString::fromLatin1(name)), centre);
                return changed > 300;
            },
            6000);
        return changed;
    };
    const QImage meetingAlone = screenShot(QStringLiteral("meeting-before-toast"));
    control(QStringLiteral("fault"), {{QStringLiteral("path"), QStringLiteral("meeting/joinMeeting")},
                                      {QStringLiteral("kind"), QStringLiteral("delay")},
                                      {QStringLiteral("ms"), QStringLiteral("2500")}});
    openLink(QStringLiteral("talvorine://join?num=8889999"));
    // The client has the link when the join is out (the reply is held), and the main window then
    // in front.
    EXPECT_TRUE(spinUntil([&] { return faultsServed(QStringLiteral("meeting/joinmeeting")) >= 1; }, 10000)) << "the join is not out";
    spinUntil([&] { return activeWindow() == mainId; }, 3000);
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), meeting});
    EXPECT_GT(toastOver(meeting, meetingAlone, "meeting-toast"), 300) << "no toast drawn over the meeting window";
    EXPECT_EQ(activeWindow(), meeting);

    // 3. A join answered 503 says so in a toast (over the main window, which the link brought
    // forward).
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), mainId});
    settledWindow(mainId);
    const QImage mainBefore = screenShot(QStringLiteral("main-before-toast"));
    control(QStringLiteral("fault"), {{QStringLiteral("path"), QStringLiteral("meeting/joinMeeting")},
                                      {QStringLiteral("kind"), QStringLiteral("error")},
                                      {QStringLiteral("status"), QStringLiteral("503")}});
    openLink(QStringLiteral("talvorine://join?num=8880001"));
    EXPECT_GT(toastOver(mainId, mainBefore, "main-503-toast"), 300) << "the failed join said nothing";
    control(QStringLiteral("fault"), {{QStringLiteral("path"), QString()}, {QStringLiteral("kind"), QString()}});

    // 4. The participant's close leaves; the host's meeting, started from the meetings page.
    ASSERT_EQ(x.run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), meeting}).exitCode, 0);
    ASSERT_TRUE(spinUntil([&] { return meetingWindow().isEmpty(); }, 10000)) << "the participant's close did not leave";
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), mainId});
    ASSERT_TRUE(mainReady(mainId));
    const QRect mainPlace = placeOf(mainId);
    screenShot(QStringLiteral("meeting-main-window"));
    // The meetings page's "Start my meeting": the button of the "My meeting room" card (34-185,
    // 174-203 in the page's first layout).
    ASSERT_TRUE(clickStartMyMeeting(mainPlace)) << "the meetings page takes no pointer";
    ASSERT_TRUE(spinUntil([&] { return !(meeting = meetingWindow()).isEmpty(); }, 30000)) << client->readAll().toStdString();
    EXPECT_TRUE(meetingReady(meeting));
    checkInFront(meeting, "start");

    // 5. The host's close box asks what the leave menu asks; nothing ends meanwhile.
    const QImage open = screenShot(QStringLiteral("meeting-host-before-close"));
    ASSERT_EQ(x.run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), meeting}).exitCode, 0);
    const QRect host = placeOf(meeting);
    // The question: the leave menu's red "End Meeting" entry above the toolbar's right half,
    // taken again until it shows.
    QImage asked;
    int red = 0;
    spinUntil(
        [&] {
            asked = screenShot(QStringLiteral("meeting-host-close-asks"));
            red = 0;
            for (int yy = host.bottom() - 72 - 130; yy < host.bottom() - 72; ++yy)
                for (int xx = host.center().x(); xx <= host.right(); ++xx) {
                    const QColor c = asked.pixelColor(xx, yy), o = open.pixelColor(xx, yy);
                    red += c.red() > 200 && c.green() < 90 && c.blue() < 90 && !(o.red() > 200 && o.green() < 90 && o.blue() < 90);
                }
            return red > 500;
        },
        10000);
    // The question stands drawn in the meeting window, which stays.
    settledArea(host);
    EXPECT_TRUE(isMapped(meeting)) << "the host's close left the meeting at once";
    EXPECT_GT(red, 500) << "no question shown";
    client->terminate();
    client->waitForFinished(kExitMs);
}

// The host's meeting window with the participants panel open, at the default 960 and at 800 px
// wide: End (red) whole inside the window with More beside it, More's menu above More, and the
// panel's Meeting Control menu above its button in the panel (not over the video).
TEST_F(DesktopE2E, TheMeetingToolbarStaysWholeWithThePanelOpen)
{
    QString signIn, mainId;
    signInWithoutKeychain(signIn, mainId);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(mainReady(mainId)) << "the main window's meetings page is not drawn";
    ASSERT_TRUE(clickStartMyMeeting(placeOf(mainId))) << "the meetings page takes no pointer";
    QString meeting;
    ASSERT_TRUE(spinUntil(
        [&] {
            for (const QString &id : x.findWindows(QStringLiteral("--class"), QStringLiteral("^talvorine$")))
                if (id != mainId && id != signIn && placeOf(id).width() >= 640 && placeOf(id).height() >= 420)
                    meeting = id;
            return !meeting.isEmpty();
        },
        30000))
        << client->readAll().toStdString();
    EXPECT_TRUE(meetingReady(meeting));

    const auto near = [](const QColor &c, QRgb want, int tolerance = 12) {
        const QColor w(want);
        return std::abs(c.red() - w.red()) <= tolerance && std::abs(c.green() - w.green()) <= tolerance
               && std::abs(c.blue() - w.blue()) <= tolerance;
    };
    // The red run (End) along the toolbar's middle row, in window pixels.
    const auto endButton = [&](const QImage &shot, const QRect &w) {
        const int y = w.top() + w.height() - 36;
        int first = -1, last = -1;
        for (int xx = w.left(); xx < std::min(shot.width(), w.left() + w.width() + 40); ++xx)
            if (near(shot.pixelColor(xx, y), 0xE03E3E, 30)) {
                if (first < 0)
                    first = xx;
                last = xx;
            }
        return QPair<int, int>(first - w.left(), last - w.left());
    };
    const auto resizeTo = [&](int width) {
        xdotool({QStringLiteral("windowsize"), meeting, QString::number(width), QStringLiteral("600")});
        spinUntil([&] { return placeOf(meeting).width() == width; }, 5000);
        settledWindow(meeting);  // laid out and drawn at the new width
    };

    resizeTo(960);
    // Participants: the third of eight buttons centred in 960 (84 wide, 6 apart).
    const int cw = 8 * 90 - 6;
    clickIn(placeOf(meeting), (960 - cw) / 2 + 2 * 90 + 42, 600 - 36);
    // The panel's dark column drawn (the check below looks at it again at each width).
    spinUntil(
        [&] {
            const QRect w = placeOf(meeting);
            const QImage column = grab(QRect(w.left() + 960 - 130, w.top() + 300, 1, 1));
            return !column.isNull() && near(column.pixelColor(0, 0), 0x26272B);
        },
        10000);
    for (int width : {960, 800}) {
        SCOPED_TRACE(width);
        resizeTo(width);
        const QRect w = placeOf(meeting);
        ASSERT_EQ(w.width(), width);
        const QImage shot = screenShot(QStringLiteral("meeting-panel-%1").arg(width));
        // The panel is open: its dark column on the right, the video area's darker ground left of it.
        EXPECT_TRUE(near(shot.pixelColor(w.left() + width - 130, w.top() + 300), 0x26272B)) << "no participants panel";
        const QPair<int, int> end = endButton(shot, w);
        ASSERT_GE(end.first, 0) << "no End button on the toolbar";
        EXPECT_GE(end.second - end.first + 1, 80) << "End cut: " << end.first << ".." << end.second;
        EXPECT_LE(end.second, width - 260) << "End under the panel or out of the window";
        // More, a grey button, just left of End.
        const QPoint more(w.left() + end.first - 6 - 42, w.top() + w.height() - 36);
        EXPECT_TRUE(near(shot.pixelColor(more - QPoint(0, 18)), 0x323439, 16)) << "no More left of End";  // above its title

        // More's menu opens above More (drawn in the meeting window). The screen is taken
        // until the menu stands drawn there (or 10 s passed), then looked at.
        const QRect screen(0, 0, 1440, 900);
        const auto moreMenuPixels = [&](const QImage &menu) {
            int n = 0;
            for (int yy = more.y() - 36 - 140; yy < more.y() - 36; ++yy)
                for (int xx = more.x() - 40; xx <= more.x() + 40; ++xx)
                    n += near(menu.pixelColor(xx, yy), 0x2F3035, 6) || near(menu.pixelColor(xx, yy), 0x323439, 6);
            return n;
        };
        clickIn(w, more.x() - w.left(), more.y() - w.top());
        settledArea(screen, 10000, [&](const QImage &now) { return moreMenuPixels(now) > 2000; });
        const QImage menu = screenShot(QStringLiteral("meeting-panel-%1-more").arg(width));
        const int menuPixels = moreMenuPixels(menu);
        EXPECT_GT(menuPixels, 2000) << "More's menu is not above More";
        // A second click closes it: its grey is gone from above More (as many such pixels as
        // before it opened, give or take a few).
        const int moreBefore = moreMenuPixels(shot);
        clickIn(w, more.x() - w.left(), more.y() - w.top());
        EXPECT_TRUE(settledArea(screen, 10000, [&](const QImage &now) { return moreMenuPixels(now) <= moreBefore + 100; }))
            << "More's menu stayed open";

        // Meeting Control (the panel's bottom bar, right button): its menu above it, in the panel.
        const QPoint control(w.left() + width - 260 + 130 + 60, w.top() + 600 - 48 + 8 + 16);
        const auto inPanelPixels = [&](const QImage &controlMenu) {
            int n = 0;
            for (int yy = control.y() - 16 - 130; yy < control.y() - 20; ++yy)
                for (int xx = w.left() + width - 260; xx < w.left() + width; ++xx)
                    n += near(controlMenu.pixelColor(xx, yy), 0x323439, 6);
            return n;
        };
        clickIn(w, control.x() - w.left(), control.y() - w.top());
        settledArea(screen, 10000, [&](const QImage &now) { return inPanelPixels(now) > 2000; });
        const QImage controlMenu = screenShot(QStringLiteral("meeting-panel-%1-control").arg(width));
        const int inPanel = inPanelPixels(controlMenu);
        int overVideo = 0;
        for (int yy = control.y() - 16 - 130; yy < control.y() - 20; ++yy)
            for (int xx = w.left(); xx < w.left() + width - 260; ++xx)
                overVideo += near(controlMenu.pixelColor(xx, yy), 0x2F3035, 2) && !near(shot.pixelColor(xx, yy), 0x2F3035, 2);
        EXPECT_GT(inPanel, 2000) << "no control menu above Meeting Control";
        EXPECT_LT(overVideo, 50) << "the control menu opened over the video";
        // A second click closes it: its grey is gone from the panel.
        const int controlBefore = inPanelPixels(shot);
        clickIn(w, control.x() - w.left(), control.y() - w.top());
        EXPECT_TRUE(settledArea(screen, 10000, [&](const QImage &now) { return inPanelPixels(now) <= controlBefore + 100; }))
            << "the control menu stayed open";
    }
    client->terminate();
    client->waitForFinished(kExitMs);
}

// ---- sign-in window, dialogs, a stored session over an unreachable service ----------------------

namespace {
/// Copies `area` of `shot` (scaled by `scale`) to the PNG `path`, for a person to look at.
void savePart(const QImage &shot, const QRect &area, const QString &path, int scale = 1)
{
    if (shot.isNull())
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    shot.copy(area).scaled(area.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation).save(path);
}
/// A picture for a person to look at, in the test output folder.
QString lookPath(const QString &name) { return TestSupport::outputDir() + QLatin1Char('/') + name; }
/// True when the four edges of `r` on `shot` are drawn darker than the white around them.
bool hasDarkEdge(const QImage &shot, const QRect &r)
{
    const QPoint points[] = {{r.left(), r.center().y()}, {r.right(), r.center().y()}, {r.center().x(), r.top()}, {r.center().x(), r.bottom()}};
    for (const QPoint &p : points)
        if (shot.pixelColor(p).lightness() >= 215)
            return false;
    return true;
}
}  // namespace

// The sign-in window's network icon opens the network detection window (the mode views lay over
// it); that frameless window shows its border over the white sign-in window.
TEST_F(DesktopE2E, TheSignInWindowsNetworkIconOpensNetworkDetection)
{
    startSession(false);
    if (IsSkipped() || HasFatalFailure())
        return;
    startClient();
    const QString signIn = waitForSignInWindow();
    ASSERT_FALSE(signIn.isEmpty()) << client->readAll().toStdString();
    ASSERT_TRUE(signInReady(signIn)) << "the sign-in window is not drawn or has no keyboard";
    const QRect page = placeOf(signIn);
    const QImage before = screenShot(QStringLiteral("signin-topright"));
    savePart(before, QRect(page.right() - 79, page.top(), 80, 40), lookPath(QStringLiteral("signin-topright.png")), 4);
    // The network icon: 16 x 17 at 60 from the right, 12 from the top.
    clickIn(page, page.width() - 52, 20);
    QStringList detection;
    ASSERT_TRUE(spinUntil([&] { return !(detection = x.findWindows(QStringLiteral("--name"), QStringLiteral("^Network detection"))).isEmpty(); },
                          10000))
        << "the network icon opened nothing";
    settledWindow(detection.first(), 10000, notBlank, true);
    const QRect tool = placeOf(detection.first());
    const QImage shot = screenShot(QStringLiteral("signin-network-detection"));
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(hasDarkEdge(shot, tool)) << "no border around the network detection window";
    client->terminate();
    client->waitForFinished(kExitMs);
}

// The signed-in-elsewhere question shows its close box; the close box answers as Cancel: the user
// stays on the sign-in window.
TEST_F(DesktopE2E, TheSignedInElsewhereQuestionShowsItsCloseBox)
{
    startSession(false);
    if (IsSkipped() || HasFatalFailure())
        return;
    controlJson(QStringLiteral("account"), {{QStringLiteral("KickingConfirm"), QStringLiteral("true")}});
    startClient();
    const QString signIn = waitForSignInWindow();
    ASSERT_FALSE(signIn.isEmpty()) << client->readAll().toStdString();
    ASSERT_TRUE(signInReady(signIn)) << "the sign-in window is not drawn or has no keyboard";
    const QRect page = clientOf(signIn);
    fillSignIn(page, false);
    // The question: the client's 350 x 170 window.
    QString question;
    ASSERT_TRUE(spinUntil(
        [&] {
            for (const QString &id : x.findWindows(QStringLiteral("--class"), QStringLiteral("^talvorine$")))
                if (placeOf(id).size() == QSize(350, 170))
                    question = id;
            return !question.isEmpty();
        },
        30000))
        << client->readAll().toStdString();
    settledWindow(question, 10000, notBlank, true);
    const QRect q = placeOf(question);
    const QImage shot = screenShot(QStringLiteral("signin-useronline"));
    ASSERT_FALSE(shot.isNull());
    savePart(shot, q.adjusted(-20, -20, 20, 20), lookPath(QStringLiteral("signin-useronline.png")), 2);
    // The close box: the 13 x 13 cross 16 in from the top and right edges draws dark pixels.
    int dark = 0;
    for (int yy = q.top() + 16; yy < q.top() + 29; ++yy)
        for (int xx = q.right() - 28; xx <= q.right() - 16; ++xx)
            dark += shot.pixelColor(xx, yy).lightness() < 180;
    EXPECT_GT(dark, 6) << "no close box";
    EXPECT_TRUE(hasDarkEdge(shot, q)) << "no border around the question";
    // A click on the close box: the question goes, the sign-in window stays and no sign-in that
    // pushes the other device out is made (no session issued after the question).
    const auto sessionsIssued = [&] { return controlJson(QStringLiteral("sessions"), {}, true).value(QStringLiteral("sessions")).toObject().size(); };
    const int sessionsBefore = sessionsIssued();
    clickIn(q, q.width() - 22, 22);
    EXPECT_TRUE(spinUntil([&] { return !isMapped(question); }, 10000)) << "the close box closed nothing";
    settledWindow(signIn, 10000, [](const QImage &p) { return whiteShare(p) > 0.5; });
    EXPECT_TRUE(isMapped(signIn));
    EXPECT_EQ(sessionsIssued(), sessionsBefore) << "the close box signed in";
    client->terminate();
    client->waitForFinished(kExitMs);
}

// Signed in with Remember, then a start while the service cannot be reached (its sign-in request
// dropped): the failure alert and the sign-in window as designed, and the stored session stays:
// the start after that, with the service back, restores it. On the way, a dialog of the main
// window (network detection from the settings menu) shows its border over the white window.
TEST_F(DesktopE2E, AStoredSessionOutlivesAStartWithoutTheService)
{
    startSession(true);
    if (IsSkipped() || HasFatalFailure())
        return;
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no D-Bus session: the keychain needs one (scripts/test.sh runs the tests inside one)";
    startClient();
    const QString signIn = waitForSignInWindow();
    ASSERT_FALSE(signIn.isEmpty()) << client->readAll().toStdString();
    ASSERT_TRUE(signInReady(signIn)) << "the sign-in window is not drawn or has no keyboard";
    const QRect page = clientOf(signIn);
    fillSignIn(page, true);
    const auto mainWindow = [&] {
        for (const QString &id : x.findWindows(QStringLiteral("--class"), QStringLiteral("^talvorine$")))
            if (placeOf(id).width() >= 600)
                return id;
        return QString();
    };
    QString mainId;
    ASSERT_TRUE(spinUntil([&] { return !(mainId = mainWindow()).isEmpty(); }, 30000)) << client->readAll().toStdString();
    ASSERT_TRUE(mainReady(mainId)) << "the main window's meetings page is not drawn";
    // A dialog over the white main window: network detection from the settings menu.
    const QRect first = placeOf(mainId);
    clickIn(QRect(0, 0, 1440, 900), first.right() - 134, first.top() + 27);
    QString menuId;
    spinUntil([&] {
        for (const QString &id : x.findWindows(QStringLiteral("--class"), QStringLiteral("^talvorine$"))) {
            const QRect r = placeOf(id);
            if (id != mainId && r.height() > r.width() && r.width() > 64)
                menuId = id;
        }
        return !menuId.isEmpty();
    }, 5000);
    if (!menuId.isEmpty())
        settledWindow(menuId, 10000, notBlank, true);
    if (!menuId.isEmpty()) {
        const QRect menu = placeOf(menuId);
        clickIn(menu, 50, 198 + 15);  // "Network detection"
        QStringList detection;
        if (spinUntil([&] { return !(detection = x.findWindows(QStringLiteral("--name"), QStringLiteral("^Network detection"))).isEmpty(); },
                      10000)) {
            settledWindow(detection.first(), 10000, notBlank, true);
            const QRect tool = placeOf(detection.first());
            const QImage shot = screenShot(QStringLiteral("signin-bordered-dialog"));
            savePart(shot, tool.adjusted(-60, -60, 60, 60).intersected(QRect(0, 0, shot.width(), shot.height())),
                     lookPath(QStringLiteral("signin-bordered-dialog.png")));
            EXPECT_TRUE(hasDarkEdge(shot, tool)) << "no border around the dialog over the main window";
            x.run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), detection.first()});
        } else {
            ADD_FAILURE() << "the settings menu's network detection opened nothing";
        }
    } else {
        ADD_FAILURE() << "the gear opened no menu";
    }
    // Quit from the tray, as a user ends the day.
    const QString iconId = trayIcon();
    ASSERT_FALSE(iconId.isEmpty());
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), iconId, QStringLiteral("8"), QStringLiteral("8"),
          QStringLiteral("click"), QStringLiteral("3")});
    ASSERT_FALSE(openedMenu({mainId, iconId}).isEmpty()) << "the tray entry's menu did not open";
    xdotool({QStringLiteral("key"), QStringLiteral("Up"), QStringLiteral("Return")});
    ASSERT_TRUE(client->waitForFinished(20000)) << "still running 20 s after Quit";

    // The next start cannot reach the service: its silent sign-in's connection is dropped.
    controlJson(QStringLiteral("fault"), {{QStringLiteral("path"), QStringLiteral("auth/loginByVToken")},
                                          {QStringLiteral("kind"), QStringLiteral("drop")},
                                          {QStringLiteral("count"), QStringLiteral("5")}});
    startClient();
    ASSERT_TRUE(spinUntil([&] { return !(mainId = mainWindow()).isEmpty(); }, 30000)) << "the session was not restored";
    // The alert (400 wide, centred on the window; its one button centred in its bottom 66): a
    // picture of it, then clicks down the window's middle until the OK is hit (a click beside it
    // lands on the alert's cover and does nothing). The first click goes to the middle of the
    // button found drawn: its grey top and bottom edges, 20-40 apart with white between, down a
    // column 30 left of the window's middle, the same in two looks in a row.
    ASSERT_TRUE(settledWindow(mainId, 30000, notBlank, true));
    const QRect w = placeOf(mainId);
    int okDy = -1;
    {
        int last = -2;
        spinUntil(
            [&] {
                const int from = 40;
                const QImage column = grab(QRect(w.center().x() - 30, w.center().y() + from, 1, 170));
                int found = -1;
                for (int top = 0; top < column.height() && found < 0; ++top) {
                    if (qGray(column.pixel(0, top)) >= 230)
                        continue;
                    for (int bottom = top + 20; bottom <= top + 40 && bottom < column.height(); ++bottom) {
                        if (qGray(column.pixel(0, bottom)) >= 230)
                            continue;
                        bool whiteBetween = true;
                        for (int yy = top + 3; yy <= bottom - 3 && whiteBetween; ++yy)
                            whiteBetween = qGray(column.pixel(0, yy)) > 240;
                        if (whiteBetween) {
                            found = from + (top + bottom) / 2;
                            break;
                        }
                    }
                }
                const bool same = found >= 0 && found == last;
                last = found;
                okDy = found;
                return same;
            },
            15000);
    }
    savePart(screenShot(QStringLiteral("restore-unreachable-alert")), w, lookPath(QStringLiteral("signin-restore-unreachable.png")));
    const auto signInUp = [&] {
        for (const QString &id : x.findWindows(QStringLiteral("--class"), QStringLiteral("^talvorine$")))
            if (placeOf(id).size() == QSize(350, 500))
                return true;
        return false;
    };
    bool backToSignIn = false;
    if (okDy > 0) {
        clickIn(QRect(0, 0, 1440, 900), w.center().x(), w.center().y() + okDy);
        backToSignIn = spinUntil(signInUp, 3500);
    }
    for (int dy = 60; dy <= 200 && !backToSignIn; dy += 10) {
        clickIn(QRect(0, 0, 1440, 900), w.center().x(), w.center().y() + dy);
        backToSignIn = spinUntil(signInUp, 3500);  // the sign-out takes 1 s and the SDK's answer
    }
    ASSERT_TRUE(backToSignIn || spinUntil(signInUp, 10000)) << "no sign-in window after the alert's OK";
    pause(3000);  // the sign-out's delayed steps
    client->terminate();
    ASSERT_TRUE(client->waitForFinished(kExitMs + 5000));

    // The service is back (the fault cleared): the next start restores the stored session.
    controlJson(QStringLiteral("fault"));
    startClient();
    bool signInShowed = false;
    ASSERT_TRUE(spinUntil(
        [&] {
            for (const QString &id : x.findWindows(QStringLiteral("--class"), QStringLiteral("^talvorine$")))
                signInShowed = signInShowed || placeOf(id).size() == QSize(350, 500);
            return !(mainId = mainWindow()).isEmpty();
        },
        30000))
        << "the stored session was not restored: " << client->readAll().toStdString();
    EXPECT_FALSE(signInShowed);
    client->terminate();
    client->waitForFinished(kExitMs);
}

// ---- pages that cannot load: the feedback sheet and the meeting-control window -------------------

namespace {
/// Pixels of `area` in the notice's hint blue (#035BED), and pixels nearly black (the engine's
/// error page set its heading in large black serif; the notice has no black).
struct NoticeInk
{
    int blue = 0;
    int black = 0;
};
NoticeInk noticeInk(const QImage &shot, const QRect &area)
{
    NoticeInk ink;
    for (int yy = area.top(); yy <= area.bottom() && !shot.isNull(); ++yy)
        for (int xx = area.left(); xx <= area.right(); ++xx) {
            const QColor c = shot.pixelColor(xx, yy);
            ink.blue += std::abs(c.red() - 0x03) < 24 && std::abs(c.green() - 0x5B) < 24 && std::abs(c.blue() - 0xED) < 24;
            ink.black += c.red() < 40 && c.green() < 40 && c.blue() < 40;
        }
    return ink;
}
}  // namespace

TEST_F(DesktopE2E, FeedbackAndMeetingControlShowTheNoticeWhenTheirPagesCannotLoad)
{
    QString signIn, mainId;
    signInWithoutKeychain(signIn, mainId);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(mainReady(mainId)) << "the main window's meetings page is not drawn";
    const QRect main = placeOf(mainId);

    // 1. Feedback (settings menu) while the service drops the page's connection.
    control(QStringLiteral("fault"), {{QStringLiteral("path"), QStringLiteral("/h5/win/feedback")},
                                      {QStringLiteral("kind"), QStringLiteral("drop")},
                                      {QStringLiteral("count"), QStringLiteral("1000")}});
    clickIn(QRect(0, 0, 1440, 900), main.right() - 140, main.top() + 27);
    ASSERT_FALSE(openedMenu({mainId}).isEmpty()) << "the gear opened no menu";
    clickIn(QRect(0, 0, 1440, 900), main.right() - 217, main.top() + 168);
    // The sheet: 402 x 240 of page under its title, centred over the main window.
    const QRect sheetPage(main.center().x() - 190, main.center().y() - 60, 380, 200);
    NoticeInk ink;
    spinUntil([&] { return (ink = noticeInk(screenShot(QStringLiteral("feedback-service-down")), sheetPage)).blue > 40; }, 10000);
    EXPECT_GT(ink.blue, 40) << "no notice on the feedback sheet";
    EXPECT_LT(ink.black, 40) << "the engine's error page";
    // The service back: a click on the notice loads the form, drawn (its title bar's blue) with no
    // notice left. (A blank page on its way in has neither.)
    control(QStringLiteral("fault"), {{QStringLiteral("path"), QString()}, {QStringLiteral("kind"), QString()}});
    clickIn(sheetPage, sheetPage.width() / 2, sheetPage.height() / 2);
    const auto formShown = [&](const QImage &shot) {
        int title = 0;
        for (int yy = sheetPage.top(); yy <= sheetPage.bottom() && !shot.isNull(); ++yy)
            for (int xx = sheetPage.left(); xx <= sheetPage.right(); ++xx) {
                const QColor c = shot.pixelColor(xx, yy);
                title += std::abs(c.red() - 0x2f) <= 12 && std::abs(c.green() - 0x6b) <= 12 && std::abs(c.blue() - 0xff) <= 12;
            }
        return title > 600 && noticeInk(shot, sheetPage).blue < 40;
    };
    EXPECT_TRUE(spinUntil([&] { return formShown(screenShot(QStringLiteral("feedback-service-back"))); }, 10000))
        << "the notice stayed after the service came back, or the form did not show";

    // 2. Meeting Control (the meeting's Invite) while the service drops the control page. The
    // sheet's close box first (its top right corner). The sheet gone, its fade ended: the page
    // under it takes the pointer again (which no frame of the sheet or of its fade lets it do),
    // and only then is "Start my meeting" pressed.
    clickIn(QRect(0, 0, 1440, 900), main.center().x() + 177, main.center().y() - 131);
    control(QStringLiteral("fault"), {{QStringLiteral("path"), QStringLiteral("/h5/win/control")},
                                      {QStringLiteral("kind"), QStringLiteral("drop")},
                                      {QStringLiteral("count"), QStringLiteral("1000")}});
    ASSERT_TRUE(clickStartMyMeeting(main)) << "the sheet's close box did not close it: the page under it takes no pointer";
    const auto meetingWindow = [&] {
        for (const QString &id : x.findWindows(QStringLiteral("--class"), QStringLiteral("^talvorine$"))) {
            const QSize s = placeOf(id).size();
            if (id != mainId && id != signIn && s.width() >= 900 && s.height() >= 560)
                return id;
        }
        return QString();
    };
    QString meeting;
    ASSERT_TRUE(spinUntil([&] { return !(meeting = meetingWindow()).isEmpty(); }, 30000)) << client->readAll().toStdString();
    EXPECT_TRUE(meetingReady(meeting));
    clickIn(placeOf(meeting), 524, 564);  // Invite, in the toolbar
    QString controlId;
    ASSERT_TRUE(spinUntil(
        [&] {
            const QStringList ids = x.findWindows(QStringLiteral("--name"), QStringLiteral("^Meeting Control$"));
            controlId = ids.value(0);
            return !controlId.isEmpty();
        },
        15000));
    settledWindow(controlId, 10000, notBlank, true);
    const QRect place = placeOf(controlId);
    const QRect controlPage = place.adjusted(0, 60, 0, 0).intersected(QRect(0, 0, 1440, 900));
    ink = {};
    spinUntil([&] { return (ink = noticeInk(screenShot(QStringLiteral("meeting-control-service-down")), controlPage)).blue > 40; }, 10000);
    EXPECT_GT(ink.blue, 40) << "no notice in the meeting-control window";
    EXPECT_LT(ink.black, 40) << "the engine's error page";
    client->terminate();
    client->waitForFinished(kExitMs);
}

// The host ends the meeting from elsewhere, then removes the user from the next one: each time the
// meeting window closes, and the notice that says why ("ended by the host", "removed by the
// host") is drawn over the main window once the meeting window is gone.
TEST_F(DesktopE2E, TheHostsEndAndRemovalAreReadOnTheMainWindowAfterTheMeetingWindowGoes)
{
    QString signIn, mainId;
    signInWithoutKeychain(signIn, mainId);
    if (IsSkipped() || HasFatalFailure())
        return;
    // Framed, drawn, the pages module in, the messaging session up (polling the service).
    ASSERT_TRUE(mainReady(mainId)) << "the main window's meetings page is not drawn";
    ASSERT_TRUE(spinUntil([&] { return controlJson(QStringLiteral("im/state"), {}, true).value(QStringLiteral("polls")).toInt() > 0; }, 30000))
        << "the messaging session did not start";
    const auto meetingWindow = [&] {
        for (const QString &id : x.findWindows(QStringLiteral("--class"), QStringLiteral("^talvorine$"))) {
            const QSize size = placeOf(id).size();
            if (id != mainId && id != signIn && size.width() >= 640 && size.height() >= 420 && isMapped(id))
                return id;
        }
        return QString();
    };
    const QRect mainPlace = placeOf(mainId);
    const QRect centre(mainPlace.center() - QPoint(160, 30), QSize(320, 60));
    // Pixels of the middle that differ from `a` in `b` by more than `tolerance` (summed over the
    // three channels).
    const auto changedIn = [&](const QImage &a, const QImage &b, int tolerance) {
        int n = 0;
        for (int yy = centre.top(); yy <= centre.bottom() && !a.isNull() && !b.isNull(); ++yy)
            for (int xx = centre.left(); xx <= centre.right(); ++xx) {
                const QColor p = a.pixelColor(xx, yy), q = b.pixelColor(xx, yy);
                n += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > tolerance;
            }
        return n;
    };
    // Pixels of the middle of `after` that show a toast's ground (#0C131C at 60 %, CTToastLabel)
    // laid over that pixel of `before` at some opacity between 15 and 60 % (the toast shown, or
    // fading): each channel on the same step of the way from the page's colour to the toast's.
    // The meeting window's own dark pixels, left on the screen until the main window repaints
    // there, lie beyond that way.
    const auto toastGroundIn = [&](const QImage &before, const QImage &after) {
        int n = 0;
        for (int yy = centre.top(); yy <= centre.bottom() && !before.isNull() && !after.isNull(); ++yy)
            for (int xx = centre.left(); xx <= centre.right(); ++xx) {
                const QColor b = before.pixelColor(xx, yy), a = after.pixelColor(xx, yy);
                const int toast[3] = {0x0C, 0x13, 0x1C}, was[3] = {b.red(), b.green(), b.blue()}, now[3] = {a.red(), a.green(), a.blue()};
                double lo = 0.15, hi = 0.62;
                bool blend = true;
                for (int c = 0; c < 3 && blend; ++c) {
                    const int span = toast[c] - was[c];
                    if (std::abs(span) < 100) {
                        blend = false;  // too close to the toast's colour to tell
                        break;
                    }
                    // The step of the way this channel went, give or take 4 levels.
                    lo = std::max(lo, std::min((now[c] - 4 - was[c]) / double(span), (now[c] + 4 - was[c]) / double(span)));
                    hi = std::min(hi, std::max((now[c] - 4 - was[c]) / double(span), (now[c] + 4 - was[c]) / double(span)));
                    blend = lo <= hi;
                }
                n += blend;
            }
        return n;
    };
    struct Round
    {
        const char *name;
        std::function<void()> end;
    };
    const Round rounds[] = {
        {"ended-by-host", [&] { EXPECT_TRUE(controlJson(QStringLiteral("endedByHost")).value(QStringLiteral("ok")).toBool()); }},
        {"removed-by-host",
         [&] {
             const QString meetingId =
                 controlJson(QStringLiteral("meetings"), {}, true).value(QStringLiteral("subtitleMeeting")).toString();
             ASSERT_FALSE(meetingId.isEmpty());
             const QString message = QStringLiteral("{\"Action\":18,\"MeetingId\":\"%1\",\"IsMeetingEnd\":false}").arg(meetingId);
             EXPECT_TRUE(controlJson(QStringLiteral("im/push"), {{QStringLiteral("message"), message}}).value(QStringLiteral("ok")).toBool());
         }},
    };
    for (const Round &round : rounds) {
        SCOPED_TRACE(round.name);
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), mainId});
        settledWindow(mainId, 10000, meetingsPageShown, true);  // still: no frame of a fade as the reference
        const QImage mainBefore = screenShot(QStringLiteral("%1-main-before").arg(QString::fromLatin1(round.name)));
        // The meetings page's "Start my meeting" (the "My meeting room" card's button).
        ASSERT_TRUE(clickStartMyMeeting(mainPlace)) << "the meetings page takes no pointer";
        QString meeting;
        ASSERT_TRUE(spinUntil([&] { return !(meeting = meetingWindow()).isEmpty(); }, 30000)) << client->readAll().toStdString();
        // In the meeting: its subtitle group asked (the service knows this meeting), the window in
        // front.
        const auto subtitleMeeting = [&] {
            return controlJson(QStringLiteral("meetings"), {}, true).value(QStringLiteral("subtitleMeeting")).toString();
        };
        EXPECT_TRUE(spinUntil([&] { return !subtitleMeeting().isEmpty(); }, 15000)) << "the meeting asked for no subtitle group";
        spinUntil([&] { return activeWindow() == meeting; }, 10000);
        meetingReady(meeting);
        round.end();
        ASSERT_TRUE(spinUntil([&] { return meetingWindow().isEmpty(); }, 15000)) << "the meeting window stayed";
        // The notice over the main window now that the meeting window is gone (it shows 2 s,
        // then fades over 2 s): the toast's own ground over the page as it was. What the meeting
        // window left on the screen until the main window repaints is no such blend.
        int toastGround = 0;
        QImage shot;
        spinUntil(
            [&] {
                shot = screenShot(QStringLiteral("%1-main-after").arg(QString::fromLatin1(round.name)));
                toastGround = toastGroundIn(mainBefore, shot);
                return toastGround > 300;
            },
            3000);
        EXPECT_GT(toastGround, 300) << "no notice over the main window after the meeting window went";
        savePart(shot, mainPlace, lookPath(QStringLiteral("%1-notice-on-main-window.png").arg(QString::fromLatin1(round.name))));
        // The notice's time (it shows 2 s, then fades): until the middle is as before it again,
        // to within what the fade's last steps leave.
        EXPECT_TRUE(spinUntil([&] { return changedIn(mainBefore, grab(QRect(0, 0, 1440, 900)), 12) < 20; },
                              15000))
            << "the notice stayed";
    }
    client->terminate();
    client->waitForFinished(kExitMs);
}
