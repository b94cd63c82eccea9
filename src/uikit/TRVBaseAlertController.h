#pragma once
// The presented alert: a white rounded panel with a title, a message (or a custom content view),
// a close button and up to two buttons, shown over a whole view with TRVPresentation and a
// TRVPresentAnimator, faded in and out.
//
//     auto *alert = TRVBaseAlertController::alertControllerWithTitle(title, message);
//     alert->addAction(TRVAlertAction::actionWithTitle(cancel, TRVAlertActionStyleCancel, {}));
//     alert->addAction(TRVAlertAction::actionWithTitle(ok, TRVAlertActionStyleDestructive, onOk));
//     TRVPresentation::presentViewController(view, alert, TRVPresentAnimator::create());
//
// The controller is its own view. Its content is built when the view loads (on presentation, or
// when it is first shown as a child): actions, the custom view and the close callback must be
// in place before; `enableClose` is set to YES by loading, so set it after. `isForce` and
// `enableDismiss` are read at click time. A closed alert is taken out of its view and deleted
// (after the fade when presented).
//
// The first action added is the rightmost button. Closing with the close button while `isForce`
// signs the user out (TRVLoginManager::logoutAndClearLogin).

#include "uikit/TRVAlertAction.h"
#include "uikit/TRVAlertPanel.h"
#include "uikit/TRVLabel.h"
#include "uikit/TRVPresentAnimator.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;

/// Implemented by the feedback form view: as an alert's custom view it makes the confirm button
/// wait for text (see the "TEXT_controlTextDidChange" notification).
class TRVFeedbackContent
{
public:
    virtual ~TRVFeedbackContent() = default;
};

/// Posted by the feedback form on every accepted change; its dictionary travels as userInfo,
/// with the form's current text under "text".
constexpr char kTextControlTextDidChangeNotification[] = "TEXT_controlTextDidChange";

class TRVBaseAlertController : public QWidget, public TRVViewLoading
{
    Q_OBJECT
public:
    using CloseBlock = std::function<void(QObject *sender)>;

    static constexpr double kButtonWidth = 92;
    static constexpr double kButtonHeight = 30;
    static constexpr double kButtonOffset = 56.5;  // (92 + 21) / 2

    explicit TRVBaseAlertController(QWidget *parent = nullptr);
    ~TRVBaseAlertController() override;

    /// A new alert (owned by the caller until presented) with its two texts; not loaded yet.
    static TRVBaseAlertController *alertControllerWithTitle(const QString &title, const QString &message);

    void addAction(TRVAlertActionPtr action);
    /// The custom content view (null: ignored); it covers the message once loaded.
    void addActionView(QWidget *view);
    void addTextFieldWithConfigurationHandler(std::function<void(QWidget *)>) {}
    void onPressClose(CloseBlock block) { m_cancleBlock = std::move(block); }

    void setTrvtitle(const QString &title);
    void setTrvmessage(const QString &message);
    QString trvtitle() const { return m_trvtitle; }
    QString trvmessage() const { return m_trvmessage; }

    void setEnableClose(bool on);
    bool enableClose() const { return m_enableClose; }
    void setEnableDismiss(bool on) { m_enableDismiss = on; }
    bool enableDismiss() const { return m_enableDismiss; }
    void setIsForce(bool on) { m_isForce = on; }
    bool isForce() const { return m_isForce; }

    /// Rebuilds the buttons from `actions` (or collapses the buttons area).
    void updateBtn();

    void onButtonClick(QAbstractButton *button);
    /// Closes: the close button passes itself; an action button passes nothing.
    void onCloseClick(QObject *sender = nullptr);

    // TRVViewLoading
    void loadViewIfNeeded() override;
    bool isViewLoaded() const override { return m_loaded; }

    const QList<TRVAlertActionPtr> &actions() const { return m_actions; }
    QList<QAbstractButton *> buttons() const;
    QAbstractButton *closeButton() const { return m_panel.closeButton; }
    QAbstractButton *ensureButton() const { return m_ensureButton; }
    QAbstractButton *cancelButton() const { return m_cancelButton; }
    QWidget *contentSubview() const { return m_contentSubview; }
    TRVLabel *contentLabel() const { return m_contentLabel; }
    QLabel *titleLabel() const { return m_panel.titleLabel; }
    const TRVAlertPanel &panel() const { return m_panel; }
    /// The constants of the two height constraints (0 before loading).
    double alertHeight() const;
    double buttonsViewHeight() const;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void awakeFromNib();
    void viewDidLoad();
    void _creatButtons();
    void _addContentSubview();
    void _setCancelButton(QAbstractButton *b);
    void _setDestructiveButton(QAbstractButton *b);
    void _setWhiteButton(QAbstractButton *b);
    void collapseButtons();

    bool m_loaded = false;
    bool m_enableClose = false;
    bool m_enableDismiss = false;
    bool m_isForce = false;
    QString m_trvtitle;
    QString m_trvmessage;
    TRVAlertPanel m_panel;
    QPointer<QAbstractButton> m_ensureButton;
    QPointer<QAbstractButton> m_cancelButton;
    CloseBlock m_cancleBlock;
    QPointer<TRVLabel> m_contentLabel;
    QList<TRVAlertActionPtr> m_actions;
    QList<QPointer<QAbstractButton>> m_buttons;
    QPointer<QWidget> m_contentSubview;
};
