#pragma once
// A private X display for tests that drive the real executable as a user would: Xvfb (a display
// number of its own, 1440 x 900), the openbox window manager and, on request, a system tray
// (trayer, top-left corner, 24 high). Windows are found and acted on with xdotool and wmctrl. Every
// process started here ends with the session. Without the tools the test is skipped with their
// names (scripts/deps.sh installs them).

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace TestSupport {

class XSession
{
public:
    static QStringList missingTools(bool tray)
    {
        QStringList tools{QStringLiteral("Xvfb"), QStringLiteral("openbox"), QStringLiteral("xdotool"), QStringLiteral("wmctrl"),
                          QStringLiteral("xwininfo"), QStringLiteral("xprop")};
        if (tray)
            tools << QStringLiteral("trayer") << QStringLiteral("import");
        QStringList missing;
        for (const QString &t : tools)
            if (QStandardPaths::findExecutable(t).isEmpty())
                missing << t;
        return missing;
    }

    ~XSession() { stop(); }

    /// Starts the display and the window manager (and the tray); false with `error` set on failure.
    /// A session that does not come up is stopped and started once more (a window manager that
    /// never came up was seen on a loaded two-core machine); the error is the last attempt's.
    bool start(bool tray, QString *error)
    {
        if (startOnce(tray, error))
            return true;
        stop();
        return startOnce(tray, error);
    }

    /// Ends every process of the session, newest first.
    void stop()
    {
        for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it) {
            (*it)->terminate();
            if (!(*it)->waitForFinished(3000)) {
                (*it)->kill();
                (*it)->waitForFinished(3000);
            }
        }
        m_processes.clear();
    }

private:
    bool startOnce(bool tray, QString *error)
    {
        auto *x = spawn(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                                 QStringLiteral("0"), QStringLiteral("1440x900x24"), QStringLiteral("-nolisten"),
                                                 QStringLiteral("tcp")},
                        false);
        QByteArray number;
        for (int i = 0; i < kReadyMs / 100 && !number.contains('\n'); ++i) {
            x->waitForReadyRead(100);
            number += x->readAllStandardOutput();
        }
        if (!number.contains('\n')) {
            *error = QStringLiteral("Xvfb did not start");
            return false;
        }
        m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        // Readiness waits, generous: a window manager's first start on a fresh HOME reads the
        // font configuration and its theme, which on a loaded two-core machine took over 10 s.
        QProcess *wm = spawn(QStringLiteral("openbox"), {}, true);
        if (!waitFor([&] { return run(QStringLiteral("wmctrl"), {QStringLiteral("-m")}).exitCode == 0; }, kReadyMs)) {
            *error = QStringLiteral("openbox did not start (%1)")
                         .arg(wm->state() == QProcess::NotRunning ? QStringLiteral("it exited with status %1").arg(wm->exitCode())
                                                                  : QStringLiteral("still running, no window manager seen"));
            return false;
        }
        if (tray) {
            spawn(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                             QStringLiteral("left"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                                             QStringLiteral("--width"), QStringLiteral("96"), QStringLiteral("--height"),
                                             QStringLiteral("24"), QStringLiteral("--SetDockType"), QStringLiteral("true")},
                  true);
            if (!waitFor([&] { return !findWindows(QStringLiteral("--class"), QStringLiteral("trayer")).isEmpty(); }, kReadyMs)) {
                *error = QStringLiteral("trayer did not start");
                return false;
            }
        }
        return true;
    }

public:
    QString display() const { return m_display; }

    struct Result
    {
        int exitCode = -1;
        QString out;
    };
    /// Runs a tool on this display and waits for it (at most 10 s).
    Result run(const QString &tool, const QStringList &args) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(tool, args);
        Result r;
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished(1000);
            return r;
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
        return r;
    }
    /// Visible windows whose name (or class) matches `pattern`.
    QStringList findWindows(const QString &kind, const QString &pattern) const
    {
        const Result r = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), kind, pattern});
        return r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    /// The environment of every program on this display, the client under test among them. Qt's
    /// xcb plugin is kept off GLX (`QT_XCB_GL_INTEGRATION=none`): the client draws nothing with
    /// OpenGL, and with GLX its first window's creation loads the machine's own GL driver, whose
    /// allocations a sanitizer build's leak check reported as the client's (a driver's leak is
    /// no fault of ours and differs from one machine to the next).
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
        return env;
    }

    /// Polls `done` every 50 ms for at most `timeoutMs` (real processes: real time).
    template <typename F>
    static bool waitFor(F done, int timeoutMs = 10000)
    {
        for (int waited = 0; waited <= timeoutMs; waited += 50) {
            if (done())
                return true;
            QThread::msleep(50);
        }
        return false;
    }

private:
    static constexpr int kReadyMs = 30000;

    QProcess *spawn(const QString &tool, const QStringList &args, bool onDisplay)
    {
        auto p = std::make_unique<QProcess>();
        if (onDisplay)
            p->setProcessEnvironment(environment());
        p->setProcessChannelMode(onDisplay ? QProcess::ForwardedErrorChannel : QProcess::SeparateChannels);
        p->setStandardOutputFile(onDisplay ? QProcess::nullDevice() : QString());
        p->start(tool, args);
        p->waitForStarted(5000);
        m_processes.push_back(std::move(p));
        return m_processes.back().get();
    }

    QString m_display;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

}  // namespace TestSupport
