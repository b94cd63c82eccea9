/*
 * Tests for the two base view controllers. The first checks that a shown controller places its tab
 * bar beside the content view and gives the tab bar a white layer. It also checks that the
 * controller reports its window actions and its teardown to the console. The second checks that
 * the alert-style controller stores its title and message and covers its host with a
 * half-transparent mask that swallows clicks. It also checks that the controller keeps its actions
 * and close callback without building buttons. ConsoleCatcher swaps in a Qt message handler for
 * its lifetime so the first test can compare what was logged.
 */
#include "TestSupport.h"
#include "UiTestHelpers.h"

#include "uikit/TRVBaseViewControllers.h"
#include "uikit/TRVLayer.h"
#include "uikit/TRVSuperView.h"

#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

/// Collects the lines written to the console through Qt's message handler.
class ConsoleCatcher
{
public:
    // The static list is emptied before the handler goes in, so lines caught by an earlier catcher
    // never show up here; the previous handler is kept so the destructor can put it back.
    ConsoleCatcher() { s_lines.clear(), m_previous = qInstallMessageHandler(&ConsoleCatcher::handle); }
    ~ConsoleCatcher() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    // Static because qInstallMessageHandler takes a plain function pointer, which cannot reach an
    // instance; every message type is recorded the same way.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &msg) { s_lines << msg; }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

}  // namespace

TEST(TRVBaseViewControllerTest, TabbarBesideContentAndWindowActions)
{
    // Created before the controller and destroyed after it, so the log read at the end also holds
    // the line written when the controller leaves the inner block.
    ConsoleCatcher console;
    // A second shown window lets the close step prove that only the controller's own window is
    // hidden.
    QWidget other;
    other.setAttribute(Qt::WA_DontShowOnScreen);
    other.show();
    {
        TRVBaseViewController c;
        c.setAttribute(Qt::WA_DontShowOnScreen);
        c.resize(600, 400);
        ASSERT_TRUE(c.tabbarView() && c.contentView());
        // No layer yet: the checks after show() prove that appearing is what turns the tab bar's
        // layer on.
        EXPECT_FALSE(TRVLayer::wantsLayer(c.tabbarView()));

        c.show();  // appears: the tab bar turns white
        EXPECT_EQ(c.tabbarView()->geometry(), QRect(0, 0, TRVBaseViewController::kTabbarWidth, 400));
        // With a 600 x 400 window the content starts at x 72 and takes the remaining 600 - 72 =
        // 528 pixels of width and the full height.
        EXPECT_EQ(c.contentView()->geometry(), QRect(72, 0, 600 - 72, 400));
        EXPECT_TRUE(TRVLayer::wantsLayer(c.tabbarView()));
        EXPECT_EQ(TRVLayer::backgroundColor(c.tabbarView()), QColor(Qt::white));

        // Minimising leaves the window visible here, so only the close step changes visibility.
        c.windowMinimize();
        EXPECT_TRUE(c.isVisible());
        c.windowClose();
        EXPECT_FALSE(c.isVisible());
        EXPECT_TRUE(other.isVisible());  // only the controller's own window closes
    }
    // Order matters: both actions in the order they were called, then the line written when the
    // controller was destroyed at the end of the block.
    EXPECT_EQ(console.lines(), (QStringList{QStringLiteral("windowMinimize"), QStringLiteral("windowClose"),
                                            QStringLiteral("dealloc")}));
}

TEST(TRVNewBaseViewControllerTest, StoresWhatItIsGivenUnderADimmingMask)
{
    QWidget host;
    host.resize(400, 300);
    // A full-size button under the controller; any click that got past the mask would show up in
    // the spy below.
    auto *behind = new QPushButton(QStringLiteral("behind"), &host);
    behind->setGeometry(0, 0, 400, 300);
    // The factory returns a raw pointer; setParent hands it to host, which deletes it on the way
    // out.
    TRVNewBaseViewController *c = TRVNewBaseViewController::alertControllerWithTitle(QStringLiteral("Leave meeting"),
                                                                                    QStringLiteral("Are you sure?"));
    c->setParent(&host);
    c->setGeometry(0, 0, 400, 300);
    EXPECT_EQ(c->trvtitle, QStringLiteral("Leave meeting"));
    EXPECT_EQ(c->trvmessage, QStringLiteral("Are you sure?"));

    // The dimming layer covers the view, follows its size and swallows clicks.
    ASSERT_NE(c->seperatView(), nullptr);
    UiTest::showOffscreen(&host);
    EXPECT_EQ(c->seperatView()->geometry(), QRect(0, 0, 400, 300));
    EXPECT_NEAR(TRVLayer::backgroundColor(c->seperatView()).alphaF(), 0.5, 0.01);
    // Host and controller are resized separately, so the check shows the mask follows the
    // controller's size rather than keeping its first rectangle.
    host.resize(500, 350);
    c->resize(500, 350);
    EXPECT_EQ(c->seperatView()->geometry(), QRect(0, 0, 500, 350));
    QSignalSpy clicks(behind, &QPushButton::clicked);
    // The centre of the host lies over both the mask and the button behind it.
    UiTest::clickAt(&host, {200, 150});
    EXPECT_EQ(clicks.count(), 0);

    // Actions in order, the content view kept, a missing one ignored; no buttons are built.
    auto first = std::make_shared<QObject>();
    auto second = std::make_shared<QObject>();
    c->addAction(first);
    c->addAction(second);
    // Actions are shared_ptrs compared by identity, so this checks both order and that the same
    // objects were kept.
    EXPECT_EQ(c->actions(), (QList<TRVNewBaseViewController::Action>{first, second}));
    QWidget content;
    c->addActionView(&content);
    // A null action view is ignored: the content view set just before stays in place.
    c->addActionView(nullptr);
    EXPECT_EQ(c->contentSubview(), &content);
    EXPECT_TRUE(c->buttons().isEmpty());
    EXPECT_EQ(c->ensureButton, nullptr);
    int closed = 0;
    // onPressClose stores the callback as cancleBlock, so calling that member directly must run
    // the closure exactly once.
    c->onPressClose([&] { ++closed; });
    ASSERT_TRUE(bool(c->cancleBlock));
    c->cancleBlock();
    EXPECT_EQ(closed, 1);
}
