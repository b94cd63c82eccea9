#pragma once
// The in-meeting check-in window. The opener makes it with
// TRVBaseWindowController::create<TRVSignWindowController>(), sets the request (setSignModel) and,
// for a timed check-in (Mode 1), the seconds left (setSignTime), then showWindow(). It reads
// signBtn() to set the check-in click and onPressClose() to learn of the close. A timed check-in
// counts down once a second and closes itself one second after showing "00" "00"; nothing is sent
// then. The window closes itself on "Logout_Notification". Main thread only.

#include "uikit/TRVBaseWindowController.h"

#include <QtGlobal>

#include <memory>

class CTBaseButton;
class TRVMessageMeeting;

class TRVSignWindowController : public TRVBaseWindowController
{
    Q_OBJECT
public:
    TRVSignWindowController();
    ~TRVSignWindowController() override;

    void setSignModel(std::shared_ptr<TRVMessageMeeting> model);
    std::shared_ptr<TRVMessageMeeting> signModel() const { return m_signModel; }
    void setSignTime(qint64 seconds);
    qint64 signTime() const { return m_signTime; }

    /// Shows the window, adds the controls of the request's mode, starts a timed check-in's
    /// countdown and closes on "Logout_Notification".
    void showWindow();
    CTBaseButton *signBtn() const { return m_signBtn; }

private:
    std::shared_ptr<TRVMessageMeeting> m_signModel;
    qint64 m_signTime = 0;
    CTBaseButton *m_signBtn = nullptr;
};
