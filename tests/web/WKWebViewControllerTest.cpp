#include "TestSupport.h"

#include "web/WKWebViewController.h"

#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

#include <gtest/gtest.h>

namespace {

/// Deletes the controller when the page calls it.
class ClosingBridge : public QObject
{
    Q_OBJECT
public:
    QPointer<WKWebViewController> controller;
    int calls = 0;
    Q_INVOKABLE int closeController()
    {
        ++calls;
        delete controller.data();
        return 1;
    }
};

}  // namespace

TEST(WKWebViewControllerTest, WebViewFillsAndOutlivesACloseFromItsOwnPage)
{
    auto *c = new WKWebViewController;
    c->setAttribute(Qt::WA_DontShowOnScreen);
    c->resize(300, 200);
    c->show();
    QPointer<QWebView> web = c->webView();
    ASSERT_TRUE(web);
    EXPECT_EQ(web->geometry(), QRect(0, 0, 300, 200));
    c->resize(320, 240);
    EXPECT_EQ(web->geometry(), QRect(0, 0, 320, 240));

    // The page asks to close the controller: the controller goes at once, its web view only
    // after the page's call has returned.
    ClosingBridge bridge;
    bridge.controller = c;
    web->setHtml(QStringLiteral("<html><body>meeting</body></html>"));
    QWebFrame *frame = web->page()->mainFrame();
    frame->addToJavaScriptWindowObject(QStringLiteral("app"), &bridge);
    const QVariant answer = frame->evaluateJavaScript(QStringLiteral("app.closeController() + 1"));
    EXPECT_EQ(bridge.calls, 1);
    EXPECT_EQ(answer.toInt(), 2);  // the script ran on after the call
    EXPECT_TRUE(bridge.controller.isNull());
    EXPECT_FALSE(web.isNull());
    TestSupport::processEvents();
    EXPECT_TRUE(web.isNull());
}

#include "WKWebViewControllerTest.moc"
