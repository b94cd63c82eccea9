#pragma once
// Shared by the fuzz targets: a Qt core application for the process, the fixed keys the seeds are
// made with, and a check that stops the run with a message (a finding).

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace FuzzSupport {

/// One QCoreApplication for the whole run (some Qt classes want one).
inline void ensureApp()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

/// Aborts with `what` when `ok` is false: libFuzzer then saves the input as a finding.
inline void check(bool ok, const char *what, const QByteArray &detail = QByteArray())
{
    if (ok)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n%s\n", what, detail.left(2000).constData());
    std::abort();
}

/// The bytes of the input as a QByteArray (a copy: libFuzzer's buffer is read-only).
inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), int(size));
}

/// The key of the log seeds (16 letters and digits, like the per-launch key).
inline QString logKey() { return QStringLiteral("Fuzz0Log0Key0abc"); }

}  // namespace FuzzSupport
