#pragma once
// Message boxes that are windows of their own, shown above other windows at the floating level
// (window level 3: stays on top):
//
//  - TRVAlertWindowController: the 480-wide warning window (icon, message whose height sets the
//    window's, close button, buttons; the last added is the secondary one). Every instance
//    registers with the broadcast helper, so one broadcast "alertClose" closes them all.
//  - TRVWindowAlert: the window form of the presented alert (TRVBaseAlertController's calls),
//    with TRVAnswerButtons; a click closes the window first, then runs the action's handler.
//  - TRVWindowHubController::showWindowHub: a transparent floating window with a text hub that
//    closes itself after 2.5 s.
//  - TRVAlertWindow, TRVAlertController, TRVAlterWindowController: small hosts (no caller yet).
//
// The controllers are made with TRVBaseWindowController::create<T>() and keep themselves alive
// while their window is open, so callers need not keep them. Their windows are built in code
// when first asked for (window()); texts, buttons and actions are read then, so set them before.

#include "uikit/TRVAlertAction.h"
#include "uikit/TRVAlertPanel.h"
#include "uikit/TRVBaseWindowController.h"
#include "uikit/CTBaseButton.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVLabel.h"

#include <QFont>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;

/// The floating window level, as window flags (stays on top of normal windows).
class TRVWindowLevel
{
public:
    static constexpr int kFloating = 3;
    /// Sets the level (3 or more: stays on top) and records it as the "windowLevel" property.
    static void setLevel(QWidget *window, int level);
    static int level(const QWidget *window);
};

class TRVAlertWindowController : public TRVBaseWindowController
{
    Q_OBJECT
public:
    using Handle = std::function<void()>;

    static constexpr double kWidth = 480;
    static constexpr double kButtonWidth = 92;
    static constexpr double kButtonHeight = 30;
    static constexpr double kButtonStep = 108;  // 92 + 16

    ~TRVAlertWindowController() override;

    /// The window, loaded on first use (texts and buttons are read then).
    QWidget *window();

    QString informativeText() const { return m_informativeText; }
    void setInformativeText(const QString &text) { m_informativeText = text; }
    double topSpace() const { return m_topSpace; }
    double bottomSpace() const { return m_bottomSpace; }
    double leftSpace() const { return m_leftSpace; }
    double rightSpace() const { return m_rightSpace; }
    void setTopSpace(double v) { m_topSpace = v; }
    void setBottomSpace(double v) { m_bottomSpace = v; }
    void setLeftSpace(double v) { m_leftSpace = v; }
    void setRightSpace(double v) { m_rightSpace = v; }

    /// A button with the title; its click runs `handle` (if any) and then closes the window.
    CTBaseButton *addButtonWithTitle(const QString &title, Handle handle);
    const QList<CTBaseButton *> &buttonArr() const { return m_buttonArr; }
    CTBaseButton *closeButton() const { return m_closeButton; }
    QLabel *messageField() const { return m_message; }

    /// Closes the window: the message the broadcast helper sends to every warning window.
    Q_INVOKABLE void alertClose();

    /// Height of `text` in `font` wrapped to `width`, rounded up (0 for an empty text).
    static double getStringHeightWithText(const QString &text, const QFont &font, double width);
    /// The same with `lineSpacing` added between lines.
    static double getString(const QString &text, double lineSpacing, const QFont &font, double width);

protected:
    TRVAlertWindowController();
    void windowDidLoad() override;
    friend class TRVBaseWindowController;

private:
    void setupUI(QWidget *window);

    QString m_informativeText;
    double m_topSpace = 0, m_bottomSpace = 0, m_leftSpace = 0, m_rightSpace = 0;
    QList<CTBaseButton *> m_buttonArr;
    QList<QPointer<CTBaseButton>> m_ownedButtons;
    QPointer<CTBaseButton> m_closeButton;
    QPointer<QLabel> m_message;
};

class TRVWindowAlert : public TRVBaseWindowController
{
    Q_OBJECT
public:
    static constexpr double kMargin = 20;  // around the panel, for its shadow
    static constexpr double kButtonWidth = 110;
    static constexpr double kButtonHeight = 30;

    ~TRVWindowAlert() override;

