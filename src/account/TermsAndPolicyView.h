#pragma once
// The terms agreement box under the sign-in form, and the agreement dialog the sign-in pages show
// when the box is not ticked.
//
// TermsAndPolicyView: the check box ("public_marquee" / "public_check") at the top left, then the
// sentence "termsAndPolicyText" whose "policyText" and "termsText" are links to the service's
// pages: the configuration's page base + "/app/privacy?" or "/app/terms?" + the interface
// language code ("zh-CN", "zh-TW", "en-US"; empty when the system names no language). The join
// wording (setJoinViewText) adds "," and "Open trial account". A click on the box toggles it and
// runs `selectBlock`; setting the box from a page runs nothing. The box stores nothing: the
// password sign-in stores the agreement flag when it signs in.
//
// PrivacyAgreementView (350 x 190): the title, the agreement sentence whose two names link to the
// page base + "PrivacyUrl" / "TermsUrl" (looked up, so each language may point to its own pages),
// OK (right, filled), Cancel (left, outlined) and the close box. OK closes the dialog (in a
// KQWindow run modally: ends the modal run, then closes) and then runs `confirmBlock`, so the
// block runs before runModal returns. Cancel and the close box only close. Main thread only.

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <functional>

class KQButton;
class KQLabel;
class QPushButton;
class TRVLinkLabel;

class TermsAndPolicyView : public QWidget
{
    Q_OBJECT
public:
    explicit TermsAndPolicyView(QWidget *parent = nullptr);

    /// Runs after every click on the box (not when a page sets it).
    std::function<void()> selectBlock;

    /// The box (checked = agreed).
    QPushButton *agreeButton() const { return m_agree; }
    bool agreed() const;
    /// Sets the box without running `selectBlock`.
    void setAgreed(bool on);
    TRVLinkLabel *label() const { return m_label; }

    /// Rebuilds the sentence in the join wording: the plain sentence, ",", "Open trial account".
    void setJoinViewText();

    /// The links as placed: (looked-up sub-text, address).
    QList<QPair<QString, QString>> links() const { return m_links; }

    /// The two addresses for a page base and a language code: {privacy, terms}.
    static QPair<QString, QString> addresses(const QString &app, const QString &languageCode);
    /// The interface language code used in the links ("" when the system names no language).
    static QString languageCode();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void setAttributedText(bool inJoinView);

    QPushButton *m_agree = nullptr;
    TRVLinkLabel *m_label = nullptr;
    QList<QPair<QString, QString>> m_links;
};

class PrivacyAgreementView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 350;
    static constexpr int kHeight = 190;

    /// With a parent the view is its own window-modal dialog over it (deleted when closed);
    /// without one it is a dialog view for a KQWindow.
    explicit PrivacyAgreementView(QWidget *parent = nullptr);

    std::function<void()> confirmBlock;

    KQButton *confirmButton() const { return m_confirm; }
    KQButton *cancelButton() const { return m_cancel; }
    KQButton *closeButton() const { return m_close; }
    KQLabel *titleLabel() const { return m_title; }
    TRVLinkLabel *contentLabel() const { return m_content; }

    /// OK: closes, then runs `confirmBlock`.
    void confirmHandler();
    /// Cancel and the close box: closes the window that holds the view; no block runs.
    void closeWindow();

private:
    KQLabel *m_title = nullptr;
    TRVLinkLabel *m_content = nullptr;
    KQButton *m_confirm = nullptr;
    KQButton *m_cancel = nullptr;
    KQButton *m_close = nullptr;
};
