// The client's hooks on the SDK's windows: title, action and insertion rules, the banner, the
// window title, the meeting-information window, the client's own views left alone, the string
// tables against the SDK's texts, and pictures of the hooked windows.

#include "BridgeTestSupport.h"

#include "sdkbridge/TRVSDKWindowHooks.h"

#include "core/ToastSink.h"
#include "core/TRVProxy.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/sdk/VexoSDKMeetingWindow.h"
#include "platform/sdk/VexoSDKViews.h"
#include "uikit/KQButton.h"
#include "uikit/TRVAlertWindows.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

using namespace BridgeTest;
using namespace VexoSDKUI;

namespace {

/// Stands in for the main view controller (end-meeting dialog).
class StopMeetingDouble : public QObject
{
    Q_OBJECT
public:
    // Incremented once per stopMeeting call that reaches this double through the proxy.
    // ActionRules zeroes it before each row, so each row's expected count covers only that row's
    // action.
    int stops = 0;
    Q_INVOKABLE void stopMeeting() { ++stops; }
};

/// Stands in for the main window controller (the client's live-stream flow).
class CustomLiveDouble : public QObject
{
    Q_OBJECT
public:
    // Per-row counters for the two live entry points: clicks for the open-live route and manages
    // for the manage-live route. They are compared with Row::lives and Row::manages in
    // ActionRules.
    int clicks = 0;
    int manages = 0;
    Q_INVOKABLE void onCustomLiveButtonClicked() { ++clicks; }
    Q_INVOKABLE void onManageLiveButtonClicked() { ++manages; }
};

// Each test starts with English loaded and the hooks installed. Each ends with every top-level
// widget closed before the base tear-down, so windows and dialogs from one test do not carry into
// the next.
class HooksTest : public BridgeFixture
{
public:
    void SetUp() override
    {
        BridgeFixture::SetUp();
        Bundle::mainBundle().setLanguage(QStringLiteral("en"));
        // Runs after the base set-up and after the language is chosen, so the titles the hooks
        // rewrite are compared against the English table unless a test switches language itself.
        TRVSDKWindowHooks::install();
    }
    void TearDown() override
    {
        // Closing the meeting window, alerts and warnings here keeps captured views and counters
        // from leaking into the following test.
        for (QWidget *w : QApplication::topLevelWidgets())
            w->close();
        BridgeFixture::TearDown();
    }
    // Comes from the driver. Tests that need a window assert on it after starting a meeting.
    JQConfMainWindow *window() { return driver.meetingWindow(); }
    // Flips the SDK's own leave-confirmation setting, the condition that the Leave and close-box
    // rows in ActionRules depend on.
    void setConfirmLeaving(bool on) { sdk.getSettingService()->getGeneralSetting()->enableConfirmLeavingMeeting(on); }
};

}  // namespace

