#pragma once
// The notice that the meeting admits only members of the host's enterprise. Both its buttons
// only close its KQWindow (shown with runChild()). Main thread only.

#include <QWidget>

#include <functional>

class GroupJoinView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 350;
    static constexpr int kHeight = 150;

    GroupJoinView();
    ~GroupJoinView() override;

    /// Stops the KQWindow holding this view the way it was shown; nothing outside a window.
    void closeWindow();
};
