#pragma once
// The dark meeting-information panel: topic, meeting number and, when set, the password, read once
// from the meeting SDK while the view is built. 300 wide, its height from its rows. Shown in a
// popover, not in a KQWindow. Main thread only.

#include <QWidget>

#include <functional>

class MeetingInfoView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 0;

    MeetingInfoView();
    ~MeetingInfoView() override;

    /// Stops the KQWindow holding this view the way it was shown; nothing outside a window.
    void closeWindow();
};
