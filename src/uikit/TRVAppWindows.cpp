/*
 * Keeps the single process-wide TRVAppWindows pointer and answers it from instance(); without one,
 * a function-local NoAppWindows logs each request and notes the unfilled hook. install overwrites
 * the pointer, and uninstall clears it only for the implementation that is installed now.
 */
#include "uikit/TRVAppWindows.h"

#include "platform/Scheduler.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"
#include "platform/UnfilledHooks.h"

#include <QWidget>

namespace {
// A plain pointer (never destroyed), so that an implementation going away at exit may still
// uninstall itself; the test reset clears it.
TRVAppWindows *&installed()
{
    static TRVAppWindows *windows = nullptr;
    // The static initialiser registers the test reset once, on the first call; the comma
    // expression turns the registration into a bool.
    static const bool registered = (Singletons::registerReset([] { windows = nullptr; }), true);
    Q_UNUSED(registered);
    return windows;
}

/// No application installed: no window, and every switch asked for is logged.
class NoAppWindows final : public TRVAppWindows
{
public:
    QWidget *currentWindow() const override { return nullptr; }
    void setCurrentWindow(QWidget *) override {}
    void creatWindow(QWidget *window) override
    {
        if (!window)
            return;
        // A window handed over with nothing to show it is logged and then deleted later, so it is
        // not left hidden and ownerless.
        missing("creatWindow");
        window->deleteLater();
    }
    QWidget *newSignInWindow() override
    {
        missing("newSignInWindow");
        return nullptr;
    }
    QWidget *newMainWindow() override
    {
        missing("newMainWindow");
        return nullptr;
    }
    void setMainWindowFactory(WindowFactory) override { missing("setMainWindowFactory"); }

private:
    static void missing(const char *what)
    {
        TRVLogs::logLevelError(QStringLiteral("%1: no application windows are installed").arg(QLatin1String(what)),
                               TRVLogs::TagStartup);
        UnfilledHooks::note(QStringLiteral("TRVAppWindows"));
    }
};
}  // namespace

TRVAppWindows &TRVAppWindows::instance()
{
    TRV_ASSERT_MAIN_THREAD();
    if (TRVAppWindows *w = installed())
        return *w;
    static NoAppWindows none;
    return none;
}

void TRVAppWindows::install(TRVAppWindows *windows) { installed() = windows; }

void TRVAppWindows::uninstall(TRVAppWindows *windows)
{
    // The comparison keeps an older implementation's destructor from uninstalling a newer one that
    // replaced it.
    if (installed() == windows)
        installed() = nullptr;
}

bool TRVAppWindows::isInstalled() { return installed() != nullptr; }
