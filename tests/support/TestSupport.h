#pragma once
// The shared test harness: every test binary runs with offscreen Qt, a fresh temporary HOME and
// XDG folders, virtual time installed for each test, and singletons reset after each test.

#include "platform/VirtualTime.h"

#include <QString>

#include <memory>

class QWidget;

// Readable failure messages for Qt strings.
#include <QByteArray>
#include <ostream>
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toUtf8().constData() << '"'; }
inline void PrintTo(const QByteArray &b, std::ostream *os) { *os << '"' << b.constData() << '"'; }

namespace TestSupport {

/// The virtual scheduler and clock of the running test.
VirtualScheduler &scheduler();
VirtualClock &clock();
std::shared_ptr<VirtualScheduler> schedulerPtr();

/// Switches the running test to real time (a QtScheduler and the system clock), for tests that
/// wait on real I/O (sockets, processes). Virtual time comes back at the next test.
void useRealTime();

/// Processes posted Qt events (not timers of virtual time) a few times.
void processEvents();

/// The temporary HOME of this test binary.
QString homeDir();

/// Renders `widget` (shown offscreen if needed) to <build>/test-output/<binary>/<name>.png and
/// returns the file's path (empty on failure).
QString renderToPng(QWidget *widget, const QString &name);

/// Folder for files a test wants to keep for inspection (<build>/test-output/<binary>).
QString outputDir();

/// Path of a file in the source tree.
QString sourcePath(const QString &relative);

}  // namespace TestSupport
