#pragma once
// The control behind the signed-in user's name in the main window: a hidden name label and a
// pull-down button whose click the owner handles; and setTRVColor, which colours any button's
// title while keeping its alignment and other attributes.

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

private:
    void buildSubviews();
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
