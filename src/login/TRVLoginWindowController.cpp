/*
 * The sign-in window controller. create() makes the controller through the base class and gives it
 * a TRVCustomWindow. When the window loads, windowDidLoad() sizes it from the language's content
 * height fitted to the screen, and wraps the content in a scroll area when the window had to
 * shrink. It then builds the target view, a hidden version label and the gear button, and loads
 * the root page into the target view once. The gear presents the settings page over the root page,
 * and that page's SettingDone block shows the gear again. Members are QPointers, so widgets that
 * have been destroyed read as null.
 */
#include "login/TRVLoginWindowController.h"

#include "core/TRVDevice.h"
#include "login/TRVLoginPages.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVFont.h"
#include "uikit/TRVImages.h"
#include "uikit/TRVPresentAnimator.h"
#include "uikit/TRVQuitOnUserClose.h"
#include "uikit/TRVViewHelpers.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

const char *const TRVLoginWindowController::kTitleKey = "SignInWindowTitle";

std::shared_ptr<TRVLoginWindowController> TRVLoginWindowController::create()
{
    TRV_ASSERT_MAIN_THREAD();
    auto controller = TRVBaseWindowController::create<TRVLoginWindowController>();
    controller->setWindow(new TRVCustomWindow);
    return controller;
}

int TRVLoginWindowController::contentHeightFor(const QString &jsLanguage)
{
    // Only the exact string "en-US" gets 500; "en-GB" or "zh-CN" get 490.
    return jsLanguage == QLatin1String("en-US") ? 500 : 490;
}

TRVCustomWindow *TRVLoginWindowController::customWindow() const { return qobject_cast<TRVCustomWindow *>(window()); }

