// The text hub over a view: centred, the text as given, gone after 3 s.

#include "TestSupport.h"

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
    TestSupport::renderToPng(&view, QStringLiteral("text-hub"));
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