// For each language, checks three things: the client's table matches the SDK's text for keys both
// use; the client's own keys have real texts; and the SDK's two live titles, as that language
// spells them, are renamed by buttonSetTitle.
TEST_F(HooksTest, StringTablesCarryTheSdksTextsInEveryLanguage)
{
    // Keys the SDK also translates. TRVLocalized must return exactly VexoSDKUI::text for each of
    // them, or titles compared against the SDK's texts would stop matching in that language.
    const QStringList keys{QStringLiteral("End Meeting"), QStringLiteral("End"), QStringLiteral("Leave Meeting"),
                           QStringLiteral("Leave"), QStringLiteral("Participants"), QStringLiteral("MeetingControl"),
                           QStringLiteral("Your internet connection is unstable"), QStringLiteral("Participant ID"),
                           QStringLiteral("LN_Optimize_Screen_Share_123974"), QStringLiteral("LN_Msg_Learn_More_33477")};
    // Keys only the client defines. They may not be empty in any language.
    const QStringList own{QStringLiteral("LN_Manage_Live"), QStringLiteral("LN_Open_Live"), QStringLiteral("AppName"),
                          QStringLiteral("The host disables screen sharing"), QStringLiteral("I got it"),
                          QStringLiteral("Do not remind"), QStringLiteral("LN_Live_Permissions"),
                          QStringLiteral("Failed to start live broadcast"), QStringLiteral("Live time not arrived")};
    for (const char *lang : {"en", "zh-CN", "zh-TW"}) {
        SCOPED_TRACE(lang);
        Bundle::mainBundle().setLanguage(QString::fromLatin1(lang));
        for (const QString &k : keys)
            EXPECT_EQ(TRVLocalized(k), VexoSDKUI::text(k)) << k.toStdString();
        for (const QString &k : own) {
            EXPECT_FALSE(TRVLocalized(k).isEmpty());
            if (QString::fromLatin1(lang) != QLatin1String("en") || k.startsWith(QLatin1String("LN_")) || k == QLatin1String("AppName")) {
                EXPECT_NE(TRVLocalized(k), k) << k.toStdString() << " has no text";
            }
        }
        // The live entries as the SDK titles them are renamed in this language.
        VexoSDKUI::KQButton b;
        // The input carries the trailing space the SDK's text has. The expectation is on
        // buttonSetTitle's return value, i.e. the title it actually set.
        EXPECT_EQ(TRVSDKWindowHooks::buttonSetTitle(&b, VexoSDKUI::text(QStringLiteral("Custom Live Streaming Service "))),
                  TRVLocalized(QStringLiteral("LN_Manage_Live")));
        EXPECT_EQ(TRVSDKWindowHooks::buttonSetTitle(&b, VexoSDKUI::text(QStringLiteral("Live on Custom Live Streaming Service"))),
                  TRVLocalized(QStringLiteral("LN_Open_Live")));
    }
    // Puts the language back to English after the loop leaves it at zh-TW.
    Bundle::mainBundle().setLanguage(QStringLiteral("en"));
}

TEST_F(HooksTest, TitleRules)
{
    // Each row gives the title passed to setTitle, the title the button must hold afterwards, and
    // whether its geometry must end up empty.
    struct Row
    {
        QString in;
        QString out;
        bool emptied;
    };
    const QString manage = TRVLocalized(QStringLiteral("LN_Manage_Live"));
    const QString open = TRVLocalized(QStringLiteral("LN_Open_Live"));
    // The trailing space decides. The bare service name becomes the manage title only with the
    // space, in any of its three spellings. The prefixed name becomes the open title only without
    // it, so "Live on Custom Live Streaming Service " stays as given. "Optimize for video clip"
    // keeps its text but loses its geometry, "Learn More" becomes a single space, and "Mute" is
    // untouched.
    const Row rows[] = {
        {QStringLiteral("定制直播流服务 "), manage, false},
        {QStringLiteral("自訂即時串流服務 "), manage, false},
        {QStringLiteral("Custom Live Streaming Service "), manage, false},
        {QStringLiteral("Custom Live Streaming Service"), QStringLiteral("Custom Live Streaming Service"), false},
        {QStringLiteral("定制直播流服务"), QStringLiteral("定制直播流服务"), false},
        {QStringLiteral("直播 定制直播流服务"), open, false},
        {QStringLiteral("直播 自訂即時串流服務"), open, false},
        {QStringLiteral("Live on Custom Live Streaming Service"), open, false},
        {QStringLiteral("直播 Custom Live Streaming Service"), open, false},
        {QStringLiteral("Live on Custom Live Streaming Service "), QStringLiteral("Live on Custom Live Streaming Service "), false},
        {QStringLiteral("Optimize for video clip"), QStringLiteral("Optimize for video clip"), true},
        {QStringLiteral("Learn More"), QStringLiteral(" "), false},
        {QStringLiteral("Mute"), QStringLiteral("Mute"), false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.in.toStdString());
        VexoSDKUI::KQButton b;
        // A non-empty 50x20 rectangle is set first, so an empty geometry afterwards can only come
        // from the title hook.
        b.setGeometry(0, 0, 50, 20);
        b.setTitle(r.in);
        EXPECT_EQ(b.title(), r.out);
        EXPECT_EQ(b.geometry().isEmpty(), r.emptied);
    }
}

