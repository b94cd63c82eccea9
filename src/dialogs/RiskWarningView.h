#pragma once
// The in-meeting warning that participants from risk areas may be present. "I got it" and the
// close box only close its KQWindow; "Do not remind" sets noRiskWarning on the current meeting
// record (the bridge's meetingInfo), which silences the warning until the record is replaced, and
// closes. Without a record it only closes (logged). 455 x 190. Main thread only.

#include <QWidget>

class KQButton;
class KQLabel;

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

    KQLabel *contentLbl() const { return m_contentLbl; }
    KQButton *confirmBtn() const { return m_confirmBtn; }
    KQButton *cancelBtn() const { return m_cancelBtn; }
    KQButton *closeBtn() const { return m_closeBtn; }

private:
    void cancelHandler();

    KQLabel *m_contentLbl = nullptr;
    KQButton *m_confirmBtn = nullptr;
    KQButton *m_cancelBtn = nullptr;
    KQButton *m_closeBtn = nullptr;
};
