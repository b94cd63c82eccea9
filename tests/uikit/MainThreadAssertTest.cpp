// The UI kit's entry points abort, naming themselves, when called from another thread.
#include "TestSupport.h"

#include "uikit/CTToast.h"
#include "uikit/KQWindow.h"
#include "uikit/TRVAnimator.h"
#include "uikit/TRVMainWindow.h"
#include "uikit/TRVNibViews.h"

#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {
void onWorker(const std::function<void()> &call)
{
    QThread *worker = QThread::create(call);
    worker->start();
    worker->wait();
    delete worker;
}
}  // namespace

TEST(UiKitMainThreadDeathTest, EntryPointsAbortOnAWorkerThread)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        const char *name;  // as the report names the function
        std::function<void()> call;
    };
    // Made on the main thread; only the calls happen on the worker.
    KQWindow window(new QWidget);
    TRVAnimator animator;
    const Case cases[] = {
        {"CTToast::toast", [] { CTToast::toast(QStringLiteral("x")); }},
        {"CTToastWindow::show", [] { toastString(QStringLiteral("x")); }},
        {"KQWindow::runNormal", [&] { window.runNormal(); }},
        {"KQWindow::stopModal", [&] { window.stopModal(); }},
        {"TRVAnimator::start", [&] { animator.start(100, {}); }},
        {"TRVMainWindow::setMainWindow", [] { TRVMainWindow::setMainWindow(nullptr); }},
        {"TRVNibViews::fetchNibView", [] { TRVNibViews::fetchNibView(QStringLiteral("X")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(onWorker(c.call),
                     std::string("main-thread-only function called from another thread: .*") + c.name);
    }
}
