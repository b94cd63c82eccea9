#pragma once
// The sign-in window: a fixed-size TRVCustomWindow (350 x 500 for "en-US", 350 x 490 for every
// other interface language) around one root page, the password and SMS-code sign-in page; every
// other sign-in page is presented over that page. Its title is the string table's
// "SignInWindowTitle" ("Talvorine登录" in Simplified Chinese); the closing rule below goes by the
// window itself, never by its title. It has close and minimise buttons and no enlarge button; a
// small version label; a gear button that presents the settings page (hidden until the page runs
// its SettingDone) unless the root page has its own gear.
//
// Closing: a close by the user (title-bar button or window manager) ends the application through
// TRVQuitOnUserClose (QCoreApplication::quit(), status 0), whatever is presented over the root
// page. Closing from code (the window swap after a sign-in, closeWindow()) never does.
//
// Make it with create(); the controller keeps itself alive while its window is open. The app
// shell shows the window (creatWindow). Main thread only.

#include "uikit/TRVBaseWindowController.h"

#include "uikit/TRVAnswerButton.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>

class QLabel;
class TRVAnswerButton;
class TRVCustomWindow;

class TRVLoginWindowController : public TRVBaseWindowController
{
    Q_OBJECT
public:
    /// The string-table id of the window's title.
    static const char *const kTitleKey;  // "SignInWindowTitle"
    static constexpr int kWidth = 350;

    /// A new controller with its window loaded (not shown yet).
    static std::shared_ptr<TRVLoginWindowController> create();
    /// The content height for an interface language ("en-US": 500, else 490).
    static int contentHeightFor(const QString &jsLanguage);

    TRVCustomWindow *customWindow() const;
    QWidget *targetView() const { return m_targetView; }
    /// The scroll area around the content on a screen too small for it, else null.
    QScrollArea *contentScroll() const { return m_contentScroll; }
    TRVAnswerButton *settingButton() const { return m_settingButton; }
    QLabel *versionLabel() const { return m_versionLabel; }
    /// The root page (made once when the window loaded).
    QWidget *pwdLoginController() const { return m_pwdLoginController; }
    /// The settings page while it is presented.
    QWidget *settingViewController() const { return m_settingPage; }

    /// The gear: hides itself and presents the settings page over the root page.
    void onSettingClick(QObject *sender = nullptr);
    /// Closes the window from code (does not end the application).
    void closeWindow(QObject *sender = nullptr);
    void minimizeWindow(QObject *sender = nullptr);

protected:
    void windowDidLoad() override;

private:
    friend class TRVBaseWindowController;
    TRVLoginWindowController() = default;
    void _loadPwdLoginViewController();

    QPointer<QScrollArea> m_contentScroll;
    QPointer<QWidget> m_targetView;
    QPointer<TRVAnswerButton> m_settingButton;
    QPointer<QLabel> m_versionLabel;
    QPointer<QWidget> m_pwdLoginController;
    QPointer<QWidget> m_settingPage;
    bool m_pageHasGear = false;
};
