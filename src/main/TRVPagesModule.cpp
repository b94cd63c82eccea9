// The pages module's side of TRVPageKit: the factory that the rest of the client uses to make and
// drive web pages, and the registrar that announces it when the module's code is mapped in
// (linked into a test binary, or loaded by the executable after its first window).

#include "main/TRVPageKit.h"

#include "main/TRVJSOCHelpers.h"
#include "main/TRVWebViewController.h"
#include "main/MRWWebWindowController.h"
#include "main/TRVAIAssistantController.h"
#include "main/TRVWindowContoller.h"
#include "messaging/TRVIMPage.h"

#include "core/CustomHTTPProtocol.h"
#include "web/WebClientLoad.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QUrl>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

namespace {

/// The feedback page's own cookie jar.
class FeedbackCookieJar : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    void clear() { setAllCookies({}); }
};

class PageFactory final : public TRVPageFactory
{
public:
    QWidget *makePageView(TRVPageKind kind, QWidget *parent) override
    {
        switch (kind) {
        case TRVPageKind::Meeting:
            return new TRVMeetingController(parent);
        case TRVPageKind::Contacts:
            return new TRVCommuniController(parent);
        case TRVPageKind::Schedule:
            return new TRVScheduleController(parent);
        case TRVPageKind::Files:
            return new TRVFileController(parent);
        }
        return nullptr;
    }

    void onTabRequest(QWidget *pageView, std::function<void(const QString &)> request) override
    {
        if (auto *meeting = qobject_cast<TRVMeetingController *>(pageView))
            meeting->JumpBlock(std::move(request));
        else if (auto *schedule = qobject_cast<TRVScheduleController *>(pageView))
            schedule->SkipBlock(std::move(request));
    }

    void loadPage(QWidget *pageView, const QString &address) override
    {
        if (auto *page = qobject_cast<TRVWebViewController *>(pageView))
            page->loadUrl(address);
    }

    void refreshSchedule(QWidget *pageView) override
    {
        if (auto *schedule = qobject_cast<TRVScheduleController *>(pageView))
            schedule->helper()->updateSchedule();
    }

    void callTabPage(QWidget *pageView, const QString &function, const QVariant &argument) override
    {
        TRVJSOCHelper *bridge = nullptr;
        if (auto *meeting = qobject_cast<TRVMeetingController *>(pageView))
            bridge = meeting->helper();
        else if (auto *contacts = qobject_cast<TRVCommuniController *>(pageView))
            bridge = contacts->helper();
        else if (auto *schedule = qobject_cast<TRVScheduleController *>(pageView))
            bridge = schedule->helper();
        else if (auto *files = qobject_cast<TRVFileController *>(pageView))
            bridge = files->helper();
        if (bridge)
            bridge->ocCallJs(function, argument);
    }

    void reloadTabPage(QWidget *pageView) override
    {
        if (auto *page = qobject_cast<TRVWebViewController *>(pageView))
            page->webviewReload();
    }

    QWidget *makePageWindow(const QString &htmlUrl) override { return new TRVWindowContoller(htmlUrl); }

    void reloadPageWindow(QWidget *window) override
    {
        if (auto *w = qobject_cast<TRVWindowContoller *>(window))
            w->helper()->webview()->reload();
    }

    void callPageWindow(QWidget *window, const QString &function, const QString &argument) override
    {
        if (auto *w = qobject_cast<TRVWindowContoller *>(window))
            w->helper()->ocCallJs(function, argument);
    }

    void startBroadcast(QWidget *window, const QString &text) override
    {
        if (auto *w = qobject_cast<TRVWindowContoller *>(window))
            w->helper()->StartBroadcast(text);
    }

    QWidget *makeCloudDriveWindow() override { return new MRWWebWindowController; }

    void presentAIAssistant(QWidget *page) override
    {
        if (page)
            new TRVAIAssistantController(page);
    }

    QWidget *makeFeedbackPage(QWidget *container, const QRect &geometry, const QString &address) override
    {
        auto *web = new QWebView(container);
        web->setGeometry(geometry);
        new TRVJSOCHelper(web, false, web);
        // A manager and a cookie jar of its own: clearing the jar leaves the other pages'
        // sessions alone. (Setting the jar on the shared manager once replaced every page's
        // cookies, and the page took the jar with it when it went, leaving the shared manager
        // a deleted jar: the next feedback page crashed in setCookieJar.)
        QNetworkAccessManager *manager = CustomHTTPProtocol::makePrivateDemux(web->page());
        web->page()->setNetworkAccessManager(manager);
        auto *jar = new FeedbackCookieJar;
        manager->setCookieJar(jar);  // the manager owns the jar
        jar->clear();
        WebClientLoad::load(web->page(), QUrl(address));
        return web;
    }

    void clearFeedbackCookies(QWidget *feedbackPage) override
    {
        auto *web = qobject_cast<QWebView *>(feedbackPage);
        if (!web)
            return;
        if (auto *jar = dynamic_cast<FeedbackCookieJar *>(web->page()->networkAccessManager()->cookieJar()))
            jar->clear();
    }

    TRVIMWebPage *makeMessagingPage(TRVIMPageSink *sink) override { return new TRVIMPage(sink); }
};

std::unique_ptr<TRVPageFactory> makeFactory() { return std::make_unique<PageFactory>(); }

const TRVPageModuleRegistrar registrar(&makeFactory);

}  // namespace
