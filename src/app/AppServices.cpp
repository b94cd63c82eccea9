#include "app/AppServices.h"

#include "main/AppDelegate.h"
#include "main/TRVMainWindowController.h"
#include "main/TRVMainWindowPorts.h"

#include "account/AuthenticationQRCodeView.h"
#include "core/CoreStartup.h"
#include "core/ToastSink.h"
#include "login/TRVLoginKit.h"
#include "login/TRVLoginWindowController.h"
#include "login/TRVPwdLoginController.h"
#include "sdkbridge/TRVSDKWindowHooks.h"
#include "settings/TRVAboutUs.h"
#include "uikit/CTToast.h"
#include "uikit/TRVAppWindows.h"
#include "uikit/TRVTextHub.h"

void AppServices::install()
{
    ToastSink::setHandler([](const QString &message) { CTToast::toast(message); });
    ToastSink::setHubHandler([](QWidget *view, const QString &detail) { TRVTextHub::showInView(view, detail); });
    TRVLoginKit::registerNibViews();
    TRVAboutUs::registerNibView();
    TRVPwdLoginController::installPageFactory();
    CoreStartup::installServices();
    // The meeting SDK's windows are adapted from their first view on.
    TRVSDKWindowHooks::install();
    // The window switch the features below the main window call (TRVAppWindows).
    TRVAppWindows::install(&AppDelegate::shared());
    // The real-name dialog connects the messaging session the main window uses.
    AuthenticationQRCodeView::Services realName;
    realName.connectServer = [] { TRVMainWindowPorts::shared().messaging().connectServer(nullptr); };
    AuthenticationQRCodeView::setServices(std::move(realName));
    installWindowFactories();
}

void AppServices::installWindowFactories()
{
    AppDelegate &app = AppDelegate::shared();
    // The launch (a restored session) and the sign-in pages both take the main window from here.
    app.setMainWindowFactory([] { return TRVMainWindowController::windowControllerWithCustomWindow()->window(); });
    app.setSignInWindowFactory([] { return TRVLoginWindowController::create()->window(); });
}
