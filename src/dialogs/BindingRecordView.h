#pragma once
// The offer of free cloud recording to an unbound personal owner who started a local recording.
// "Bind now" runs confirmBlock and then closes; without a block it does nothing and the prompt
// stays open. "Do not bind" and the close box close its KQWindow (shown with runChild()).
// 455 x 200. Main thread only.

#include <QWidget>

#include <functional>

class KQButton;
class KQLabel;

class BindingRecordView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 455;
    static constexpr int kHeight = 200;

    BindingRecordView();
    ~BindingRecordView() override;

    void setConfirmBlock(std::function<void()> block);

    /// Stops the KQWindow holding this view the way it was shown; nothing outside a window.
    void closeWindow();

    KQLabel *titleLbl() const { return m_titleLbl; }
    KQLabel *contentLbl() const { return m_contentLbl; }
    KQButton *confirmBtn() const { return m_confirmBtn; }
    KQButton *cancelBtn() const { return m_cancelBtn; }
    KQButton *closeBtn() const { return m_closeBtn; }

private:
    void onConfirmHandler();

    std::function<void()> m_confirmBlock;
    KQLabel *m_titleLbl = nullptr;
    KQLabel *m_contentLbl = nullptr;
    KQButton *m_confirmBtn = nullptr;
    KQButton *m_cancelBtn = nullptr;
    KQButton *m_closeBtn = nullptr;
};
