#include "main/TRVWindowContoller.h"

#include "main/TRVJSOCHelpers.h"

#include <QCloseEvent>
#include <QVBoxLayout>
#include <QWebFrame>
#include <QWebView>

TRVWindowContoller::TRVWindowContoller(const QString &htmlUrl, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_htmlUrl(htmlUrl)
{
    resize(420, 640);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_webView = new QWebView(this);
    layout->addWidget(m_webView);
    m_helper = std::make_unique<TRVControlHelper>(m_webView);
    m_webView->page()->mainFrame()->load(QUrl(htmlUrl));
}

TRVWindowContoller::~TRVWindowContoller() = default;

void TRVWindowContoller::controlShow()
{
    show();
    raise();
    activateWindow();
}

void TRVWindowContoller::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (m_closing)
        return;
    m_closing = true;
    if (m_controlClose)
        m_controlClose();
    m_closing = false;
}