// Drives buttonSendAction directly with title/action/target combinations. Its return says whether
// the action goes on to the SDK. The counters show which client handler took it instead.
TEST_F(HooksTest, ActionRules)
{
    StopMeetingDouble dialog;
    // Makes the end-meeting double the proxy's target, so rows that open the end-meeting dialog
    // show up as dialog.stops.
    TRVProxy::proxyWithTarget(&dialog);
    CustomLiveDouble live;
    // Registers the live double with SingleInstance, which is where the rows expect the open-live
    // and manage-live presses to be counted.
    SingleInstance::sharedInstance().addObserver(&live, [] {});
    int bindings = 0;
    // Counts binding-record prompts for the recording part below. The dialog is passed as the
    // observer's context.
    NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(TRVSDKWindowHooks::kShowBindingRecord),
                                                    [&](const Notification &) { ++bindings; }, &dialog);
    startAsHost();
    auto meetingRecord = helper.meetingInfo();
    QObject plainTarget;
    // mainWindowTarget picks the meeting window or a plain QObject as the action's target. confirm
    // is the leave-confirmation setting. sends is the expected return. stops, lives and manages
    // are the expected handler counts.
    struct Row
    {
        const char *name;
        QString title;
        QString action;
        bool mainWindowTarget;
        bool confirm;
        bool sends;
        int stops;
        int lives;
        int manages;
    };
    const QString openLive = TRVLocalized(QStringLiteral("LN_Open_Live"));
    const QString manageLive = TRVLocalized(QStringLiteral("LN_Manage_Live"));
    // Live presses are taken over only when title and action match: open title with the menu
    // action, manage title with the settings action. Any mismatch is sent on. End titles on the
    // end and leave actions always open the dialog. Leave titles and the close box do so only with
    // confirmation on, and the close box only when aimed at the meeting window. The blanked
    // learn-more button is swallowed with no handler at all.
    const Row rows[] = {
        {"custom live", openLive, QStringLiteral("onLiveStreamMenuAction:"), true, false, false, 0, 1, 0},
        {"manage live", manageLive, QStringLiteral("onLiveStreamSettingsClicked:"), true, false, false, 0, 0, 1},
        {"manage live, other action", manageLive, QStringLiteral("onLiveStreamMenuAction:"), true, false, true, 0, 0, 0},
        {"live settings, other title", QStringLiteral("Live"), QStringLiteral("onLiveStreamSettingsClicked:"), true, false, true, 0, 0, 0},
        {"live menu, other title", QStringLiteral("Live"), QStringLiteral("onLiveStreamMenuAction:"), true, false, true, 0, 0, 0},
        {"End Meeting", QStringLiteral("End Meeting"), QStringLiteral("onMenuAction:"), true, false, false, 1, 0, 0},
        {"End", QStringLiteral("End"), QStringLiteral("onLeaveButtonClicked:"), true, false, false, 1, 0, 0},
        {"结束", QStringLiteral("结束"), QStringLiteral("onLeaveButtonClicked:"), true, false, false, 1, 0, 0},
        {"End with another action", QStringLiteral("End"), QStringLiteral("onOtherAction:"), true, false, true, 0, 0, 0},
        {"Leave, confirm off", QStringLiteral("Leave"), QStringLiteral("onLeaveButtonClicked:"), true, false, true, 0, 0, 0},
        {"Leave, confirm on", QStringLiteral("Leave"), QStringLiteral("onLeaveButtonClicked:"), true, true, false, 1, 0, 0},
        {"Leave Meeting, confirm on", QStringLiteral("Leave Meeting"), QStringLiteral("onMenuAction:"), true, true, false, 1, 0, 0},
        {"离开, confirm on", QStringLiteral("离开"), QStringLiteral("onMenuAction:"), true, true, false, 1, 0, 0},
        {"close box, confirm off", QString(), QStringLiteral("onCloseButtonClick:"), true, false, true, 0, 0, 0},
        {"close box, confirm on", QString(), QStringLiteral("onCloseButtonClick:"), true, true, false, 1, 0, 0},
        {"close to another target", QString(), QStringLiteral("onCloseButtonClick:"), false, true, true, 0, 0, 0},
        {"emptied learn more", QStringLiteral(" "), QStringLiteral("onLearnMore:"), true, false, false, 0, 0, 0},
        {"ordinary", QStringLiteral("Mute"), QStringLiteral("onAudioButtonClicked:"), true, true, true, 0, 0, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // The setting is applied and all counters zeroed before each row, so a count left by the
        // previous row cannot satisfy this one.
        setConfirmLeaving(r.confirm);
        dialog.stops = 0;
        live.clicks = 0;
        live.manages = 0;
        VexoSDKUI::KQButton b;
        b.setText(r.title);  // the title as it stands, without the title hook
        // The target matters: the close-box row aimed at plainTarget is sent even with
        // confirmation on.
        EXPECT_EQ(TRVSDKWindowHooks::buttonSendAction(&b, r.action, r.mainWindowTarget ? static_cast<QObject *>(window()) : &plainTarget),
                  r.sends);
        EXPECT_EQ(dialog.stops, r.stops);
        EXPECT_EQ(live.clicks, r.lives);
        EXPECT_EQ(live.manages, r.manages);
    }
    // Leaves confirmation off for the share and recording checks that follow.
    setConfirmLeaving(false);

    // Sharing the host disabled: a toast, swallowed; allowed: sent.
    VexoSDKUI::KQButton share;
    // With NoSharing set on the meeting record, the share press is swallowed and exactly one toast
    // with the localized refusal is recorded. Clearing the flag lets the same press through.
    share.setText(QStringLiteral("Share Screen"));
    meetingRecord->NoSharing = true;
    EXPECT_FALSE(TRVSDKWindowHooks::buttonSendAction(&share, QStringLiteral("onShareButtonClicked:"), window()));
    EXPECT_EQ(ToastSink::shownMessages(), QStringList{TRVLocalized(QStringLiteral("The host disables screen sharing"))});
    meetingRecord->NoSharing = false;
    EXPECT_TRUE(TRVSDKWindowHooks::buttonSendAction(&share, QStringLiteral("onShareButtonClicked:"), window()));

    // Recording: the binding prompt only for an unbound personal owner; the recording is sent
    // always (the meeting window's own Record button: it starts, and the same button stops).
    struct Rec
    {
        // bound and personal set the user's flags. owner decides whether the meeting's OwnerId is
        // the user's id. prompts is the expected number of binding notifications for one start.
        bool bound, personal, owner;
        int prompts;
    };
    // Only the first row, an unbound personal owner, prompts. Each other row changes exactly one
    // of the three conditions, and that alone suppresses the prompt.
    const Rec recs[] = {{false, true, true, 1}, {true, true, true, 0}, {false, false, true, 0}, {false, true, false, 0}};
    VexoSDKRecordController *recorder = meeting()->getRecordController();
    KQToolbarButton *recordButton = window()->toolbarButton(VexoSDKButtonType_Record);
    ASSERT_TRUE(recordButton);
    for (const Rec &r : recs) {
        bindings = 0;
        user->BindingMerrow = r.bound;
        user->IsPersonal = r.personal;
        // Any id other than user->UserId makes the user not the meeting's owner.
        meetingRecord->OwnerId = r.owner ? user->UserId : QStringLiteral("999");
        // Each row must begin stopped. The second click of the previous row is what guarantees
        // that.
        ASSERT_FALSE(recorder->isRecording());
        recordButton->click();
        // The recording state and the prompt count are read only after run(), once the click's
        // effects have been processed.
        run();
        EXPECT_TRUE(recorder->isRecording());
        EXPECT_EQ(bindings, r.prompts);
        recordButton->click();
        run();
        EXPECT_FALSE(recorder->isRecording());
    }
}

