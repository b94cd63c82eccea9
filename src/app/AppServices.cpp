#include "app/AppServices.h"

#include "main/AppDelegate.h"
#include "main/SignInWindowStandIn.h"
#include "main/TRVMainWindowController.h"

#include "core/CoreStartup.h"
#include "core/ToastSink.h"
#include "uikit/CTToast.h"
#include "uikit/TRVTextHub.h"

void AppServices::install()
{
    ToastSink::setHandler([](const QString &message) { CTToast::toast(message); });
    ToastSink::setHubHandler([](QWidget *view, const QString &detail) { TRVTextHub::showInView(view, detail); });
    CoreStartup::installServices();
    installWindowFactories();
}

void AppServices::installWindowFactories()
{
    AppDelegate &app = AppDelegate::shared();
    app.setMainWindowFactory([] { return TRVMainWindowController::windowControllerWithCustomWindow()->window(); });
    // The sign-in window proper replaces this stand-in by installing its own factory here.
    app.setSignInWindowFactory([] { return new SignInWindowStandIn; });
}
