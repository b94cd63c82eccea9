#include "web/WKWebViewController.h"

#include "uikit/ConstraintMaker.h"

#include <QWebView>

WKWebViewController::WKWebViewController(QWidget *parent) : QWidget(parent)
{
    resize(800, 600);
    m_webView = new QWebView(this);
    m_webView->setObjectName(QStringLiteral("webView"));
    QWidget *web = m_webView;
    snp(web).makeConstraints([](ConstraintMaker &make) { make.edges().equalToSuperview(); });
}

WKWebViewController::~WKWebViewController()
{
    if (m_webView) {
        // This may run inside a call from the page: the view goes later, never under its page.
        QWebView *web = m_webView;
        web->hide();
        ConstraintLayout::uninstallAll(web);
        web->setParent(nullptr);
        web->deleteLater();
    }
}

QWebView *WKWebViewController::webView() const { return m_webView; }