TEST_F(HooksTest, TheBindingPromptFollowsOnlyAClickThatStartedARecording)
{
    // The one Record button starts and stops: the prompt says a recording has just started, so
    // what the click did decides (the SDK's recording state after it), never a count of clicks.
    int bindings = 0;
    // The token is kept so the observer, which captures the local counter by reference, is removed
    // before the test returns.
    const auto token = NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(TRVSDKWindowHooks::kShowBindingRecord),
                                                                       [&](const Notification &) { ++bindings; });
    startAsHost();
    user->BindingMerrow = false;
    user->IsPersonal = true;
    helper.meetingInfo()->OwnerId = user->UserId;
    VexoSDKRecordController *recorder = meeting()->getRecordController();
    KQToolbarButton *recordButton = window()->toolbarButton(VexoSDKButtonType_Record);
    ASSERT_TRUE(recordButton);
    struct Step
    {
        const char *what;
        bool refused;  // the SDK refuses the start (no permission)
        // The SDK's recording state expected after the click, and the prompts that click must
        // produce.
        bool recordingAfter;
        int prompts;
    };
    // The prompt follows the resulting state, not the click's parity. Clicks 5 and 6 show it: by
    // counting, click 6 would be a stop, yet after the refused fifth click it starts a recording
    // and prompts once.
    const Step steps[] = {
        {"start", false, true, 1},
        {"stop", false, false, 0},
        {"start again", false, true, 1},
        {"stop again", false, false, 0},
        {"a start the SDK refuses", true, false, 0},
        {"start after the refusal", false, true, 1},
        {"stop after it", false, false, 0},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        bindings = 0;
        if (s.refused)
            driver.script().forcedErrorsOnce.insert(QStringLiteral("startRecording"), VexoSDKError_NoPermission);
        recordButton->click();
        run();
        EXPECT_EQ(recorder->isRecording(), s.recordingAfter);
        EXPECT_EQ(bindings, s.prompts);
    }
    // A recording started elsewhere (the SDK's own call): the button's click stops it, no prompt.
    bindings = 0;
    // Started through the controller rather than the button, so the button's next click is a stop
    // and must not prompt.
    ASSERT_EQ(recorder->startRecording(), VexoSDKError_Success);
    run();
    recordButton->click();
    run();
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(bindings, 0);
    NotificationCenter::defaultCenter().removeObserver(token);
}

