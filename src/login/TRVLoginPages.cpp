/*
 * Holds process-wide creation hooks for the password sign-in page, the entrance-check page and the
 * settings page in one singleton Hooks struct. Each setter replaces its hook, and each new… call
 * runs that hook on the main thread. When a hook is absent, or the sign-in hook returns null,
 * missing() logs an error and notes the gap with UnfilledHooks. The sign-in path then returns a
 * white placeholder page, while the other two return null. Main-window creation goes to
 * TRVAppWindows, and every window it returns is tagged with the "trvMainWindow" property that
 * isMainWindow() reads.
 */
#include "login/TRVLoginPages.h"

#include "platform/Scheduler.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"
#include "platform/UnfilledHooks.h"
#include "uikit/TRVAppWindows.h"
#include "uikit/TRVViewHelpers.h"

#include <QVariant>

namespace {
struct Hooks
{
    TRVLoginPages::PageFactory pwdLogin;
    TRVLoginPages::PageFactory joinStart;
    TRVLoginPages::SettingPageFactory setting;
};

Hooks &hooks()
{
    static SingletonHolder<Hooks> holder;
    return holder.get();
}

void missing(const char *page)
{
    // The log line reads "no <page> is installed", and the noted key is "TRVLoginPages::<page>".
    TRVLogs::logLevelError(QStringLiteral("no %1 is installed").arg(QLatin1String(page)), TRVLogs::TagStartup);
    UnfilledHooks::note(QStringLiteral("TRVLoginPages::") + QLatin1String(page));
}
}  // namespace

void TRVLoginPages::setPwdLoginFactory(PageFactory f) { hooks().pwdLogin = std::move(f); }
void TRVLoginPages::setJoinStartFactory(PageFactory f) { hooks().joinStart = std::move(f); }
void TRVLoginPages::setSettingFactory(SettingPageFactory f) { hooks().setting = std::move(f); }
void TRVLoginPages::setMainWindowFactory(PageFactory f) { TRVAppWindows::instance().setMainWindowFactory(std::move(f)); }

QWidget *TRVLoginPages::newMainWindow()
{
    TRV_ASSERT_MAIN_THREAD();
    QWidget *window = TRVAppWindows::instance().newMainWindow();
    if (!window) {
        missing("main window");
        return nullptr;
    }
    // This tag is all that isMainWindow() checks, so only windows made through this function count
    // as main windows.
    window->setProperty("trvMainWindow", true);
    return window;
}

// A null window gives false.
bool TRVLoginPages::isMainWindow(const QWidget *window) { return window && window->property("trvMainWindow").toBool(); }

QWidget *TRVLoginPages::newPwdLoginController()
{
    TRV_ASSERT_MAIN_THREAD();
    // A hook that returns null falls through to the placeholder below, unlike
    // newJoinStartViewController, which hands back its hook's result as is.
    if (hooks().pwdLogin)
        if (QWidget *page = hooks().pwdLogin())
            return page;
    missing("TRVPwdLoginController");
    // The sign-in window sets the parent of this result without a null check, so this path always
    // returns a page.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TRVPwdLoginController"));
    TRVView::setBackgroundColor(page, Qt::white);
    return page;
}

QWidget *TRVLoginPages::newJoinStartViewController()
{
    TRV_ASSERT_MAIN_THREAD();
    if (hooks().joinStart)
        return hooks().joinStart();
    missing("TRVJoinStartViewController");
    return nullptr;
}

QWidget *TRVLoginPages::newSettingViewCtroller(std::function<void()> settingDone)
{
    TRV_ASSERT_MAIN_THREAD();
    if (hooks().setting)
        return hooks().setting(std::move(settingDone));
    missing("TRVSettingViewCtroller");
    return nullptr;
}
