#pragma once
// The offer of free cloud recording to an unbound personal owner who started a local recording.
// "Bind now" runs confirmBlock and closes; without a block it stays open. "Do not bind" and the
// close box close its KQWindow (shown with runChild()). Main thread only.

#include <QWidget>

#include <functional>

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
private:
    std::function<void()> m_confirmBlock;
};