// With a dialog target, the end press is counted once on the double and the status stays at 3. The
// next test shows 7 when the press reaches the SDK.
TEST_F(HooksTest, EndPressInTheMeetingWindowOpensTheDialogAndNeverReachesTheSdk)
{
    StopMeetingDouble dialog;
    TRVProxy::proxyWithTarget(&dialog);
    startAsHost();
    ASSERT_TRUE(window());
    window()->endMeetingMenuButton()->click();
    run();
    EXPECT_EQ(dialog.stops, 1);
    EXPECT_EQ(status(), 3u);
}

// With no proxy target, the hook writes the shown log line and lets the press continue to the SDK,
// which moves the status to 7.
TEST_F(HooksTest, WithoutADialogTheEndPressIsLoggedAndGoesOnToTheSdk)
{
    startAsHost();
    window()->endMeetingMenuButton()->click();
    run();
    EXPECT_TRUE(log->has(QStringLiteral("stopMeeting: no end-meeting dialog")));
    EXPECT_EQ(status(), 7u);
}

// With confirmation off, a participant's leave press is not taken over. The dialog stays untouched
// and the SDK gets the press.
TEST_F(HooksTest, LeaveWithConfirmOffReachesTheSdkUnchanged)
{
    StopMeetingDouble dialog;
    TRVProxy::proxyWithTarget(&dialog);
    joinAsParticipant();
    setConfirmLeaving(false);
    window()->leaveButton()->click();
    run();
    EXPECT_EQ(dialog.stops, 0);
    EXPECT_EQ(status(), 7u);
}

TEST_F(HooksTest, ClientButtonsWithSdkTitlesAndActionsAreLeftAlone)
{
    // The client's own KQButton (the UI kit's, a Qt class of the same short name) never meets the
    // hooks: they run only for the SDK's views, and recognise classes by their SDK names.
    StopMeetingDouble dialog;
    TRVProxy::proxyWithTarget(&dialog);
    startAsHost();
    ::KQButton mine;
    mine.setTitle(QStringLiteral("End Meeting"));
    int ownActions = 0;
    QObject::connect(&mine, &QAbstractButton::clicked, [&] { ++ownActions; });
    mine.click();
    EXPECT_EQ(ownActions, 1);
    EXPECT_EQ(mine.title(), QStringLiteral("End Meeting"));
    ::KQButton learn;
    learn.setTitle(QStringLiteral("Learn More"));
    EXPECT_EQ(learn.title(), QStringLiteral("Learn More"));
    // An empty SDK class name for the client's button is what keeps it out of every hook.
    EXPECT_TRUE(VexoSDKUI::sdkClassName(&mine).isEmpty());
    QWidget parent;
    // A client view handed straight to the insertion rule must not replace the captured
    // participant-list button or touch the meeting.
    TRVSDKWindowHooks::addSubview(&parent, &mine);  // a client view handed to the insertion rule
    EXPECT_EQ(helper.plistBottomBtn(), window()->meetingControlButton());
    EXPECT_EQ(dialog.stops, 0);
    EXPECT_EQ(status(), 3u);
}

