// The one rule that ends the application when the user closes a marked window: only a close
// from the window system that the window accepts, never a close from code, never an unmarked
// window.

#include "TestSupport.h"

#include "uikit/TRVQuitOnUserClose.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

class QuitOnUserClose : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QGuiApplication::setQuitOnLastWindowClosed(false);
        TRVQuitOnUserClose::setQuitterForTesting([this] { ++quits; });
    }
    void TearDown() override { TRVQuitOnUserClose::setQuitterForTesting({}); }
    static void show(QWidget &w)
    {
        w.resize(100, 100);
        w.show();
        QCoreApplication::processEvents();
    }
    static void userClose(QWidget &w)
    {
        w.windowHandle()->close();
        QCoreApplication::processEvents();
    }
    int quits = 0;
};

TEST_F(QuitOnUserClose, OnlyAUserCloseOfAMarkedWindowQuits)
{
    QWidget plain, marked;
    TRVQuitOnUserClose::quitOnUserClose(&marked);
    TRVQuitOnUserClose::quitOnUserClose(&marked);  // twice: one mark
    EXPECT_TRUE(TRVQuitOnUserClose::isMarked(&marked));
    EXPECT_FALSE(TRVQuitOnUserClose::isMarked(&plain));

    show(plain);
    userClose(plain);
    EXPECT_EQ(quits, 0);

    show(marked);
    marked.close();  // from code
    QCoreApplication::processEvents();
    EXPECT_EQ(quits, 0);

    show(marked);  // shown again after a close from code, then closed by the user
    userClose(marked);
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(marked.isVisible());
}

}  // namespace
