/*
 * Builds the fixed-size cloud-drive window. Its web view loads either the binding page or the
 * mini-app page, chosen by the signed-in user's binding flag, and a close button sits over the
 * view. The bridge helper is attached to the view before the load starts, and it is released
 * before the QWidget base deletes the view.
 */
#include "main/MRWWebWindowController.h"

#include "core/TRVLoginManager.h"
#include "core/TRVUserInfo.h"
#include "main/TRVJSOCHelper.h"
#include "main/TRVPageAddress.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "uikit/CTBaseButton.h"
#include "uikit/TRVImages.h"
#include "web/WebClientLoad.h"

#include <QWebFrame>
#include <QWebView>

MRWWebWindowController::MRWWebWindowController(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    // Widgets and the web view may only be built on the main thread.
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("MRWWebWindowController"));
    // Always 900 x 460.
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    // Autofill with a white palette paints white wherever the page has not drawn yet.
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setupUI();
}

MRWWebWindowController::~MRWWebWindowController()
{
    m_helper.reset();
}

QString MRWWebWindowController::uuid() const { return TRVPageAddress::miniAppUuid(); }

void MRWWebWindowController::setupUI()
{
    m_webview = new QWebView(this);
    m_webview->setGeometry(0, 0, kWidth, kHeight);
    // The bridge takes the view's page duties and the user agent of the user defaults.
    m_helper = std::make_unique<TRVJSOCHelper>(m_webview);
    m_helper->setDelegate(this, this);
    const QString bindingPage = TRVPageAddress::pageUrl(QStringLiteral("merrow"));
    const auto user = TRVLoginManager::sharedManager().userInfo();
    // Without a user record the window counts as unbound and gets the mini-app page.
    const bool bound = user && user->BindingMerrow;
    m_address = bound ? bindingPage : TRVPageAddress::miniAppUrl(bindingPage);
    // The mini-app address carries the platform's key: only which page is logged.
    TRVLogs::logLevelInfo(bound ? QStringLiteral("cloud drive: the binding page") : QStringLiteral("cloud drive: the mini-app page"),
                          TRVLogs::TagPage);
    WebClientLoad::load(m_webview->page(), QUrl(m_address));

    // x = 900 - 16 - 13 = 871 leaves a 16 px margin right of the 13 x 13 button.
    m_close = new CTBaseButton(QRect(kWidth - 16 - 13, 15, 13, 13), this);
    m_close->setObjectName(QStringLiteral("window_close"));
    m_close->setDefaultImage(TRVImages::imageNamed(QStringLiteral("window_close")));
    m_close->setIsHandCursor(true);
    m_close->setSenderBlock([this](CTBaseButton *) { close(); });
    // The view was created first, so the button is raised to stay on top of it.
    m_close->raise();
}
