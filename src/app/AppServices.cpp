#include "app/AppServices.h"

#include "main/AppDelegate.h"
#include "main/TRVMainWindowController.h"
#include "main/TRVPageKit.h"
#include "messaging/TRVIMManager.h"

#include "account/AuthenticationQRCodeView.h"
#include "core/CoreStartup.h"
#include "core/ToastSink.h"
#include "login/TRVLoginKit.h"
#include "login/TRVLoginPages.h"
#include "login/TRVLoginWindowController.h"
#include "login/TRVPwdLoginController.h"
#include "sdkbridge/TRVSDKWindowHooks.h"
#include "settings/TRVAboutUs.h"
#include "settings/TRVSettingViewCtroller.h"
#include "platform/Scheduler.h"
#include "platform/Singletons.h"
#include "uikit/CTToast.h"
#include "uikit/TRVAfterPaint.h"
#include "uikit/TRVAppWindows.h"
#include "uikit/TRVBaseWindowController.h"
#include "uikit/TRVImages.h"
#include "uikit/TRVTextHub.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>

namespace {

/// Messaging pages from the pages module, once it is loaded.
class ModuleIMPages final : public TRVIMPageProvider
{
public:
    void whenReady(const QObject *guard, std::function<void()> ready, std::function<void(const QString &)> failed) override
    {
        TRVPageModule::shared().whenReady(guard, std::move(ready), std::move(failed));
    }
    TRVIMWebPage *makePage(TRVIMPageSink *sink) override
    {
        TRVPageFactory *pages = TRVPageModule::shared().factory();
        return pages ? pages->makeMessagingPage(sink) : nullptr;
    }
};

}  // namespace

void AppServices::install()
{
    // The application's icon: its windows and its tray entry take it from the application. Its
    // seven sizes are decoded once the first window has been painted (the window manager takes
    // the icon when it is set); the first window does not wait for them.
    TRVAfterPaint::run(qApp, [] { QApplication::setWindowIcon(TRVImages::applicationIcon()); });
    ToastSink::setHandler([](const QString &message) { CTToast::toast(message); });
    ToastSink::setHubHandler([](QWidget *view, const QString &detail) { TRVTextHub::showInView(view, detail); });
    TRVLoginKit::registerNibViews();
    TRVAboutUs::registerNibView();
    TRVPwdLoginController::installPageFactory();
    // The sign-in side's proxy page.
    TRVLoginPages::setSettingFactory([](std::function<void()> settingDone) -> QWidget * {
        auto *page = new TRVSettingViewCtroller;
        page->SettingDone = std::move(settingDone);
        return page;
    });
    CoreStartup::installServices();
    // The meeting SDK's windows are adapted from their first view on.
    TRVSDKWindowHooks::install();
    // The window switch the features below the main window call (TRVAppWindows).
    TRVAppWindows::install(&AppDelegate::shared());
    // The real-name dialog connects the messaging session the main window uses.
    AuthenticationQRCodeView::Services realName;
    realName.connectServer = [] { TRVIMManager::sharedManager().connectServer(); };
    AuthenticationQRCodeView::setServices(std::move(realName));
    installWindowFactories();
    installMessaging();
}

void AppServices::installMessaging()
{
    TRVIMManager::sharedManager().setPageProvider(std::make_shared<ModuleIMPages>());
}

void AppServices::installWindowFactories()
{
    AppDelegate &app = AppDelegate::shared();
    // The launch (a restored session) and the sign-in pages both take the main window from here.
    app.setMainWindowFactory([] { return TRVMainWindowController::windowControllerWithCustomWindow()->window(); });
    app.setSignInWindowFactory([] { return TRVLoginWindowController::create()->window(); });
}

void AppServices::shutdown()
{
    TRV_ASSERT_MAIN_THREAD();
    TRVBaseWindowController::releaseAll();
    // A new scheduler replaces the old one; the old one's queued and timed tasks go with it.
    Scheduler::setInstance(nullptr);
    Singletons::resetAll();
    Scheduler::setInstance(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
