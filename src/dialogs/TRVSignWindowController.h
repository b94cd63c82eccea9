#pragma once
// The in-meeting check-in window. The opener makes it with
// TRVBaseWindowController::create<TRVSignWindowController>(), sets the request (setSignModel) and,
// for a timed check-in (Mode 1), the seconds left (setSignTime), then showWindow(). It reads
// signBtn() to set the check-in click and onPressClose() to learn of the close.
//
// A timed check-in counts down on the main thread (a TRVCountdown; each tick takes the time left
// from the Clock's elapsed seconds, so a late tick does not stretch the period): the first tick
// comes 1 s after showing, minutes are not limited to two digits, "00" "00" shows for one second,
// then the window closes and nothing is sent. The window closes itself on "Logout_Notification".
// However it closes, the countdown stops first and then the close callback runs. The window is
// built in code: 300 wide, 171 high for a timed check-in, 140 otherwise. Main thread only.

#include "uikit/TRVBaseWindowController.h"

#include <QtGlobal>

#include <memory>

class CLLable;
class CTBaseButton;
class TRVCountdown;
class TRVMessageMeeting;

class TRVSignWindowController : public TRVBaseWindowController
{
    Q_OBJECT
public:
    static constexpr int kWidth = 300;
    static constexpr int kTimedHeight = 171;
    static constexpr int kUntimedHeight = 140;
    static const char *const kLogoutNotification;  // "Logout_Notification"

    TRVSignWindowController();
    ~TRVSignWindowController() override;

    /// The window, built on first use with the controls every check-in shows.
    QWidget *window();

    void setSignModel(std::shared_ptr<TRVMessageMeeting> model);
    std::shared_ptr<TRVMessageMeeting> signModel() const { return m_signModel; }
    void setSignTime(qint64 seconds);
    qint64 signTime() const { return m_signTime; }

    /// Shows the window, adds the controls of the request's mode, starts a timed check-in's
    /// countdown and closes on "Logout_Notification".
    void showWindow();
    CTBaseButton *signBtn();

    bool isTimed() const;
    bool isCounting() const;
    /// Null until a timed check-in is shown.
    CLLable *minutes() const { return m_minutes; }
    CLLable *seconds() const { return m_seconds; }
    CLLable *titleLabel() const { return m_title; }
    CLLable *noteLabel() const { return m_note; }
    CTBaseButton *closeButton() const { return m_closeButton; }

protected:
    void windowWillClose(QEvent *closeEvent) override;

private:
    void createUI();
    void createSignUI();
    CLLable *getTimeLab();
    void startTimer();
    void handTime();
    void stopTimer();

    std::shared_ptr<TRVMessageMeeting> m_signModel;
    qint64 m_signTime = 0;
    qint64 m_startSignTime = 0;
    qint64 m_startedAtMs = 0;
    bool m_loaded = false;
    bool m_shown = false;
    TRVCountdown *m_timer = nullptr;
    CTBaseButton *m_signBtn = nullptr;
    CTBaseButton *m_closeButton = nullptr;
    CLLable *m_title = nullptr;
    CLLable *m_minutes = nullptr;
    CLLable *m_seconds = nullptr;
    CLLable *m_note = nullptr;
};
