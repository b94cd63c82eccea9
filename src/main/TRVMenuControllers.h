#pragma once
// The two menus of the main window's top bar, as far as the main view uses them: the account
// information view (choices 0 sign out, 1 change password, 2 dismissed itself, 3 rename) and
// the settings menu (rows 0..6 and the update row's new-version marker). The account dialogs and
// the settings tools own their full look: these are stand-ins until then, and each one made
// reports itself to UnfilledHooks (the wiring test).

#include "settings/TRVSettingTabViewController.h"  // the settings menu

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class TRVUserInfo;

class TRVAccountInfoController : public QWidget
{
    Q_OBJECT
public:
    explicit TRVAccountInfoController(QWidget *parent = nullptr);
    void setUserInfo(const std::shared_ptr<TRVUserInfo> &user);
    std::function<void(unsigned choice)> click;
    /// Reports `choice` as the user's (what its buttons do).
    void choose(unsigned choice);

private:
    QLabel *m_name = nullptr;
};
