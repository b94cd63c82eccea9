#include "app/AppServices.h"

#include "core/CoreStartup.h"
#include "core/ToastSink.h"
#include "login/TRVLoginKit.h"
#include "login/TRVPwdLoginController.h"
#include "uikit/CTToast.h"
#include "uikit/TRVTextHub.h"

void AppServices::install()
{
    ToastSink::setHandler([](const QString &message) { CTToast::toast(message); });
    ToastSink::setHubHandler([](QWidget *view, const QString &detail) { TRVTextHub::showInView(view, detail); });
    TRVLoginKit::registerNibViews();
    TRVPwdLoginController::installPageFactory();
    CoreStartup::installServices();
}
