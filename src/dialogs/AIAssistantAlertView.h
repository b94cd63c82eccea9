#pragma once
// The consent question for the meeting assistant: an agreement box whose text links to the privacy
// policy and the terms, "Agree" and "Cancel". It never closes its own window: closeWindow() runs
// cancelBlock, in which the creator closes it. Nothing in the client opens it yet. Main thread
// only.

#include <QWidget>

#include <functional>

class AIAssistantAlertView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 455;
    static constexpr int kHeight = 240;

    AIAssistantAlertView();
    ~AIAssistantAlertView() override;

    void setConfirmBlock(std::function<void()> block);
    void setCancelBlock(std::function<void()> block);

    /// Stops the KQWindow holding this view the way it was shown; nothing outside a window.
    void closeWindow();
private:
    std::function<void()> m_confirmBlock;
    std::function<void()> m_cancelBlock;
};
