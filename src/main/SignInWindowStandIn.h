#pragma once
// The window shown for the signed-out state until the sign-in window proper is installed as the
// sign-in window factory (AppDelegate::setSignInWindowFactory). It carries the sign-in window's
// title and size, and its close button follows the sign-in window's rule: a close by the user
// ends the application (AppDelegate::signInWindowClosedByUser); a close by the program (a window
// swap) does not.

#include <QWidget>

class SignInWindowStandIn : public QWidget
{
    Q_OBJECT
public:
    /// "Talvorine登录": the sign-in window's title.
    static const QString kTitle;
    SignInWindowStandIn();

protected:
    void closeEvent(QCloseEvent *event) override;
};
