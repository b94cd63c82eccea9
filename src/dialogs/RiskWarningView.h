#pragma once
// The in-meeting warning that participants from risk areas may be present. "I got it" and the
// close box close its KQWindow; "Do not remind" silences the warning for the current meeting.
// Main thread only.

#include <QWidget>

#include <functional>

class RiskWarningView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 455;
    static constexpr int kHeight = 190;

    RiskWarningView();
    ~RiskWarningView() override;

    /// Stops the KQWindow holding this view the way it was shown; nothing outside a window.
    void closeWindow();
};
