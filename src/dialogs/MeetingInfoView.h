#pragma once
// The dark meeting-information panel: the topic, the meeting number and, when the meeting has
// one, the password (meeting properties 0, 5 and 8 of the meeting SDK, read once while the view is
// built; a missing value shows empty). 300 wide, its height from its rows; no controls. Shown in a
// popover, not in a KQWindow. Every text shows as plain text. Main thread only.

#include <QWidget>

class KQLabel;

class MeetingInfoView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 300;
    static constexpr int kValueLeft = 110;

    MeetingInfoView();
    ~MeetingInfoView() override;

    bool hasPassword() const { return m_meetingPassword != nullptr; }
    KQLabel *titleLbl() const { return m_titleLbl; }
    KQLabel *meetingNum() const { return m_meetingNum; }
    KQLabel *meetingNumValue() const { return m_meetingNumValue; }
    /// Null when the meeting has no password.
    KQLabel *meetingPassword() const { return m_meetingPassword; }
    KQLabel *meetingPasswordValue() const { return m_meetingPasswordValue; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    void setupConstraints();

    KQLabel *m_titleLbl = nullptr;
    KQLabel *m_meetingNum = nullptr;
    KQLabel *m_meetingNumValue = nullptr;
    KQLabel *m_meetingPassword = nullptr;
    KQLabel *m_meetingPasswordValue = nullptr;
};
