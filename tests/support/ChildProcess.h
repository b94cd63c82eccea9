#pragma once
// Runs one disabled test of the running test binary in a child process: a process of its own (a
// fresh OpenSSL, nothing loaded yet), or one whose session bus points at nothing (so no Secret
// Service answers): the way to test what happens without a keychain.

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

namespace TestSupport {

/// This process's environment for a child run of one case of the same binary: without ctest's
/// shard variables (the parent may run as one shard; the child runs its one case).
inline QProcessEnvironment childEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"})
        env.remove(QLatin1String(name));
    return env;
}

/// Runs `--gtest_filter=<test>` (a DISABLED_ test of this binary) in a child process with `env`
/// and checks that it passed.
inline void expectChildCasePasses(const QString &test, const QProcessEnvironment &env = childEnvironment())
{
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + test, QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForFinished(60000)) << test.toStdString();
    const QString out = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
}

/// Runs `--gtest_filter=<test>` (a DISABLED_ test) without a session bus and checks that it passed.
inline void runWithoutSessionBus(const QString &test)
{
    QProcessEnvironment env = childEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/trv-no-bus"));
    env.remove(QStringLiteral("DISPLAY"));
    expectChildCasePasses(test, env);
}

}  // namespace TestSupport
