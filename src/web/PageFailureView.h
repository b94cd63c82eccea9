#pragma once
// The notice a web view shows in place of a page it cannot show: the client's own words for the
// failure in the kit's look, and below it what a click does ("Click here to load the page
// again", "Loading..." while the page loads again). The engine's own error page (its raw error
// text, the failed address and Qt's error number) is never shown.
//
// The view only shows and reports clicks; its owner (PageFailureGuard, the one mechanism of
// every web view) decides the texts and what a click does. It covers its parent, kept to its
// size by the owner. Main thread only.

#include <QWidget>

class KQLabel;

class PageFailureView : public QWidget
{
    Q_OBJECT
public:
    explicit PageFailureView(QWidget *parent = nullptr);

    /// Shows `message` over the parent (raised) with `hint` (what a click does) below it, not
    /// loading. Both are plain text.
    void showNotice(const QString &message, const QString &hint);
    /// The second line: "Loading..." while the page loads again, else the hint.
    void setRetrying(bool retrying);
    bool isRetrying() const { return m_retrying; }

    KQLabel *messageLabel() const { return m_message; }
    KQLabel *hintLabel() const { return m_hint; }

signals:
    /// The user clicked the notice (not while it is loading again).
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    KQLabel *m_message = nullptr;
    KQLabel *m_hint = nullptr;
    QString m_hintText;
    bool m_retrying = false;
};
