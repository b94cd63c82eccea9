#pragma once
// The consent question for the meeting assistant: an agreement box whose text links to the privacy
// policy and the terms, "Agree" and "Cancel". "Agree" with the box unticked only shows a toast.
// Ticked, it sends {"AuthorizeAMiner": "true"} to "user/setOption" and stays disabled until the
// answer: only an accepted answer (Code 0) sets the session's consent flag and then runs
// confirmBlock and cancelBlock; a refusal or a failure keeps the flag, says why (toast) and
// enables "Agree" again. It never closes its own window: closeWindow() runs cancelBlock, in which
// the creator closes it. 455 x 240, 455 x 270 in "en-US". Nothing in the client opens it yet.
// Main thread only.

#include <QWidget>

#include <functional>

class KQButton;
class KQLabel;
class TRVLinkLabel;

class AIAssistantAlertView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 455;
    static constexpr int kHeight = 240;
    static constexpr int kEnglishHeight = 270;

    AIAssistantAlertView();
    ~AIAssistantAlertView() override;

    void setConfirmBlock(std::function<void()> block);
    void setCancelBlock(std::function<void()> block);

    /// Runs cancelBlock (the creator closes the window there); nothing else.
    void closeWindow();

    bool isRequesting() const { return m_requesting; }
    KQLabel *contentLbl() const { return m_contentLbl; }
    KQButton *agreeBtn() const { return m_agreeBtn; }
    TRVLinkLabel *agreeLbl() const { return m_agreeLbl; }
    KQButton *confirmBtn() const { return m_confirmBtn; }
    KQButton *cancelBtn() const { return m_cancelBtn; }

private:
    void onAgreeBtnHandler();
    void onConfirmHandler();
    void accepted();

    std::function<void()> m_confirmBlock;
    std::function<void()> m_cancelBlock;
    bool m_requesting = false;
    KQLabel *m_contentLbl = nullptr;
    KQButton *m_agreeBtn = nullptr;
    TRVLinkLabel *m_agreeLbl = nullptr;
    KQButton *m_confirmBtn = nullptr;
    KQButton *m_cancelBtn = nullptr;
};
