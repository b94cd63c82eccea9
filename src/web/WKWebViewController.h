#pragma once
// A controller whose view is one web view filling it. When the controller goes, the web view is
// deleted on a later turn of the event loop, never inside a call from its own page.

#include <QPointer>
#include <QWidget>

class QWebView;

class WKWebViewController : public QWidget
{
    Q_OBJECT
public:
    explicit WKWebViewController(QWidget *parent = nullptr);
    ~WKWebViewController() override;

    QWebView *webView() const;

private:
    QPointer<QWebView> m_webView;
};