    static std::shared_ptr<TRVWindowAlert> alertControllerWithTitle(const QString &title, const QString &message);

    QWidget *window();

    void addAction(TRVAlertActionPtr action);
    void addActionView(QWidget *view);
    void addTextFieldWithConfigurationHandler(std::function<void(QWidget *)>) {}

    void setTrvtitle(const QString &title);
    void setTrvmessage(const QString &message);
    QString trvtitle() const { return m_trvtitle; }
    QString trvmessage() const { return m_trvmessage; }
    void setEnableClose(bool on);
    bool enableClose() const { return m_enableClose; }
    void setHideClose(bool on);
    bool hideClose() const { return m_hideClose; }

    /// Floating level, front, centred (loads the window on first use).
    void windowAlertShow();
    void windowAlertHide();

    void onButtonClick(TRVAnswerButton *button);
    void onCloseClick(QObject *sender = nullptr);

    bool isWindowLoaded() const { return m_loaded; }
    const QList<TRVAlertActionPtr> &actions() const { return m_actions; }
    QList<TRVAnswerButton *> buttons() const;
    QAbstractButton *closeButton() const { return m_panel.closeButton; }
    TRVAnswerButton *ensureButton() const { return m_ensureButton; }
    TRVAnswerButton *cancelButton() const { return m_cancelButton; }
    QWidget *contentSubview() const { return m_contentSubview; }
    TRVLabel *contentLabel() const { return m_contentLabel; }
    QLabel *titleLabel() const { return m_panel.titleLabel; }
    const TRVAlertPanel &panel() const { return m_panel; }
    double alertHeight() const { return m_panel.alertHeight ? m_panel.alertHeight->constant : 0.0; }
    double buttonsViewHeight() const { return m_panel.buttonsViewHeight ? m_panel.buttonsViewHeight->constant : 0.0; }

protected:
    TRVWindowAlert();
    void windowDidLoad() override;
    friend class TRVBaseWindowController;

private:
    void awakeFromNib(QWidget *root);
    void _creatButtons();
    void _addContentSubview();
    void _setCancelButton(TRVAnswerButton *b);
    void _setDestructiveButton(TRVAnswerButton *b);
    void fitWindow();

    bool m_loaded = false;
    bool m_enableClose = false;
    bool m_hideClose = false;
    QString m_trvtitle, m_trvmessage;
    TRVAlertPanel m_panel;
    QPointer<TRVAnswerButton> m_ensureButton, m_cancelButton;
    QPointer<TRVLabel> m_contentLabel;
    QPointer<QLabel> m_nibMessageLabel;
    QList<TRVAlertActionPtr> m_actions;
    QList<QPointer<TRVAnswerButton>> m_buttons;
    QPointer<QWidget> m_contentSubview;
};

class TRVWindowHubController : public TRVBaseWindowController
{
    Q_OBJECT
public:
    static constexpr qint64 kCloseAfterMs = 2500;
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 120;

    /// Shows `text` in a new floating hub window that closes 2.5 s later.
    static void showWindowHub(const QString &text);

    QWidget *window();

protected:
    TRVWindowHubController();
    void windowDidLoad() override;
    friend class TRVBaseWindowController;

private:
    void _showHub(const QString &text);
    void _hideHub();
};

/// A window without title bar around one view: rounded white content with a light shadow,
/// movable by dragging its background, kept (not deleted) when closed.
class TRVAlertWindow : public QWidget
{
    Q_OBJECT
public:
    explicit TRVAlertWindow(QWidget *alertContentView);
    QWidget *alertContentView() const { return m_alertContentView; }
    QWidget *contentView() const { return m_contentView; }

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;

private:
    void setupUI();
    QPointer<QWidget> m_alertContentView;
    QWidget *m_contentView = nullptr;
    QPoint m_dragOffset;
};

/// A view controller showing one view centred, white with a shadow, at its own size.
class TRVAlertController : public QWidget
{
    Q_OBJECT
public:
    explicit TRVAlertController(QWidget *parent = nullptr);
    void addActionView(QWidget *view);
};

/// An empty window controller.
class TRVAlterWindowController : public TRVBaseWindowController
{
    Q_OBJECT
public:
    QWidget *window();

protected:
    TRVAlterWindowController() = default;
    friend class TRVBaseWindowController;
};
