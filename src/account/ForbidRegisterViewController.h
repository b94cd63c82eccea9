#pragma once
// The registration-not-allowed page: an account cannot be registered from the user's region, an
// enterprise account must be opened through customer service. Presented over a sign-in page with
// TRVPresentAnimator, covering it completely (white background); its back button is its only
// control and dismisses it, which shows the same page again unchanged. Everything else on it
// swallows clicks and keys. It calls no service and has no timers.
//
// Presented by the entrance-check page (reply 3040 to its code request) and by the password page
// when the IP service counts the client as overseas (Sign Up). Main thread only.

#include <QWidget>

class KQButton;
class KQLabel;
class QLabel;
class TRVSuperView;

class ForbidRegisterViewController : public QWidget
{
    Q_OBJECT
public:
    /// The Info setting holding the customer-service telephone text (two numbers joined by "/").
    static constexpr const char *kTelephoneSetting = "CUSTOMER_SERVICE_TEL";

    explicit ForbidRegisterViewController(QWidget *parent = nullptr);

    /// Makes a new page framed to `page`'s bounds and presents it over `page`.
    static ForbidRegisterViewController *presentOver(QWidget *page);

    /// The contact line: the looked-up "CallUs" followed by `telephone`, the telephone part
    /// coloured #035BED (rich text; the caller's text is escaped).
    static QString contactLine(const QString &telephone);

    void backHandler();

    TRVSuperView *contentView() const { return m_contentView; }
    KQButton *backBtn() const { return m_backBtn; }
    KQLabel *descriptionLbl() const { return m_descriptionLbl; }
    QLabel *forbidImgView() const { return m_forbidImgView; }
    KQLabel *contactUsLbl() const { return m_contactUsLbl; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void setupConstraints();

    TRVSuperView *m_contentView = nullptr;
    KQButton *m_backBtn = nullptr;
    KQLabel *m_descriptionLbl = nullptr;
    QLabel *m_forbidImgView = nullptr;
    KQLabel *m_contactUsLbl = nullptr;
};
