// The production start-up's wiring: every hook that the start-up (the delegate's sequence and
// AppServices::install()) leaves in place is walked, and a hook that only logs (its placeholder
// reports the call to UnfilledHooks) fails the test unless the one table below names it, with the
// issue that fills it. A row whose hook no longer only logs fails too, so that filling a hook
// removes its row; the table is empty once every owner has landed. The same list, with the
// issues, is in docs/ARCHITECTURE.md §10 "Unfilled hooks".

#include "../core/CryptoTestSupport.h"
#include "TestSupport.h"

#include <QAbstractButton>  // before the alert header, which holds one in a QPointer

#include "app/AppServices.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUserInfo.h"
#include "login/TRVLoginPages.h"
#include "main/AppDelegate.h"
#include "main/TRVJSOCHelper.h"
#include "main/TRVJSOCHelpers.h"
#include "main/TRVMainNeighbours.h"
#include "main/TRVMainPopovers.h"
#include "main/TRVMainViewController.h"
#include "main/TRVMainWindowPorts.h"
#include "main/TRVMenuControllers.h"
#include "messaging/TRVIMManager.h"
#include "platform/UnfilledHooks.h"
#include "uikit/TRVAppWindows.h"

#include <QMetaMethod>
#include <QPointer>
#include <QWebView>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace {

// ---- the hooks that still only log in the production start-up ------------------------------
// One row per hook, with the issue that fills it. Filling a hook removes its row (nothing else
// here changes); keep the issue comment lines, so that rows of different issues never touch.
struct Unfilled
{
    const char *hook;
    int issue;
};
// Every hook is filled today: the table is empty, and any placeholder the walk reaches fails.
const std::vector<Unfilled> kUnfilled = {
};

/// What the walk found: each placeholder reached, with the first step that reached it.
using Reached = std::map<QString, QString>;

/// The test's verdict: a placeholder reached but not in the table, and a row not reached.
QStringList problems(const Reached &reached, const std::vector<Unfilled> &table)
{
    QStringList out;
    std::set<QString> listed;
    for (const Unfilled &u : table)
        listed.insert(QString::fromLatin1(u.hook));
    for (const auto &[hook, step] : reached)
        if (!listed.count(hook))
            out << QStringLiteral("%1 only logs in the production start-up (reached by %2): fill it, or add a row "
                                  "naming the issue that fills it")
                       .arg(hook, step);
    for (const Unfilled &u : table)
        if (!reached.count(QString::fromLatin1(u.hook)))
            out << QStringLiteral("%1 (issue %2) no longer only logs, or is gone: remove its row")
                       .arg(QLatin1String(u.hook))
                       .arg(u.issue);
    return out;
}

/// Calls every page operation of `bridge`'s groups without an argument, except `skip`.
void callOperations(TRVJSOCHelper &bridge, const std::set<QByteArray> &skip)
{
    for (const QVariant &g : bridge.operationGroups()) {
        QObject *group = g.value<QObject *>();
        const QMetaObject *mo = group->metaObject();
        for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
            const QMetaMethod m = mo->method(i);
            if (m.methodType() != QMetaMethod::Method || m.parameterCount() != 0 || skip.count(m.name()))
                continue;
            QVariant ignored;
            m.invoke(group, Qt::DirectConnection);
        }
    }
}

class StartupWiring : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CryptoTest::installServicePublicKey();
        TRVAppWindows::install(nullptr);  // the start-up installs it
        // The production start-up: the delegate's sequence, then the layers' wiring.
        AppDelegate::shared().applicationWillFinishLaunching();
        AppServices::install();
        // Requests of the walked hooks stay here (the transports are not hooks).
        TRVMainWindowPorts::shared().setPoster([](const QVariantMap &, const QString &, TRVLoginManager::PostSuccess,
                                                  TRVLoginManager::PostFailure) {});
        auto user = std::make_shared<TRVUserInfo>();
        user->UserId = QStringLiteral("100001");
        user->IsPersonal = true;
        TRVLoginManager::sharedManager().setUserInfo(user);
    }
    void step(const QString &name, const std::function<void()> &run)
    {
        UnfilledHooks::clear();
        run();
        for (const QString &hook : UnfilledHooks::noted())
            reached.emplace(hook, name);
    }
    Reached reached;
};

}  // namespace

