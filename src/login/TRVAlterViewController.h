#pragma once
// The message dialog: one line of text with an "OK" button, on a cover that swallows every
// click, so the page under it gets none while it shows. OK dismisses it. The layout is built
// once, when the controller is made; a caller that removes everything from it gets an empty,
// presentable view (nothing is rebuilt).

#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVSuperView.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>


class TRVAlterViewController : public QWidget
{
    Q_OBJECT
public:
    explicit TRVAlterViewController(QWidget *parent = nullptr);

    TRVSuperView *contentView() const { return m_contentView; }
    QLabel *titleTextField() const { return m_titleTextField; }
    /// The OK button (not kept by the design; a handle for tests).
    TRVAnswerButton *okButton() const { return m_okButton; }
    /// OK: dismisses the dialog.
    void btnAction(QObject *sender = nullptr);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    QPointer<TRVSuperView> m_contentView;
    QPointer<QLabel> m_titleTextField;
    QPointer<TRVAnswerButton> m_okButton;
};
