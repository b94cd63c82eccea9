#pragma once
// The Vexo SDK's own view classes (namespace VexoSDKUI, so that their class names never collide
// with the client's KQButton/KQLabel) and the hook points that stand in for method swizzling.
//
// Every SDK view goes through these few operations, and each one runs its hook first:
//   button title      Button::setTitle            -> Hooks::buttonSetTitle (may change the title)
//   button action     Button::sendAction          -> Hooks::buttonSendAction (false = swallow)
//   view insertion    VexoSDKUI::addSubview        -> Hooks::addSubview (before the child is added)
//   text field text   TextField::setStringValue   -> Hooks::textFieldSetStringValue
//   window title      Window::setTitle            -> Hooks::windowSetTitle (may change the title)
//   window shown      Window::makeKeyAndOrderFront -> Hooks::windowWillShow
// Class names are those the platform reports (sdkClassName), e.g. "KQButton", "JQConfMainWindow".

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>

namespace VexoSDKUI {

class Button;
class TextField;
class Window;

struct Hooks
{
    std::function<QString(Button *button, const QString &title)> buttonSetTitle;
    std::function<bool(Button *button, const QString &action, QObject *target)> buttonSendAction;
    std::function<void(QWidget *parent, QWidget *child)> addSubview;
    std::function<void(TextField *field, const QString &text)> textFieldSetStringValue;
    std::function<QString(Window *window, const QString &title)> windowSetTitle;
    std::function<void(Window *window)> windowWillShow;
};

/// The hooks in force (process-wide; empty members do nothing).
Hooks &hooks();
void setHooks(const Hooks &hooks);

/// The SDK class name of an SDK view ("KQButton"); empty for anything that is not an SDK view.
QString sdkClassName(const QObject *object);
/// True when `object` is an SDK view of class `name` or of a class derived from it.
bool isKindOfSDKClass(const QObject *object, const char *name);

/// Adds `child` to `parent` (after the addSubview hook). A child the hook hid stays hidden.
void addSubview(QWidget *parent, QWidget *child);

/// The SDK's own text for `key` in the interface language of the main bundle.
QString text(const QString &key);

/// Receives button actions by name ("onLeaveButtonClicked:").
class ActionTarget
{
public:
    virtual ~ActionTarget() = default;
    virtual bool performAction(const QString &action, Button *sender) = 0;
};

/// Sets a view's frame unless something (a hook) emptied it: an emptied frame stays empty.
void placeView(QWidget *view, const QRect &frame);
/// Empties a view's frame (the empty rectangle at the origin) for good: later layouts keep it
/// empty, also when it happens before the view's first layout (a title hook).
void emptyFrame(QWidget *view);

// ---- views ----
class View : public QWidget
{
    Q_OBJECT
public:
    explicit View(QWidget *parent = nullptr);
};

class Button : public QPushButton
{
    Q_OBJECT
public:
    explicit Button(QWidget *parent = nullptr);
    void setTitle(const QString &title);
    QString title() const { return text(); }
    void setTarget(QObject *target) { m_target = target; }
    QObject *target() const { return m_target; }
    void setAction(const QString &action) { m_action = action; }
    QString action() const { return m_action; }
    /// Sends `action` to `target` (through the action hook); true when it was sent and handled.
    bool sendAction(const QString &action, QObject *target);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QObject> m_target;
    QString m_action;
};

class KQButton : public Button
{
    Q_OBJECT
public:
    using Button::Button;
};

class KQToolbarButton : public Button
{
    Q_OBJECT
public:
    using Button::Button;
};

class KQToolbarMenuButton : public Button
{
    Q_OBJECT
public:
    using Button::Button;
};

class KQCheckButton : public Button
{
    Q_OBJECT
public:
    explicit KQCheckButton(QWidget *parent = nullptr);
};

class TextField : public QLabel
{
    Q_OBJECT
public:
    explicit TextField(QWidget *parent = nullptr);
    void setStringValue(const QString &value);
    QString stringValue() const { return text(); }
};

class KQLabel : public TextField
{
    Q_OBJECT
public:
    using TextField::TextField;
};

class KQTextField : public TextField
{
    Q_OBJECT
public:
    using TextField::TextField;
};

class Window : public QWidget
{
    Q_OBJECT
public:
    explicit Window(QWidget *parent = nullptr);
    void setTitle(const QString &title);
    QString title() const { return windowTitle(); }
    /// Shows the window in front with the focus (after the window-shown hook), also one that was
    /// minimised or behind others; its first showing places it inside the available area of the
    /// screen the user works on (centred there, made smaller where it would not fit).
    void makeKeyAndOrderFront();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeInsideScreen();
    bool m_placedOnScreen = false;
    // Raised and activated once more when the window is on the screen: a raise asked before the
    // window manager took the window in is lost, and the window would stay under the one in front.
    bool m_frontOnExpose = false;
};

}  // namespace VexoSDKUI