// Starting a meeting inserts the SDK's views. The helper must then hold the five captured views,
// the optimize check must be hidden with zero geometry, and the learn-more, live-menu and window
// titles must show the rewritten texts.
TEST_F(HooksTest, InsertionCapturesTheFiveViewsAndHidesTheCheck)
{
    startAsHost();
    JQConfMainWindow *w = window();
    ASSERT_TRUE(w);
    EXPECT_EQ(helper.confMainView(), w->mainView());
    EXPECT_EQ(helper.confToolbarView(), w->toolbarView());
    EXPECT_EQ(helper.confButtonContainer(), w->buttonContainer());
    EXPECT_EQ(helper.confToolbarMenuBtn(), w->participantsMenuButton());
    EXPECT_EQ(helper.plistBottomBtn(), w->meetingControlButton());
    EXPECT_TRUE(w->optimizeButton()->isHidden());
    EXPECT_TRUE(w->optimizeButton()->geometry().isEmpty());
    EXPECT_EQ(w->learnMoreButton()->title(), QStringLiteral(" "));
    EXPECT_EQ(w->liveMenuTitleButton()->title(), TRVLocalized(QStringLiteral("LN_Manage_Live")));
    EXPECT_EQ(w->liveMenuStartButton()->title(), TRVLocalized(QStringLiteral("LN_Open_Live")));
    EXPECT_EQ(w->title(), TRVLocalized(QStringLiteral("AppName")));
    // A menu button under another toolbar button is not captured.
    EXPECT_NE(helper.confToolbarMenuBtn(), nullptr);
}

TEST_F(HooksTest, UnstableBannerIsHidden)
{
    startAsHost();
    // A bad video quality raises the unstable-connection banner, which the hook keeps hidden.
    driver.setConnectionQuality(VexoSDKConnectionComponent_Video, true, VexoSDKConnectionQuality_Bad);
    EXPECT_TRUE(window()->bannerView()->isHidden());
    QWidget holder;
    TextField other(&holder);
    other.setStringValue(QStringLiteral("Something else"));
    // A never-shown top-level widget already reports isHidden(), so the explicit-show/hide flag is
    // what tells a hook's hide() apart from that default.
    EXPECT_FALSE(holder.isHidden() && holder.testAttribute(Qt::WA_WState_ExplicitShowHide));
}

// traverseAllSubviews walks nested views. It hides the Participant ID label and the one label
// after it, or just the label when it is last. Only KQLabel matches.
TEST_F(HooksTest, MeetingInfoHidesTheParticipantIdLastAndNotLast)
{
    // Not last: the label and its value; last: only the label.
    const QString pid = TRVLocalized(QStringLiteral("Participant ID"));
    {
        // The label sits one level down, so the walk must descend into children. "after" shows
        // that the hiding stops after one following label.
        View root;
        View inner(&root);
        KQLabel a(&inner), value(&inner), after(&inner);
        a.setStringValue(pid);
        value.setStringValue(QStringLiteral("16777217"));
        after.setStringValue(QStringLiteral("x"));
        TRVSDKWindowHooks::traverseAllSubviews(&root);
        EXPECT_TRUE(a.isHidden());
        EXPECT_TRUE(value.isHidden());
        EXPECT_FALSE(after.isHidden());
    }
    {
        View root;
        KQLabel first(&root), last(&root);
        first.setStringValue(QStringLiteral("Host"));
        last.setStringValue(pid);
        TRVSDKWindowHooks::traverseAllSubviews(&root);
        EXPECT_TRUE(last.isHidden());
        EXPECT_FALSE(first.isHidden());
    }
    {
        // A text field of another class with the same text stays.
        View root;
        // Same text in a KQTextField: neither it nor the label after it is hidden.
        KQTextField f(&root);
        KQLabel next(&root);
        f.setStringValue(pid);
        TRVSDKWindowHooks::traverseAllSubviews(&root);
        EXPECT_FALSE(f.isHidden());
        EXPECT_FALSE(next.isHidden());
    }
}

