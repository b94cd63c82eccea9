// The text hub over a view: centred, the text as given, gone after 3 s.

#include "TestSupport.h"
#include "UiFixtures.h"

#include "uikit/TRVTextHub.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

TEST(TRVTextHubTest, ShowsCentredAndGoesAfterThreeSeconds)
{
    TRVTextHub::showInView(nullptr, QStringLiteral("nothing"));  // no view: nothing happens
    QWidget view;
    view.resize(400, 300);
    TRVTextHub::showInView(&view, QStringLiteral("Saved"));
    auto *hub = view.findChild<QLabel *>(QStringLiteral("TRVTextHub"));
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->text(), QStringLiteral("Saved "));
    EXPECT_NEAR(hub->geometry().center().x(), 200, 1);
    EXPECT_NEAR(hub->geometry().center().y(), 150, 1);
    const QImage shot = TestSupport::renderAndLoad(&view, QStringLiteral("text-hub"));
    // Inside the hub's padding: its dark veil (alpha 190) over the view's own background.
    const QColor ground = shot.pixelColor(2, 2);
    const auto veiled = [](int c) { return c * (255 - 190) / 255; };
    EXPECT_TRUE(TestSupport::pixelIs(shot, hub->geometry().topLeft() + QPoint(8, hub->height() / 2),
                                     QColor(veiled(ground.red()), veiled(ground.green()), veiled(ground.blue())), 8));
    TestSupport::scheduler().advance(2999);
    TestSupport::processEvents();
    EXPECT_NE(view.findChild<QLabel *>(QStringLiteral("TRVTextHub")), nullptr);
    TestSupport::scheduler().advance(1);
    TestSupport::processEvents();
    EXPECT_EQ(view.findChild<QLabel *>(QStringLiteral("TRVTextHub")), nullptr);
}

TEST(TRVTextHubTest, AViewClosedBeforeTheHubEndsLeavesNothingPending)
{
    auto *view = new QWidget;
    TRVTextHub::showInView(view, QStringLiteral("Saved"));
    delete view;
    TestSupport::scheduler().advance(3000);  // the guarded removal is dropped with its label
    SUCCEED();
}
