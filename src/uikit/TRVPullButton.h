#pragma once
// The control behind the signed-in user's name in the main window: a hidden name label and a
// pull-down button whose click the owner handles; and setTRVColor, which colours any button's
// title while keeping its alignment and other attributes.
//
// The pull button shows the user's name as its title with the pull-down arrow right of it
// ("pull_arrow_down"; "pull_arrow_up" while selected, that is while its menu is open). The
// focus, the keyboard and click() go to the pull button. Placed by a layout at a size other
// than the one it was built at, the pull button fills the view (the label stays centred).

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QLineEdit;
class TRVAnswerButton;

class TRVPullButton : public QWidget
{
    Q_OBJECT
public:
    explicit TRVPullButton(QWidget *parent = nullptr);
    explicit TRVPullButton(const QRect &frame, QWidget *parent = nullptr);

    QString userName() const { return m_userName; }
    /// Stores the name and shows it in the label (the empty text when missing).
    void setUserName(const QString &name);

    TRVAnswerButton *pullButton() const { return m_pullButton; }
    void setPullButton(TRVAnswerButton *b) { m_pullButton = b; }
    QLineEdit *nameLabel() const { return m_nameLabel; }

    /// A click on the pull button goes to `action` while `target` lives.
    void addTarget_(QObject *target, std::function<void(TRVAnswerButton *)> action);

    /// The pull button's size for the name and the arrow (at least 48 x 30).
    QSize sizeHint() const override;
    /// Sets the policy of the view and of its pull button (which takes the focus).
    void setFocusPolicy(Qt::FocusPolicy policy);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void buildSubviews();
    QSize m_builtSize;
    QString m_userName;
    QPointer<TRVAnswerButton> m_pullButton;
    QLineEdit *m_nameLabel = nullptr;
};

class TRVButtonColor
{
public:
    /// Colours the whole title (other title attributes and the alignment stay). An empty title
    /// stays empty: the colour is kept for a title set later.
    static void setTRVColor(QAbstractButton *button, const QColor &color);
};
