#pragma once
// Asks for the password of a meeting being joined. The field keeps ASCII letters and digits (with
// their combining marks), at most 10 characters; OK is enabled while it is not empty and hands the
// text to confirmBlock without closing. Shows the "errorStr" of "errorLblNotification" posts that
// name this dialog. Cancel and the close box close its KQWindow (shown with runNormal()). Main
// thread only.

#include <QWidget>

#include <functional>

class JoinPasswordView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 370;
    static constexpr int kHeight = 200;

    JoinPasswordView();
    ~JoinPasswordView() override;

    using ConfirmBlock = std::function<void(const QString &password)>;
    void setConfirmBlock(ConfirmBlock block);

    /// Stops the KQWindow holding this view the way it was shown; nothing outside a window.
    void closeWindow();
private:
    ConfirmBlock m_confirmBlock;
};
