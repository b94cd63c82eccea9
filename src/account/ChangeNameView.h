#pragma once
// The rename dialog: one name field (`nameTf`, tag 102: the general name rule), a message line,
// "Cancel" and "Save". Save hands the field's text to the save block and leaves the dialog open
// (its owner closes it once the service took the name); cancel and the close button close its
// window. The message line shows the "errorStr" of an "errorLblNotification" addressed to it
// ("dialog": "ChangeNameView"). 360 x 200. Main thread only.

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class ChangeNameView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 200;
    static constexpr int kNameTag = 102;
    static constexpr const char *kDialogName = "ChangeNameView";

    ChangeNameView();
    ~ChangeNameView() override;

    void setSaveBlock(std::function<void(const QString &name)> block) { m_saveBlock = std::move(block); }
    QLineEdit *nameTf() const { return m_nameTf; }
    QPushButton *ensureButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLabel *errorLbl() const { return m_errorLbl; }
    void closeWindow();

private:
    std::function<void(const QString &)> m_saveBlock;
    QLineEdit *m_nameTf = nullptr;
    QLabel *m_errorLbl = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
};

/// The password-reset sheet of the main window: the account it resets (`accountLabel`) and a back
/// button. The back block runs when the sheet is cancelled or closed; the sheet then dismisses
/// itself. The reset steps themselves are not part of this sheet yet.
class TRVMainResetPwdController : public QWidget
{
    Q_OBJECT
public:
    TRVMainResetPwdController();
    QLineEdit *accountLabel() const { return m_accountLabel; }
    QPushButton *backButton() const { return m_back; }
    void setBackBlock(std::function<void()> block) { m_backBlock = std::move(block); }
    /// Back: runs the back block once and dismisses the sheet.
    void onBack();

private:
    QLineEdit *m_accountLabel = nullptr;
    QPushButton *m_back = nullptr;
    std::function<void()> m_backBlock;
};