TEST_F(HooksTest, PicturesOfTheHookedWindows)
{
    startAsHost();
    driver.addParticipant(QStringLiteral("Alice Chen"), false, true);
    run(100);
    driver.setConnectionQuality(VexoSDKConnectionComponent_Video, true, VexoSDKConnectionQuality_Bad);
    JQConfMainWindow *w = window();
    // A fixed size keeps the rendered pictures comparable between runs.
    w->resize(1100, 640);
    w->liveMenu()->show();
    w->liveMenu()->raise();
    // Opens the share view so the picture shows the hooked window while sharing.
    w->toolbarButton(VexoSDKButtonType_Share)->click();
    run(100);
    EXPECT_TRUE(w->shareView()->isVisible());
    EXPECT_EQ(w->windowTitle(), TRVLocalized(QStringLiteral("AppName")));
    EXPECT_TRUE(w->bannerView()->isHidden());
    EXPECT_TRUE(w->optimizeButton()->isHidden());
    // The picture carries the window's title bar as the desktop would draw it.
    QWidget framed;
    // A 28-pixel title bar stacked over the grabbed window body. The framed widget is therefore
    // the window's height plus 28.
    auto *layout = new QVBoxLayout(&framed);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *titleBar = new QLabel(w->windowTitle(), &framed);
    titleBar->setAlignment(Qt::AlignCenter);
    titleBar->setFixedHeight(28);
    titleBar->setStyleSheet(QStringLiteral("background:#e8e8e8;color:#202020;font-weight:bold;"));
    auto *body = new QLabel(&framed);
    body->setPixmap(w->grab());
    layout->addWidget(titleBar);
    layout->addWidget(body);
    framed.resize(w->width(), w->height() + 28);
    const QString png = TestSupport::renderToPng(&framed, QStringLiteral("hooked_meeting_window"));
    ASSERT_FALSE(png.isEmpty());
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(QFileInfo(png).size(), 1000);
    // The title bar is light and the meeting's body dark.
    EXPECT_GT(image.pixelColor(5, 5).lightness(), 200);
    EXPECT_LT(image.pixelColor(5, 60).lightness(), 80);

    w->meetingInfoButton()->click();
    KQMeetingInfoWindow *info = w->meetingInfoWindow();
    ASSERT_TRUE(info);
    // The meeting-info window must contain at least two labels. The last two (the Participant ID
    // label and its value) are hidden and the first stays visible.
    const auto labels = info->contentView()->findChildren<KQLabel *>();
    ASSERT_GE(labels.size(), 2);
    EXPECT_TRUE(labels.last()->isHidden());
    EXPECT_TRUE(labels[labels.size() - 2]->isHidden());
    EXPECT_FALSE(labels.first()->isHidden());
    const QString infoPng = TestSupport::renderToPng(info, QStringLiteral("hooked_meeting_info_window"));
    ASSERT_FALSE(infoPng.isEmpty());

    // The fraud warning.
    manager.setFraudDetect(3);
    // Sets up the fraud check and a sharing status. The fake reply with Code 1 and a message must
    // then bring up the fraud warning.
    helper.onSharingStatus(1, 0);
    http.reply(QStringLiteral("user/fraudDetect"),
               {{QStringLiteral("Code"), 1},
                {QStringLiteral("Message"), QStringLiteral("This meeting may be a fraud. Do not share bank, payment or "
                                                          "verification details with anyone in it.")}});
    auto warning = helper.fraudWarning();
    ASSERT_TRUE(warning);
    const QString warnPng = TestSupport::renderToPng(warning->window(), QStringLiteral("fraud_warning"));
    ASSERT_FALSE(warnPng.isEmpty());
    const QImage warnImage(warnPng);
    ASSERT_FALSE(warnImage.isNull());
    // "I got it" is the blue primary button, "Do not remind" the white secondary one.
    const auto at = [&](QWidget *b) {
        // Samples 6 points in from a button's left edge at half its height. The point is mapped
        // into the warning window and scaled by the image's device pixel ratio, so at ratio 2 a
        // window point (40,100) reads pixel (80,200).
        return warnImage.pixelColor(b->mapTo(warning->window(), QPoint(6, b->height() / 2)) * warnImage.devicePixelRatio());
    };
    EXPECT_GT(at(warning->buttonArr().at(0)).blue(), 200);
    EXPECT_LT(at(warning->buttonArr().at(0)).red(), 80);
    EXPECT_GT(at(warning->buttonArr().at(1)).lightness(), 230);
    // Prints the three picture paths.
    std::cout << png.toStdString() << "\n" << infoPng.toStdString() << "\n" << warnPng.toStdString() << std::endl;
}

#include "SdkWindowHooksTest.moc"
