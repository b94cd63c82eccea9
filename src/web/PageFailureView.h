#pragma once
// The notice a web view shows in place of a page that failed to load: the client's own words for
// the failure (the service client's transport text, TRVMeetingService::failureText) in the kit's
// look, and below it what a click does ("Click here to load the page again"; "Loading..." while
// the page loads again). The engine's own error page (its raw error text, the failed address and
// Qt's error number) is never shown: the page that owns the view loads a blank document instead
// (TRVBridgePage's failure handler).
//
// The view only shows and reports clicks; its owner decides when to load again (a click, the
// tab's next showing, the network coming back). It covers its parent, kept to its size by the
// owner. Main thread only.

#include <QWidget>

class KQLabel;
struct TRVHttpError;

class PageFailureView : public QWidget
{
    Q_OBJECT
public:
    explicit PageFailureView(QWidget *parent = nullptr);

    /// Shows the notice for `error` over the parent (raised), not loading.
    void showFailure(const TRVHttpError &error);
    /// The second line: what a click does, or "Loading..." while the page loads again.
    void setRetrying(bool retrying);
    bool isRetrying() const { return m_retrying; }

    /// The text shown for `error` (TRVMeetingService::failureText).
    static QString textFor(const TRVHttpError &error);

    KQLabel *messageLabel() const { return m_message; }
    KQLabel *hintLabel() const { return m_hint; }

signals:
    /// The user clicked the notice (not while it is loading again).
    void retryRequested();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    KQLabel *m_message = nullptr;
    KQLabel *m_hint = nullptr;
    bool m_retrying = false;
};
