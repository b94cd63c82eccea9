// The application's start-up wiring: the core services started and the UI of the lower layers'
// sinks installed (catalogue toasts over the main window, text hubs over a view).

#include "TestSupport.h"

#include "app/AppServices.h"
#include "core/CustomHTTPProtocol.h"
#include "core/ToastSink.h"
#include "core/TRVUtil.h"
#include "uikit/CTToast.h"
#include "uikit/TRVMainWindow.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

TEST(AppServicesTest, StartsTheCoreAndShowsSinkMessagesInTheUi)
{
    AppServices::install();
    EXPECT_TRUE(CustomHTTPProtocol::isStarted());

    QWidget main;
    main.resize(640, 480);
    main.show();
    TRVMainWindow::setMainWindow(&main);
    ToastSink::show(QStringLiteral("Meeting deleted"));
    TestSupport::scheduler().advance(0);
    const auto toasts = main.findChildren<CTToast *>();
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts.first()->contentLabel()->text(), QStringLiteral("Meeting deleted"));

    TRVUtil::showMBHubInView(&main, QStringLiteral("Saved"));
    ASSERT_NE(main.findChild<QLabel *>(QStringLiteral("TRVTextHub")), nullptr);
    EXPECT_TRUE(ToastSink::shownMessages().isEmpty());  // both went to the UI, not the fallback
    TRVMainWindow::setMainWindow(nullptr);
}

TEST(AppServicesTest, TheApplicationCarriesItsIconInTheUsualSizes)
{
    QApplication::setWindowIcon(QIcon());
    AppServices::install();
    // Set once the first window has been painted (two turns later), not on the way to it.
    EXPECT_TRUE(QApplication::windowIcon().isNull());
    TestSupport::scheduler().runPending();
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
    // A blue rounded square with a white camera in it, transparent corners.
    const QImage img = icon.pixmap(QSize(64, 64)).toImage();
    EXPECT_EQ(img.pixelColor(0, 0).alpha(), 0);
    const QColor blue = img.pixelColor(8, 32);
    EXPECT_GT(blue.blue(), 200);
    EXPECT_LT(blue.red(), 80);
    EXPECT_EQ(img.pixelColor(20, 25), QColor(Qt::white));
    QWidget window;
    EXPECT_EQ(window.windowIcon().cacheKey(), icon.cacheKey());
}
