#pragma once
// The pages that the sign-in window and its start page open but do not own: the password and
// SMS-code sign-in page (TRVPwdLoginController), the entrance-check page
// (TRVJoinStartViewController) and the proxy settings page (TRVSettingViewCtroller). Their
// owners install a creation hook each at start-up; until then a sign-in window gets a plain
// placeholder page and the other two open nothing (both logged).
//
// A page is a view controller, i.e. a QWidget the caller presents or embeds and then owns.
// Main thread only; the hooks are process-wide state (reset between tests).

#include <QWidget>

#include <functional>

/// A root page that carries its own settings (gear) button: the sign-in window then shows none.
class TRVOwnSettingButton
{
public:
    virtual ~TRVOwnSettingButton() = default;
};

class TRVLoginPages
{
public:
    using PageFactory = std::function<QWidget *()>;
    /// Builds the settings page; `settingDone` is the page's "SettingDone" block: the page runs it
    /// after it has dismissed itself.
    using SettingPageFactory = std::function<QWidget *(std::function<void()> settingDone)>;

    static void setPwdLoginFactory(PageFactory f);
    static void setJoinStartFactory(PageFactory f);
    static void setSettingFactory(SettingPageFactory f);
    /// The main window the sign-in step hands over to: the application's one main-window factory (TRVAppWindows) (the
    /// app shell installs it; tests may replace it here). Windows made for the sign-in step are
    /// marked as main windows.
    static void setMainWindowFactory(PageFactory f);

    /// A new sign-in page; a plain white page when no hook is installed.
    static QWidget *newPwdLoginController();
    /// A new entrance-check page, or null (logged) when no hook is installed.
    static QWidget *newJoinStartViewController();
    /// A new settings page, or null (logged) when no hook is installed.
    static QWidget *newSettingViewCtroller(std::function<void()> settingDone);
    /// A new main window, marked (isMainWindow), or null (logged) when no hook is installed.
    static QWidget *newMainWindow();
    /// True for a window made by newMainWindow().
    static bool isMainWindow(const QWidget *window);
};