void TRVLoginWindowController::windowDidLoad()
{
    TRVBaseWindowController::windowDidLoad();
    QWidget *w = window();
    // Close and minimise buttons, no enlarge button.
    w->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                      | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    const int height = contentHeightFor(TRVDevice::jsFommartLanguage());
    const QSize content(kWidth, height);
    // Any difference between the fitted size and the content size switches to the scroll layout
    // below.
    QSize size = fittedToScreen(content);
    // On a screen too small for the window (1440 x 900 at scale 2 has 720 x 450), the pages keep
    // their size inside a scroll area that fills the smaller window, with room for its bar.
    QWidget *canvas = w;
    if (size != content) {
        auto *scroll = new QScrollArea(w);
        scroll->setObjectName(QStringLiteral("contentScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        // With a non-resizable widget the canvas keeps its full content size, so the area scrolls
        // instead of squeezing the pages.
        scroll->setWidgetResizable(false);
        TRVView::setTRVScrollBars(scroll);
        const int bar = scroll->verticalScrollBar()->sizeHint().width();
        // The width is fitted again with room for the bar, while the height stays from the first
        // fit. For example, content 350 x 500 with a 12-pixel bar asks for 362 x 500 and takes
        // only the width of that answer.
        size.setWidth(fittedToScreen(QSize(content.width() + bar, content.height())).width());
        scroll->setGeometry(QRect(QPoint(0, 0), size));
        canvas = new QWidget;
        canvas->setObjectName(QStringLiteral("contentCanvas"));
        // The canvas is fixed at the content size, so the pages are laid out exactly as on a large
        // screen.
        canvas->setFixedSize(content);
        scroll->setWidget(canvas);
        m_contentScroll = scroll;
    }
    w->setFixedSize(size);
    w->setWindowTitle(TRVLocalized(QString::fromLatin1(kTitleKey)));
    TRVQuitOnUserClose::quitOnUserClose(w);

    m_targetView = new QWidget(canvas);
    m_targetView->setObjectName(QStringLiteral("targetView"));
    // The root page and every page presented over it take this rectangle.
    m_targetView->setGeometry(0, 0, kWidth, height);

    m_versionLabel = new QLabel(canvas);
    m_versionLabel->setObjectName(QStringLiteral("versionLabel"));
    m_versionLabel->setFont(TRVFont::systemFontOfSize(12));
    QPalette pal = m_versionLabel->palette();
    pal.setColor(QPalette::WindowText, TRVColor::colorWithHex(0x999999));
    m_versionLabel->setPalette(pal);
    m_versionLabel->setAlignment(Qt::AlignCenter);
    // The version is shown once, by the root page's version line (which shows only while that
    // page is on screen); the window's own label stays empty and hidden.
    m_versionLabel->setGeometry(0, height - 24, kWidth, 18);
    // It sits 24 pixels above the bottom and is 18 pixels tall; it passes mouse events through, so
    // it never blocks clicks on the page underneath.
    m_versionLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_versionLabel->hide();

    m_settingButton = new TRVAnswerButton(QRect(kWidth - 12 - 20, 10, 20, 20), canvas);
    m_settingButton->setObjectName(QStringLiteral("settingButton"));
    const QPixmap gear = TRVImages::imageNamed(QStringLiteral("public_setting_normal"));
    m_settingButton->setNormalImage(gear);
    m_settingButton->setHoverImage(gear);
    m_settingButton->setSelectedImage(gear);
    m_settingButton->setCanSelected(false);
    m_settingButton->setTitle(QString());
    m_settingButton->setButtonState(TRVAnswerButtonStateHover);
    m_settingButton->setButtonState(TRVAnswerButtonStateNormal);
    // A click on the gear goes to onSettingClick with the button as sender.
    m_settingButton->_addTarget(this, [this] { onSettingClick(m_settingButton); });

    _loadPwdLoginViewController();
    // The label and the gear are raised above the target view, which holds the root page.
    m_versionLabel->raise();
    m_settingButton->raise();
    // The gear is visible only when the root page is not a TRVOwnSettingButton.
    m_settingButton->setVisible(!m_pageHasGear);
}

void TRVLoginWindowController::_loadPwdLoginViewController()
{
    if (m_pwdLoginController)
        return;  // made once
    QWidget *page = TRVLoginPages::newPwdLoginController();
    // This detects a root page that carries its own gear; the check is made once, for the one root
    // page.
    m_pageHasGear = dynamic_cast<TRVOwnSettingButton *>(page) != nullptr;
    page->setParent(m_targetView);
    page->setGeometry(m_targetView->rect());
    page->show();
    m_pwdLoginController = page;
}

void TRVLoginWindowController::onSettingClick(QObject *)
{
    TRV_ASSERT_MAIN_THREAD();
    // m_settingPage resets to null when the settings page is destroyed, which allows the next
    // click. Without a root page there is nothing to present over.
    if (m_settingPage || !m_pwdLoginController)
        return;  // one settings page at a time
    m_settingButton->hide();
    QPointer<TRVLoginWindowController> weakSelf(this);
    // The block holds only a weak pointer, so a SettingDone that runs after the controller is gone
    // does nothing. It shows the gear again only when the root page has no gear of its own.
    QWidget *page = TRVLoginPages::newSettingViewCtroller([weakSelf] {
        if (weakSelf && weakSelf->m_settingButton && !weakSelf->m_pageHasGear)
            weakSelf->m_settingButton->show();
    });
    if (!page) {
        // No settings hook is installed: the gear's visibility is restored and nothing is
        // presented.
        m_settingButton->setVisible(!m_pageHasGear);
        return;
    }
    m_settingPage = page;
    page->setGeometry(m_targetView->rect());
    // The settings page covers the same rectangle as the target view and is presented over the
    // root page.
    TRVPresentation::presentViewController(m_pwdLoginController, page, TRVPresentAnimator::create());
}

void TRVLoginWindowController::closeWindow(QObject *)
{
    TRV_ASSERT_MAIN_THREAD();
    TRVLogs::logLevelInfo(QStringLiteral("closeWindow"), TRVLogs::TagStartup);
    // When the window is already gone, nothing happens.
    if (window())
        window()->close();  // from code: the application goes on
}

void TRVLoginWindowController::minimizeWindow(QObject *)
{
    TRV_ASSERT_MAIN_THREAD();
    // When the window is already gone, nothing happens.
    if (window())
        window()->showMinimized();
}
