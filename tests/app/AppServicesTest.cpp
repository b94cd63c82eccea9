// The application's start-up wiring: the core services started and the UI of the lower layers'
// sinks installed (catalogue toasts over the main window, text hubs over a view).

#include "TestSupport.h"

#include "app/AppServices.h"
#include "core/CustomHTTPProtocol.h"
#include "core/ToastSink.h"
#include "core/TRVUtil.h"
#include "uikit/CTToast.h"
#include "uikit/TRVMainWindow.h"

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