TEST(StartupWiringVerdict, AnUnlistedPlaceholderAndAStaleRowBothFail)
{
    const std::vector<Unfilled> table{{"A::listed", 27}, {"A::stale", 28}};
    const QStringList p = problems({{"A::listed", "walk"}, {"A::unlisted", "walk"}}, table);
    ASSERT_EQ(p.size(), 2);
    EXPECT_TRUE(p.at(0).startsWith(QLatin1String("A::unlisted only logs")));
    EXPECT_TRUE(p.at(1).startsWith(QLatin1String("A::stale (issue 28) no longer only logs")));
    EXPECT_TRUE(problems({{"A::listed", "walk"}, {"A::stale", "walk"}}, table).isEmpty());
}

TEST_F(StartupWiring, EveryHookThatOnlyLogsIsInTheTableOfUnfilledHooks)
{
    TRVAppWindows &windows = TRVAppWindows::instance();
    ASSERT_TRUE(TRVAppWindows::isInstalled());
    EXPECT_EQ(&windows, static_cast<TRVAppWindows *>(&AppDelegate::shared()));

    // The window switch and the sign-in window's pages.
    step("the sign-in window", [&] { delete windows.newSignInWindow(); });
    step("the sign-in pages", [] {
        delete TRVLoginPages::newPwdLoginController();
        delete TRVLoginPages::newJoinStartViewController();
        delete TRVLoginPages::newSettingViewCtroller([] {});
    });

    // The main window from the production factory, and its view's hooks.
    QPointer<QWidget> mainWindow;
    step("the main window", [&] { mainWindow = windows.newMainWindow(); });
    ASSERT_TRUE(mainWindow);
    auto *vc = mainWindow->findChild<TRVMainViewController *>();
    ASSERT_TRUE(vc);
    step("the main view's hooks", [vc] {
        vc->checkLinkMeeting();
        vc->handleJoinMeeting();
        vc->getOption();
        vc->getAiAssistantURL();
        vc->stopMeeting();
        vc->mrwRegistrationWindowShow();
        vc->mrwRegistrationWindowHide();
        vc->onShowSubtitlesHandler();
        vc->onShowRealTimeSubtitles();
        vc->onShowRealTimeTranscription();
        vc->onSummarySwitchHandler({});
        vc->onTurnOnTimerHandler();
        vc->onShowBindingRecordHandler();
        vc->onIMReceiveMeeting({});
        vc->onIMMessageReceive({});
        vc->handOpenUrlMeeting({});
        vc->getMeetingInfo({});
        vc->zxBtnAction();
        vc->onMeetingInfoButtonClicked(vc->navigationView());
        vc->messageAction();
        vc->SignIn({});
        vc->signAction({});
        vc->changeNamePost();
        vc->onMeetingStatusChange(0, 0, 0);
        vc->restoreAudioAndVideo();
        vc->onRingWindowRespond({}, 0);
        vc->sendInMeetingStatus();
        vc->_sendMeetingStatus(0);
        vc->_removeLimitAlert();
    });

    // The neighbours the main view reaches through TRVMainNeighbours.
    step("the main view's neighbours", [vc] {
        TRVMainNeighbours &nb = TRVMainNeighbours::shared();
        nb.onChangeNameClick();
        nb.onRestPwdClick();
        nb.showPremeetingSettings();
        nb.closeMainDialogs();
    });
    step("the messaging session", [] { TRVIMManager::sharedManager().connectServer(); });

    // The top bar's menus (the popovers make them). The password sheet an earlier step presented
    // keeps the menus shut, as it does for a user; the walk lets them open again.
    step("the account menu", [vc] {
        vc->popovers()->setIsAltering(false);
        vc->popovers()->onIconClick(nullptr);
        vc->popovers()->closePopover();
    });
    step("the settings menu", [vc] {
        vc->popovers()->onSettingClick(nullptr);
        vc->popovers()->closePopover();
    });

    // The script bridge's operations, as a page calls them (every group, no argument). Left out:
    // those that open a browser or write a file of the user's.
    const std::set<QByteArray> skip{"OpenUrl", "OpenLocalBrowser", "downloadPars", "copyText"};
    step("the page bridge", [&] {
        QWebView view;
        TRVJSOCHelper bridge(&view);
        callOperations(bridge, skip);
    });
    step("the control page bridge", [&] {
        QWebView view;
        TRVControlHelper bridge(&view);
        callOperations(bridge, skip);
    });
    TestSupport::processEvents();
    delete mainWindow.data();

    for (const QString &p : problems(reached, kUnfilled))
        ADD_FAILURE() << p.toStdString();
}
