#pragma once
// The password reset page: mobile number, SMS code ("user/sendRestPwdVCodeEncode"), a new password
// in two twin fields (masked and clear, always equal) and Submit ("user/restPassword"; the
// service judges the code). Closes itself 3 s after a successful reset. Tab walks mobile -> code
// -> password (tags 2019-2021), Return focuses the first empty field or submits; keys act only
// while this page is the top page of its window. "NewPassword" never reaches a log (the request
// log redacts every password field). Main thread only.

#include <QPointer>
#include <QVariantMap>
#include <QWidget>

class QLabel;
class QLineEdit;
class TRVAnswerButton;
class TRVCommitCellView;
class TRVNewPwdCellView;
class TRVPhoneTextField;
class TRVTextField;
class TRVVcodeCellView;

class TRVNewPwdController : public QWidget
{
    Q_OBJECT
public:
    static constexpr qint64 kDismissDelayMs = 3000;
    static constexpr int kMobileTag = 2019;
    explicit TRVNewPwdController(QWidget *parent = nullptr);
    ~TRVNewPwdController() override;

    /// {"newPwdAcoountKey": mobile}: prefills the mobile field.
    void setDataDic(const QVariantMap &dic);

    TRVTextField *accountTextField() const;
    TRVTextField *vcodeField() const;
    TRVVcodeCellView *vcodeCell() const { return m_vcodeCell; }
    TRVNewPwdCellView *pwdCell() const { return m_pwdCell; }
    TRVCommitCellView *commitView() const { return m_commitView; }
    QString message() const;
    /// Keyboard order: mobile, code, the password field now shown.
    QList<QLineEdit *> allFields() const;

    void onShowClearClick();
    void onSendMsgClick(QObject *sender = nullptr);
    void onCommitClick(QObject *sender = nullptr);
    void backAction(QObject *sender = nullptr);
    /// The gear: the proxy settings page over this page.
    void settingAction(QObject *sender = nullptr);
    QLabel *logo() const { return m_logo; }
    TRVAnswerButton *settingButton() const { return m_settingButton; }
    void _resetCmtBtnState();
    void _exchangeFirstResponder();
    void _returnKeyClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onPasswordEdited(QLineEdit *field);
    void setMessage(const QString &text);
    void focus(QLineEdit *field);
    bool isTopPage() const;

    QLabel *m_logo = nullptr;
    TRVAnswerButton *m_settingButton = nullptr;
    QPointer<QWidget> m_settingPage;
    TRVPhoneTextField *m_phoneCell = nullptr;
    TRVVcodeCellView *m_vcodeCell = nullptr;
    TRVNewPwdCellView *m_pwdCell = nullptr;
    TRVCommitCellView *m_commitView = nullptr;
    TRVAnswerButton *m_back = nullptr;
    QLabel *m_rule = nullptr;
    QPointer<QLineEdit> m_currentField;
};
