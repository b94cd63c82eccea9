#pragma once
// The busy overlay of a running sign-in: a half-transparent white sheet with the animated
// "loading" picture and a "Cancel login" button. The sign-in pages lay it over themselves as a
// subview and switch it on and off; the main window presents it instead. It swallows the clicks
// that reach it, so the page under it stays as it is.
//
// Cancel stops the sign-in request itself (TRVLoginManager::cancelLoginTask), not whatever
// request happened to start last: an older request still in flight (an SMS-code request, say)
// runs to its end. Then the overlay hides, the login manager's cancel flag is set (the sign-in
// step drops the stopped request's failure and any late reply), and a presented overlay is
// dismissed. hubShow at the start of the next sign-in clears the flag.

#include "uikit/TRVSuperView.h"

class QLabel;
class QMovie;
class QPushButton;

class TRVCustomHub : public TRVSuperView
{
    Q_OBJECT
public:
    static constexpr quint32 kCancelColor = 0x4289F3;

    explicit TRVCustomHub(QWidget *parent = nullptr);

    /// Shows the overlay (on top of its siblings) and clears isCancleLogin.
    void hubShow();
    /// Hides the overlay.
    void hubHidden();
    /// The cancel button's action: stop the sign-in request, hide, set isCancleLogin, dismiss.
    void cancleAction(QObject *sender = nullptr);
    /// After a page handed a sign-in to the login manager (`started`: its answer). A sign-in
    /// ignored by the manager's 0.5 s guard brings no result of its own: when no earlier sign-in
    /// still owes one, the overlay hides instead of waiting for ever.
    void settleAfterSignIn(bool started);

    QLabel *gifImgView() const { return m_gifImgView; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QMovie *movie() const { return m_movie; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    QLabel *m_gifImgView = nullptr;
    QMovie *m_movie = nullptr;
    QPushButton *m_cancelButton = nullptr;
};
