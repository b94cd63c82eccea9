#pragma once
// The two menus of the main window's top bar, as far as the main view uses them: the account
// panel (account/TRVAccountInfoController.h: codes 0 sign out, 1 change password, 2 dismissed
// itself, 3 rename) and the settings menu (rows 0..6 and the update row's new-version marker).
// The settings tools own their full look: the menu is a stand-in until then, and each one made
// reports itself to UnfilledHooks (the wiring test).

#include "account/TRVAccountInfoController.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class TRVUserInfo;

class TRVSettingTabViewController : public QWidget
{
    Q_OBJECT
public:
    explicit TRVSettingTabViewController(QWidget *parent = nullptr);
    /// The update row's new-version marker.
    QLabel *updateImage() const { return m_updateImage; }
    QPushButton *row(int index) const;
    std::function<void(int index, QPushButton *button)> onClick;

    static constexpr int kRows = 7;

private:
    QLabel *m_updateImage = nullptr;
    QList<QPushButton *> m_rows;
};
