#pragma once
// The content of the About box: the client's version, the service hotline and the links to the
// privacy policy and the user agreement (the service's web pages). It has no actions of its own;
// the alert it is shown in closes it.
//
//     auto *alert = TRVBaseAlertController::alertControllerWithTitle(qtTrId("AboutUs"), {});
//     alert->addActionView(TRVNibViews::fetchNibView<TRVAboutUs>());
//
// Main thread only. Registered as a nib view by TRVAboutUs::registerNibView().

#include <QLabel>
#include <QPointer>
#include <QWidget>

class KQLabel;

class TRVAboutUs : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 170;

    explicit TRVAboutUs(QWidget *parent = nullptr);

    static void registerNibView();

    QLabel *versionLabel() const { return m_versionLabel; }
    KQLabel *hotlineLbl() const { return m_hotlineLbl; }
    QLabel *TelTextF() const { return m_telTextF; }
    /// The two links, built on first use.
    KQLabel *privacyLbl();

    /// The addresses of the two links: the configuration's page base followed by the localised
    /// "PrivacyUrl" / "TermsUrl" (empty when those have no text).
    static QString privacyAddress();
    static QString termsAddress();

    /// Follows a link of the label: only http and https addresses open (in the desktop's browser).
    static bool openLink(const QString &link);

private:
    void awakeFromNib();

    QPointer<QLabel> m_versionLabel;
    KQLabel *m_hotlineLbl = nullptr;
    QLabel *m_telTextF = nullptr;
    KQLabel *m_privacyLbl = nullptr;
};
