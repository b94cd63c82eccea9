#pragma once
// The window that hosts one in-meeting page (the control pages: voice control, participant
// control, live-stream creation). Only what the main window's pages use of it is here: made for
// a page address, brought to the front, closed; its close button runs the owner's hook.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QWebView;
class TRVControlHelper;

class TRVWindowContoller : public QWidget
{
    Q_OBJECT
public:
    /// `initWithHtmlUrl:`: a window whose web view loads `htmlUrl` with a control-page bridge.
    explicit TRVWindowContoller(const QString &htmlUrl, QWidget *parent = nullptr);
    ~TRVWindowContoller() override;

    QString htmlUrl() const { return m_htmlUrl; }
    TRVControlHelper *helper() const { return m_helper.get(); }
    /// Shows the window and brings it to the front.
    void controlShow();
    /// Run when the user closes the window (its close button); the window then closes.
    void setControlClose(std::function<void()> hook) { m_controlClose = std::move(hook); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QString m_htmlUrl;
    QWebView *m_webView = nullptr;
    std::unique_ptr<TRVControlHelper> m_helper;
    std::function<void()> m_controlClose;
    bool m_closing = false;
};
