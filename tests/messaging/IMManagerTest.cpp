// The messaging sign-out and the identity-check notification.

#include "messaging/TRVIMManager.h"

#include "platform/NotificationCenter.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

TEST(IMManagerTest, LogoutDropsTheSessionAndIsHarmlessTwice)
{
    TRVIMManager &im = TRVIMManager::sharedManager();
    im.logoutIM();  // nothing to end
    QPointer<QWidget> view = new QWidget;
    im.attachWebView(view);
    EXPECT_TRUE(im.noteMessageId("m1"));
    EXPECT_FALSE(im.noteMessageId("m1"));
    im.setAddressReported(true);

    im.logoutIM();
    EXPECT_EQ(im.webView(), nullptr);
    EXPECT_EQ(im.receivedIdCount(), 0);
    EXPECT_FALSE(im.addressReported());
    im.logoutIM();
    TestSupport::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view.isNull());
}

TEST(IMManagerTest, IdentityCheckPassedIsPostedByName)
{
    int seen = 0;
    NotificationCenter::defaultCenter().addObserver("AuthenticationLogin", [&](const Notification &) { ++seen; });
    TRVIMManager::sharedManager().postAuthenticationLogin();
    EXPECT_EQ(seen, 1);
}
