// The SDK's meeting window: its structure as the client's hooks see it, the hook points, the
// clicks that go back to the engine, and a picture with three participants.

#include "SdkTestSupport.h"
#include "platform/Bundle.h"
#include "platform/sdk/VexoSDKMeetingWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace VexoSDKUI;

// The fixture only adds window(), a shortcut to the driver's meeting window.
class SdkWindowTest : public SdkTest
{
public:
    // This reads the driver's current window on every call. After the end-meeting flow, and once
    // deferred deletes have run, it returns null, so tests call it again instead of keeping the
    // pointer.
    JQConfMainWindow *window() { return driver.meetingWindow(); }
};

TEST_F(SdkWindowTest, ClassNamesAreTheSdksOwnAndNeverTheClients)
{
    startAsHost();
    ASSERT_TRUE(window());
    KQButton *b = window()->meetingControlButton();
    // sdkClassName gives the name that the client's hooks compare against, which is separate from
    // Qt's own class name for the same object.
    EXPECT_EQ(sdkClassName(b), QStringLiteral("KQButton"));
    EXPECT_STRNE(b->metaObject()->className(), "KQButton");  // cannot collide with the client's KQButton
    EXPECT_EQ(sdkClassName(window()), QStringLiteral("JQConfMainWindow"));
    // isKindOfSDKClass matches the exact SDK name, and for the toolbar button it also matches the
    // more general name "Button".
    EXPECT_TRUE(isKindOfSDKClass(window(), "JQConfMainWindow"));
    EXPECT_TRUE(isKindOfSDKClass(window()->toolbarButton(VexoSDKButtonType_Participants), "Button"));
    // A QObject that the SDK did not create has no SDK name, so sdkClassName returns an empty
    // string for it.
    QObject plain;
    EXPECT_TRUE(sdkClassName(&plain).isEmpty());
}

TEST_F(SdkWindowTest, HooksSeeTheWindowBeingBuilt)
{
    // What the client's view hooks capture, recorded the way they would.
    QPointer<QWidget> mainView, toolbarView, container, menuButton, plistButton;
    QStringList hiddenTitles, titles;
    // Everything the hooks capture is held in QPointer, so a widget deleted later reads as null
    // instead of leaving a dangling pointer.
    Hooks h;
    // addSubview runs for every child added while the window is built. Each widget of interest is
    // recognised only by its child's SDK name, its parent's SDK name and, for buttons, their
    // titles, which is how the client's own hooks find them.
    h.addSubview = [&](QWidget *parent, QWidget *child) {
        const QString p = sdkClassName(parent), c = sdkClassName(child);
        if (c == QLatin1String("JQConfToolbarView")) {
            mainView = parent;
            toolbarView = child;
        } else if (c == QLatin1String("JQConfButtonContainer")) {
            container = child;
        } else if (p == QLatin1String("KQToolbarButton") && c == QLatin1String("KQToolbarMenuButton")
                   && static_cast<Button *>(parent)->title() == QLatin1String("Participants")) {
            menuButton = child;
        } else if (p == QLatin1String("KQPlistbottomView") && c == QLatin1String("KQButton")
                   && static_cast<Button *>(child)->title() == QLatin1String("Meeting Control")) {
            plistButton = child;
        } else if (c == QLatin1String("KQCheckButton")
                   && static_cast<Button *>(child)->title() == QLatin1String("Optimize for video clip")) {
            // The check button is hidden inside the hook itself. Later in this test a share
            // starts, and the window must not show the button again on its own.
            child->hide();
            hiddenTitles << static_cast<Button *>(child)->title();
        }
    };
    // The title that the hook returns is the one the button uses. Every title passes through
    // unchanged except the live-streaming text, which must match exactly, including its trailing
    // space.
    h.buttonSetTitle = [&](Button *, const QString &t) {
        titles << t;
        if (t == QLatin1String("Custom Live Streaming Service "))
            return QStringLiteral("Manage live");
        return t;
    };
    // Only the main window's title is replaced; every other window keeps the title it was given.
    h.windowSetTitle = [](Window *w, const QString &t) {
        return sdkClassName(w) == QLatin1String("JQConfMainWindow") ? QStringLiteral("Talvorine") : t;
    };
    // The hooks are installed before startAsHost, so they see the window while it is being built.
    setHooks(h);
    startAsHost();
    ASSERT_TRUE(window());
    // Each widget captured during the build must be the same widget that the window exposes
    // afterwards through its accessor.
    EXPECT_EQ(mainView.data(), window()->mainView());
    EXPECT_EQ(toolbarView.data(), window()->toolbarView());
    EXPECT_EQ(container.data(), window()->buttonContainer());
    EXPECT_EQ(menuButton.data(), window()->participantsMenuButton());
    EXPECT_EQ(plistButton.data(), window()->meetingControlButton());
    EXPECT_EQ(hiddenTitles, QStringList{QStringLiteral("Optimize for video clip")});
    EXPECT_EQ(window()->windowTitle(), QStringLiteral("Talvorine"));
    EXPECT_EQ(window()->liveMenuTitleButton()->title(), QStringLiteral("Manage live"));
    // titles records every text passed through buttonSetTitle, so these checks show that these
    // texts went through the hook.
    EXPECT_TRUE(titles.contains(QStringLiteral("Live on Custom Live Streaming Service")));
    EXPECT_TRUE(titles.contains(QStringLiteral("Learn More")));

    // The hidden check button stays hidden when someone shares.
    driver.startShare(driver.addParticipant(QStringLiteral("Alice")));
    // A share by another participant shows the share view, but the check button that the hook hid
    // must remain hidden.
    EXPECT_FALSE(window()->shareView()->isHidden());
    EXPECT_TRUE(window()->optimizeButton()->isHidden());

    // A frame emptied by the client stays empty across layouts.
    window()->participantsMenuButton()->setGeometry(QRect());
    window()->resize(1000, 640);
    driver.addParticipant(QStringLiteral("Bruno"));
    EXPECT_TRUE(window()->participantsMenuButton()->geometry().isEmpty());
}

TEST_F(SdkWindowTest, ActionHookMaySwallowAClick)
{
    QStringList actions;
    Hooks h;
    // A false return swallows the click, so the SDK does not run the action. A true return lets it
    // run.
    h.buttonSendAction = [&](Button *b, const QString &action, QObject *target) {
        actions << action;
        if (action == QLatin1String("onLeaveButtonClicked:") || action == QLatin1String("onMenuAction:"))
            return false;  // the client shows its own end-meeting dialog
        if (action == QLatin1String("onCloseButtonClick:"))
            return !isKindOfSDKClass(target, "JQConfMainWindow");
        Q_UNUSED(b);
        return true;
    };
    setHooks(h);
    startAsHost();
    window()->leaveButton()->click();
    window()->endMeetingMenuButton()->click();
    // Closing the window goes through onCloseButtonClick:, which the hook swallows here, so the
    // window and the meeting both remain.
    window()->close();
    run();
    EXPECT_EQ(actions, (QStringList{"onLeaveButtonClicked:", "onMenuAction:", "onCloseButtonClick:"}));
    // All three actions were swallowed, so the meeting is still running.
    EXPECT_EQ(meeting()->getMeetingStatus(), VexoSDKMeetingStatus_InMeeting);
    // Because the leave click was swallowed, its menu never opened.
    EXPECT_TRUE(window()->leaveMenu()->isHidden());

    // Record goes through.
    window()->toolbarButton(VexoSDKButtonType_Record)->click();
    EXPECT_TRUE(meeting()->getRecordController()->isRecording());
}

TEST_F(SdkWindowTest, ToolbarClicksActOnTheMeetingAndTellTheUiDelegate)
{
    startAsHost();
    const unsigned int me = selfID();
    JQConfMainWindow *w = window();
    // Two clicks on Audio toggle it: the first mutes and the second unmutes.
    w->toolbarButton(VexoSDKButtonType_Audio)->click();  // mute
    w->toolbarButton(VexoSDKButtonType_Audio)->click();  // unmute
    w->toolbarButton(VexoSDKButtonType_Invite)->click();
    w->toolbarButton(VexoSDKButtonType_Share)->click();
    run(100);
    const QStringList events = take();
    // For each audio click the engine's event comes before the UI delegate's event. For Share the
    // order is reversed: ui:share is recorded first, and share:1 is recorded after it.
    EXPECT_EQ(events, (QStringList{QStringLiteral("audio:%1:1").arg(me), QStringLiteral("ui:audio:%1:1").arg(me),
                                   QStringLiteral("audio:%1:2").arg(me), QStringLiteral("ui:audio:%1:2").arg(me),
                                   "ui:invite", "ui:share", QStringLiteral("share:1:%1").arg(me)}));
    EXPECT_EQ(w->toolbarButton(VexoSDKButtonType_Share)->title(), QStringLiteral("Stop Share"));
    // The leave button reads "End" for the host; a participant sees "Leave" instead.
    EXPECT_EQ(w->leaveButton()->title(), QStringLiteral("End"));

    // The host's leave flow: the menu, then "End Meeting" ends it for everyone.
    w->leaveButton()->click();
    EXPECT_FALSE(w->leaveMenu()->isHidden());
    w->endMeetingMenuButton()->click();
    run();
    // The end flow reports in this order: the leave sent to the UI delegate (1), status 4, the own
    // share stopping, then status 7.
    EXPECT_EQ(take(), (QStringList{"ui:leave:1", "status:4:0:0", "share:2:" + QString::number(me), "status:7:0:0"}));
    // The window is deleted only once deferred deletes are processed, and after that window()
    // reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window(), nullptr);
}

TEST_F(SdkWindowTest, ParticipantLeavesThroughTheLeaveButtonOrTheCloseBox)
{
    // authorize and join enter the meeting as a participant, not as its host.
    authorize();
    join(4242);
    run();
    ASSERT_TRUE(window());
    EXPECT_EQ(window()->leaveButton()->title(), QStringLiteral("Leave"));
    // The close event is sent directly, and the window rejects it, so Qt does not close it. The
    // meeting still ends, because a participant's close box leaves the meeting.
    QCloseEvent close;
    QCoreApplication::sendEvent(window(), &close);
    EXPECT_FALSE(close.isAccepted());
    run();
    EXPECT_EQ(meeting()->getMeetingStatus(), VexoSDKMeetingStatus_Ended);
    // The participant's leave is reported to the UI delegate as ui:leave:0, where the host's end
    // flow reports ui:leave:1.
    EXPECT_TRUE(rec.events.contains(QStringLiteral("ui:leave:0")));
}

TEST_F(SdkWindowTest, UnstableConnectionBannerTextGoesThroughTheTextHook)
{
    QPointer<QWidget> hiddenParent;
    Hooks h;
    h.textFieldSetStringValue = [&](TextField *f, const QString &text) {
        if (text == QLatin1String("Your internet connection is unstable") && f->parentWidget()) {
            f->parentWidget()->hide();
            hiddenParent = f->parentWidget();
        }
    };
    // The hook is installed after the start, so only texts set later pass through it.
    startAsHost();
    setHooks(h);
    // Bad video quality makes the window set the banner text. The hook sees that text and hides
    // the field's parent.
    driver.setConnectionQuality(VexoSDKConnectionComponent_Video, true, VexoSDKConnectionQuality_Bad);
    EXPECT_EQ(window()->bannerField()->stringValue(), QStringLiteral("Your internet connection is unstable"));
    // The parent that the hook hid must be the window's banner view itself.
    EXPECT_EQ(hiddenParent.data(), window()->bannerView());
    EXPECT_TRUE(window()->bannerView()->isHidden());
}

TEST_F(SdkWindowTest, MeetingInfoWindowShowsTheParticipantIdAfterItsLabel)
{
    QStringList shown;
    Hooks h;
    // windowWillShow runs before each window shows. For the meeting info window it hides the
    // "Participant ID" label and the widget that directly follows it among the content's direct
    // children.
    h.windowWillShow = [&](Window *w) {
        shown << sdkClassName(w);
        if (sdkClassName(w) != QLatin1String("KQMeetingInfoWindow"))
            return;
        auto *content = static_cast<KQMeetingInfoWindow *>(w)->contentView();
        const auto kids = content->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (int i = 0; i < kids.size(); ++i) {
            if (sdkClassName(kids[i]) == QLatin1String("KQLabel")
                && static_cast<KQLabel *>(kids[i])->stringValue() == QLatin1String("Participant ID")) {
                kids[i]->hide();
                // The bound check keeps a label that is last in the list from indexing past the
                // end.
                if (i + 1 < kids.size())
                    kids[i + 1]->hide();
            }
        }
    };
    setHooks(h);
    startAsHost();
    // During the start, only the main window passes through the hook.
    EXPECT_EQ(shown, QStringList{QStringLiteral("JQConfMainWindow")});
    window()->meetingInfoButton()->click();
    ASSERT_TRUE(window()->meetingInfoWindow());
    EXPECT_EQ(shown.last(), QStringLiteral("KQMeetingInfoWindow"));
    // This search is recursive, unlike the direct-children search in the hook. The checks rely on
    // the ID label and its value being the last two labels found.
    const auto kids = window()->meetingInfoWindow()->contentView()->findChildren<KQLabel *>();
    ASSERT_GE(kids.size(), 2);
    EXPECT_EQ(kids[kids.size() - 2]->stringValue(), QStringLiteral("Participant ID"));
    EXPECT_EQ(kids.last()->stringValue(), QString::number(selfID()));
    // The value was hidden through the hook, while the first label was not touched and stays
    // visible.
    EXPECT_TRUE(kids.last()->isHidden());
    EXPECT_FALSE(kids.first()->isHidden());
}

TEST_F(SdkWindowTest, HiddenButtonTypesLeaveTheToolbar)
{
    startAsHost();
    auto *cfg = meeting()->getMeetingConfiguration();
    // Three button types are hidden; the checks below show them as Captions, Breakout Rooms and
    // Summary, while Record stays visible.
    for (int type : {13, 19, 20})
        cfg->hideSDKButtons(true, type);
    cfg->setHideMainWindowMeetingInfo(true);
    EXPECT_TRUE(window()->toolbarButton(VexoSDKButtonType_Captions)->isHidden());
    EXPECT_TRUE(window()->toolbarButton(VexoSDKButtonType_BreakoutRooms)->isHidden());
    EXPECT_TRUE(window()->toolbarButton(VexoSDKButtonType_Summary)->isHidden());
    EXPECT_FALSE(window()->toolbarButton(VexoSDKButtonType_Record)->isHidden());
    EXPECT_TRUE(window()->meetingInfoButton()->isHidden());
}

TEST_F(SdkWindowTest, PictureWithThreeParticipantsAndTheToolbar)
{
    startAsHost();
    const unsigned int alice = driver.addParticipant(QStringLiteral("Alice Chen"), false, true);
    const unsigned int bruno = driver.addParticipant(QStringLiteral("Bruno Silva"), true, false);
    driver.raiseHand(bruno, true);
    run(100);
    JQConfMainWindow *w = window();
    ASSERT_TRUE(w);
    w->resize(1100, 640);
    // Three tiles: the own tile plus one tile each for Alice and Bruno.
    ASSERT_EQ(w->tiles().size(), 3);
    EXPECT_TRUE(w->tileFor(alice)->showsVideo());
    EXPECT_TRUE(w->tileFor(bruno)->showsMuted());
    EXPECT_TRUE(w->tileFor(alice)->displayName().startsWith(QLatin1String("Alice Chen")));
    // renderToPng writes the window to a file and returns its path. An empty path or a file of
    // 1000 bytes or less fails the test.
    const QString png = TestSupport::renderToPng(w, QStringLiteral("sdk_meeting_window"));
    ASSERT_FALSE(png.isEmpty());
    EXPECT_GT(QFileInfo(png).size(), 1000);

    // The picture shows the state: Alice's video, Bruno's avatar without video, and his hand.
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    // A tile point is mapped into window coordinates and scaled by the image's device pixel ratio.
    // With a ratio of 2, the point (10, 20) in the window is read at (20, 40) in the image.
    const auto pixel = [&](JQConfVideoTileView *tile, QPoint at) {
        return image.pixelColor(tile->mapTo(w, at) * image.devicePixelRatio());
    };
    // A colour counts as near when each of its channels is within 24 of the wanted channel.
    const auto near = [](const QColor &c, QRgb want) {
        const QColor w(want);
        return std::abs(c.red() - w.red()) <= 24 && std::abs(c.green() - w.green()) <= 24
               && std::abs(c.blue() - w.blue()) <= 24;
    };
    JQConfVideoTileView *a = w->tileFor(alice), *b = w->tileFor(bruno);
    const QRect ar = a->rect(), br = b->rect();
    // Video: the picture's gradient runs from 3A4F6B at the top left to 1E2A3A at the bottom right.
    const QColor videoTop = pixel(a, ar.topLeft() + QPoint(12, 12));
    EXPECT_TRUE(near(videoTop, 0x3A4F6B)) << videoTop.name().toStdString();
    // The bottom-right sample is taken 40 px above the bottom and 12 px in from the right.
    EXPECT_TRUE(near(pixel(a, ar.bottomRight() - QPoint(12, 40)), 0x1E2A3A));
    // No video: the grey tile with the blue avatar circle (sampled below its initials).
    const QColor grey = pixel(b, QPoint(12, br.height() / 2));
    EXPECT_TRUE(near(grey, 0x2B2D31)) << grey.name().toStdString();
    // d is 38% of the tile's shorter side. For a 300 x 200 tile, d = 76 and d * 2 / 5 = 30, so the
    // sample lies at the centre's x and 22 px below the centre (-8 + 30).
    const int d = int(std::min(br.width(), br.height()) * 0.38);
    const QColor avatar = pixel(b, QPoint(br.center().x(), br.center().y() - 8 + d * 2 / 5));
    EXPECT_TRUE(near(avatar, 0x4A7BD9)) << avatar.name().toStdString();
    // The raised hand: a yellow pill at the top right (its left end, clear of the text).
    const QColor hand = pixel(b, QPoint(br.right() - 1 - 8 - 44 + 4, 1 + 8 + 9));
    EXPECT_TRUE(near(hand, 0xF5C518)) << hand.name().toStdString();
    // The same point on Alice's tile must not be yellow, which shows the pill belongs to Bruno's
    // raised hand alone.
    EXPECT_FALSE(near(pixel(a, QPoint(ar.right() - 1 - 8 - 44 + 4, 1 + 8 + 9)), 0xF5C518)) << "Alice has no hand up";
}

TEST_F(SdkWindowTest, ALargeMeetingShowsItsFirstParticipantsAndUpdatesRowsInPlace)
{
    startAsHost();
    QStringList names;
    for (int i = 0; i < 3000; ++i)
        names << QStringLiteral("P%1").arg(i);
    // All 3000 participants are added in one call, and one id is returned for each.
    const QList<unsigned int> ids = driver.addParticipants(names);
    ASSERT_EQ(ids.size(), 3000);
    run(100);
    JQConfMainWindow *w = window();
    ASSERT_TRUE(w);
    w->showParticipantsPanel(true);
    // The tiles are capped at kMaxTiles: the own tile plus kMaxTiles - 1 others. The other at
    // index kMaxTiles - 2 is the last to get a tile, and the next one has none.
    EXPECT_EQ(w->tiles().size(), JQConfMainWindow::kMaxTiles);
    EXPECT_TRUE(w->tileFor(ids[JQConfMainWindow::kMaxTiles - 2])) << "the own tile and the first 24 others";
    EXPECT_FALSE(w->tileFor(ids[JQConfMainWindow::kMaxTiles - 1]));
    QStringList rows = w->participantRowTexts();
    // The rows are kMaxRows participants plus one count row. The own row comes first and P0
    // second. With 3001 people and 50 rows shown, the count reads 3001 - 50 = 2951.
    ASSERT_EQ(rows.size(), JQConfMainWindow::kMaxRows + 1);
    EXPECT_EQ(rows[1], QStringLiteral("P0  [muted]"));
    EXPECT_EQ(rows.last(), QStringLiteral("+ 2951")) << "3,001 in the meeting, 50 rows";
    // The labels are kept so they can be compared by identity after the next change.
    const QList<KQLabel *> before = w->participantsPanel()->findChildren<KQLabel *>();

    // A change of one participant: the same rows take the new texts.
    driver.setAudioMuted(ids[0], false);
    // Unmuting P0 drops its "[muted]" mark. Late brings the total to 3002, so the count row
    // becomes "+ 2952".
    driver.addParticipant(QStringLiteral("Late"));
    run(100);
    rows = w->participantRowTexts();
    EXPECT_EQ(rows[1], QStringLiteral("P0"));
    EXPECT_EQ(rows.last(), QStringLiteral("+ 2952"));
    // The very same label objects remain, which shows the rows were updated in place and not
    // rebuilt.
    EXPECT_EQ(w->participantsPanel()->findChildren<KQLabel *>(), before);

    // Most leave: the rows shrink to the participants left, without the count row.
    driver.removeParticipants(ids.mid(0, 2980));
    run(100);
    rows = w->participantRowTexts();
    ASSERT_EQ(rows.size(), 22);
    EXPECT_EQ(rows[1], QStringLiteral("P2980  [muted]"));
    EXPECT_EQ(rows.last(), QStringLiteral("Late"));
    EXPECT_EQ(w->tiles().size(), 22);
    EXPECT_FALSE(w->tileFor(ids[0]));
}

// The host's close box asks what the leave menu asks: Cancel stays, Leave leaves the others in the
// meeting, End ends it for every remote participant. A participant's close leaves at once
// (ParticipantLeavesThroughTheLeaveButtonOrTheCloseBox).
TEST_F(SdkWindowTest, TheHostsCloseBoxAsksEndLeaveOrCancel)
{
    struct Row
    {
        const char *name;
        // Each row names the menu entry to click through a pointer to JQConfMainWindow's const
        // accessor for that entry.
        KQButton *(JQConfMainWindow::*entry)() const;
        unsigned int status;
        int command;  // the own leave recorded (-1: none)
        bool othersEnded;
    } rows[] = {{"Cancel", &JQConfMainWindow::leaveMenuCancelButton, VexoSDKMeetingStatus_InMeeting, -1, false},
                {"Leave", &JQConfMainWindow::leaveMeetingMenuButton, VexoSDKMeetingStatus_Ended, 0, false},
                {"End", &JQConfMainWindow::endMeetingMenuButton, VexoSDKMeetingStatus_Ended, 1, true}};
    // The user signs in once. Each row starts a new meeting only if the previous row left one, so
    // Cancel's meeting carries over to the Leave row.
    signIn();
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        if (meeting()->getMeetingStatus() != VexoSDKMeetingStatus_InMeeting) {
            VexoSDKStartMeetingElements el;
            el.meetingNumber = 123456789;
            ASSERT_EQ(meeting()->startMeeting(el), VexoSDKError_Success);
            run();
        }
        ASSERT_EQ(meeting()->getMeetingStatus(), VexoSDKMeetingStatus_InMeeting);
        // A fresh Alice is added each row, so endedFor can be compared against exactly this row's
        // other participant.
        const unsigned int other = driver.addParticipant(QStringLiteral("Alice"));
        // The last recorded own leave is noted first, so the Cancel row can show that no new leave
        // was recorded.
        const int before = driver.lastOwnLeave().command;
        // The window is shown so that the isVisible checks on the menu and its entries can be true
        // at all.
        window()->show();
        QCloseEvent close;
        QCoreApplication::sendEvent(window(), &close);
        EXPECT_FALSE(close.isAccepted());
        run();
        ASSERT_EQ(meeting()->getMeetingStatus(), VexoSDKMeetingStatus_InMeeting) << "the close left at once";
        ASSERT_TRUE(window()->leaveMenu()->isVisible()) << "the close did not ask";
        QStringList entries;
        // Only visible entries are collected, so both a missing entry and an extra one show up as
        // a different list.
        for (KQButton *b : {window()->endMeetingMenuButton(), window()->leaveMeetingMenuButton(), window()->leaveMenuCancelButton()})
            if (b->isVisible())
                entries << b->title();
        EXPECT_EQ(entries, (QStringList{"End Meeting", "Leave Meeting", "Cancel"}));
        (window()->*r.entry)()->click();
        // Leaving can delete the window, so the menu is checked only while a window still exists.
        if (window()) {
            EXPECT_TRUE(window()->leaveMenu()->isHidden());
        }
        run();
        EXPECT_EQ(meeting()->getMeetingStatus(), r.status);
        const VexoSDKOwnLeave own = driver.lastOwnLeave();
        if (r.command < 0) {
            EXPECT_EQ(own.command, before);
            // Cancel keeps the meeting going, so this row's Alice is removed by hand before the
            // next row adds its own.
            driver.removeParticipant(other);
            continue;
        }
        EXPECT_EQ(own.command, r.command);
        EXPECT_EQ(own.meetingNumber, QStringLiteral("123456789"));
        // Only End ends the meeting for the remote participants, and it must reach exactly this
        // row's Alice; Leave must reach no one.
        EXPECT_EQ(own.endedFor, r.othersEnded ? QList<unsigned int>{other} : QList<unsigned int>{});
    }
}

// The More menu as the client's hooks leave it: the learn-more entry's title is blank, so it is
// not shown and the menu is two entries high; any entry's click closes the menu, also one the
// hook swallowed.
TEST_F(SdkWindowTest, AMenuShowsNoBlankEntryAndClosesOnAnyEntrysClick)
{
    Hooks h;
    // The blank title " " replaces "Learn More", and the menu must hide that entry.
    h.buttonSetTitle = [](Button *, const QString &t) { return t == QLatin1String("Learn More") ? QStringLiteral(" ") : t; };
    // Every action goes through except the live-stream menu action, which is swallowed.
    h.buttonSendAction = [](Button *, const QString &action, QObject *) { return action != QLatin1String("onLiveStreamMenuAction:"); };
    setHooks(h);
    startAsHost();
    window()->show();
    window()->resize(1440, 700);  // every toolbar button on the toolbar: the menu holds the live entries only
    ASSERT_TRUE(window()->foldedButtons().isEmpty());
    KQToolbarButton *more = window()->toolbarButton(VexoSDKButtonType_More);
    more->click();
    ASSERT_TRUE(window()->liveMenu()->isVisible());
    EXPECT_FALSE(window()->learnMoreButton()->isVisible());
    EXPECT_TRUE(window()->liveMenuStartButton()->isVisible());
    // A height of at most 90 px allows for the two remaining entries but not for the hidden third
    // one.
    EXPECT_LE(window()->liveMenu()->height(), 90);
    // The start entry's geometry is moved by the menu's position into the coordinates of the
    // menu's geometry, and it must lie wholly inside the menu.
    EXPECT_TRUE(window()->liveMenu()->geometry().contains(window()->liveMenuStartButton()->geometry().translated(
        window()->liveMenu()->pos())));
    window()->liveMenuStartButton()->click();  // swallowed by the hook
    EXPECT_TRUE(window()->liveMenu()->isHidden()) << "the menu stayed open after a swallowed entry";
    // Since the swallowed click still closed the menu, a single click on More must open it again.
    more->click();
    EXPECT_TRUE(window()->liveMenu()->isVisible()) << "a second click was needed";
}

// The participants panel's Meeting Control opens the host's control menu, whose entries do what
// they say; a participant is not offered it.
TEST_F(SdkWindowTest, MeetingControlOpensTheHostsControlsThatDoWhatTheySay)
{
    startAsHost();
    window()->show();
    const unsigned int alice = driver.addParticipant(QStringLiteral("Alice"));
    run(100);
    window()->toolbarButton(VexoSDKButtonType_Participants)->click();
    window()->meetingControlButton()->click();
    ASSERT_TRUE(window()->meetingControlMenu()->isVisible()) << "no control view opened";
    // This reads Alice's audio status again on every call, so each check sees the current value.
    const auto alicesAudio = [&] { return action()->getUserByUserID(alice)->getAudioStatus(); };
    EXPECT_EQ(alicesAudio(), int(VexoSDKAudioStatus_UnMuted));
    // Mute All closes the menu and leaves Alice no longer unmuted.
    window()->muteAllButton()->click();
    run(100);
    EXPECT_TRUE(window()->meetingControlMenu()->isHidden());
    EXPECT_NE(alicesAudio(), int(VexoSDKAudioStatus_UnMuted));
    // The control menu closes after each entry, so it is opened again before every click.
    window()->meetingControlButton()->click();
    EXPECT_EQ(window()->lockMeetingButton()->title(), QStringLiteral("Lock Meeting"));
    driver.clearCallLog();
    window()->lockMeetingButton()->click();
    run(100);
    // The engine's lock state, as the entry reads it back.
    EXPECT_EQ(window()->lockMeetingButton()->title(), QStringLiteral("Unlock Meeting"));
    window()->meetingControlButton()->click();
    window()->lockMeetingButton()->click();
    run(100);
    EXPECT_EQ(window()->lockMeetingButton()->title(), QStringLiteral("Lock Meeting"));

    // A participant's panel has no meeting control.
    ASSERT_EQ(meeting()->leaveMeetingWithCmd(VexoSDKLeaveMeetingCmd_End), VexoSDKError_Success);
    run();
    ASSERT_EQ(join(4242), VexoSDKError_Success);
    run();
    ASSERT_TRUE(window());
    window()->show();
    window()->toolbarButton(VexoSDKButtonType_Participants)->click();
    EXPECT_FALSE(window()->meetingControlButton()->isVisible());
}

// The meeting settings window offers the sections the stand-in keeps settings for (hidden
// components left out); each row shows its page, and the page's switches change the setting the
// SDK reports.
TEST_F(SdkWindowTest, EverySettingsRowShowsAPageWhoseSwitchesChangeTheSettings)
{
    auto *settings = sdk.getSettingService();
    // Statistics is hidden before the start, so the settings window leaves its tab out.
    settings->getGeneralSetting()->hideSettingComponent(VexoSDKSettingComponent_Statistics, true);
    startAsHost();
    QWidget *shown = nullptr;
    ASSERT_EQ(meeting()->getMeetingUIController()->showMeetingComponent(VexoSDKMeetingComponent_Setting, &shown, true, true, QRect()),
              VexoSDKError_Success);
    auto *w = qobject_cast<KQSettingWindow *>(shown);
    ASSERT_TRUE(w);
    // The visible tabs must appear in this order, with Statistics absent.
    EXPECT_EQ(w->visibleTabs(), (QStringList{"General", "Audio", "Video", "Recording"}));
    struct Row
    {
        int section;
        QStringList texts;
        std::function<bool()> setting;  // the first switch's setting, as the SDK reports it
    } rows[] = {
        {VexoSDKSettingComponent_General, {"Ask me to confirm when I leave a meeting"},
         [&] { return settings->getGeneralSetting()->isEnableConfirmLeavingMeeting(); }},
        {VexoSDKSettingComponent_Audio, {"Join audio by computer when joining a meeting", "Mute my microphone when joining a meeting"},
         [&] { return settings->getAudioSetting()->isAutoJoinVoipOn(); }},
        {VexoSDKSettingComponent_Video, {"Turn off my video when joining a meeting"},
         [&] { return settings->getVideoSetting()->isMuteMyVideoWhenJoinMeetingOn(); }},
        {VexoSDKSettingComponent_Recording, {"Recordings are saved in:", settings->getRecordSetting()->getRecordingPath()}, {}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.section);
        ASSERT_TRUE(w->tabButton(r.section));
        w->tabButton(r.section)->click();
        EXPECT_EQ(w->currentSection(), r.section);
        EXPECT_EQ(w->pageTexts(), r.texts);
        if (!r.setting)
            continue;
        ASSERT_FALSE(w->pageSwitches().isEmpty());
        KQCheckButton *first = w->pageSwitches().first();
        // The first switch must match the setting. The first click flips the setting, and the
        // second restores it, so the later rows start from the original settings.
        const bool before = r.setting();
        EXPECT_EQ(first->isChecked(), before);
        first->click();
        EXPECT_EQ(r.setting(), !before);
        first->click();
        EXPECT_EQ(r.setting(), before);
    }
    EXPECT_FALSE(w->tabButton(VexoSDKSettingComponent_Statistics)->isVisible());
}

namespace {
// This maps the view's origin into the window's coordinates and keeps the view's size, so widgets
// with different parents can be compared.
QRect inWindow(QWidget *view, QWidget *window) { return QRect(view->mapTo(window, QPoint(0, 0)), view->size()); }

/// Open menus sit at their button: over its horizontal span, their bottom within 20 above its top.
::testing::AssertionResult atButton(QWidget *menu, QWidget *button, QWidget *window)
{
    // The menu must overlap the button horizontally, and its bottom must lie 1 to 20 px above the
    // button's top. With the button's top at 560, a menu bottom of 545 passes, while 560
    // (touching) and 530 (a 30 px gap) both fail.
    const QRect m = inWindow(menu, window), b = inWindow(button, window);
    if (m.right() < b.left() || m.left() > b.right())
        return ::testing::AssertionFailure() << "menu x " << m.left() << ".." << m.right() << ", button x " << b.left()
                                             << ".." << b.right();
    if (m.bottom() >= b.top() || b.top() - m.bottom() > 20)
        return ::testing::AssertionFailure() << "menu bottom " << m.bottom() << ", button top " << b.top();
    return ::testing::AssertionSuccess();
}
}  // namespace

// Every width from the window's minimum to 1440, with the participants panel open and closed, as
// the host and as a participant, with the client's set of buttons and with all of them: every
// toolbar button shown lies whole on the toolbar and in the window; those without room fold into
// More's menu (More and Leave/End never do), whose entries do what the buttons do; every menu
// opens at its button; the panel never covers the toolbar.
TEST_F(SdkWindowTest, ToolbarButtonsAndMenusStayWholeAtEveryWidth)
{
    struct Case
    {
        bool host;
        bool clientButtons;  // Captions, Breakout Rooms and Summary hidden, as the client does
    };
    signIn();
    // There are three cases: the host with the client's buttons, the host with all buttons, and a
    // participant with the client's buttons.
    for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}}) {
        if (c.host) {
            VexoSDKStartMeetingElements el;
            el.meetingNumber = 123456789;
            el.participantId = QStringLiteral("ann@example.com");
            ASSERT_EQ(meeting()->startMeeting(el), VexoSDKError_Success);
        } else {
            ASSERT_EQ(join(4242), VexoSDKError_Success);
        }
        run();
        ASSERT_EQ(meeting()->getMeetingStatus(), VexoSDKMeetingStatus_InMeeting);
        auto *cfg = meeting()->getMeetingConfiguration();
        // Every case sets all three types explicitly, so the hidden state left by the previous
        // case cannot carry over.
        for (int type : {13, 19, 20})
            cfg->hideSDKButtons(c.clientButtons, type);
        JQConfMainWindow *w = window();
        ASSERT_TRUE(w);
        w->show();
        // These are the offered button types in toolbar order. The client's set leaves out 20, 13
        // and 19.
        const QList<int> offered = c.clientButtons ? QList<int>{1, 2, 3, 4, 6, 5, 7, 8} : QList<int>{1, 2, 3, 4, 6, 5, 20, 13, 19, 7, 8};
        // The width rises in 10 px steps below 1000 and in 40 px steps from 1000 on: for example
        // ..., 990, 1000, 1040, ..., 1440.
        for (int width = w->minimumWidth(); width <= 1440; width += width < 1000 ? 10 : 40) {
            for (bool panel : {false, true}) {
                SCOPED_TRACE(QStringLiteral("host %1, client buttons %2, width %3, panel %4")
                                 .arg(c.host).arg(c.clientButtons).arg(width).arg(panel).toStdString());
                w->resize(width, 600);
                w->showParticipantsPanel(panel);
                ASSERT_EQ(w->width(), width);
                const QRect windowRect = w->rect();
                const QRect toolbar = inWindow(w->toolbarView(), w);
                ASSERT_TRUE(windowRect.contains(toolbar));
                // reachable starts with the folded buttons and adds each visible one. After
                // sorting it must equal the offered set, so a button that is neither visible nor
                // folded fails, and so does one that is both, because it would appear twice.
                QList<int> reachable = w->foldedButtons();
                QRect previous;
                for (int type : offered) {
                    KQToolbarButton *b = w->toolbarButton(type);
                    if (!b->isVisible())
                        continue;
                    reachable << type;
                    const QRect r = inWindow(b, w);
                    EXPECT_TRUE(toolbar.contains(r)) << "button " << type << " at " << r.left() << ".." << r.right()
                                                     << ", toolbar " << toolbar.left() << ".." << toolbar.right();
                    // previous is the last visible button, and neighbouring buttons must not
                    // overlap. The first comparison is against an empty QRect, which intersects
                    // nothing.
                    EXPECT_FALSE(r.intersects(previous)) << "button " << type;
                    previous = r;
                }
                std::sort(reachable.begin(), reachable.end());
                QList<int> want = offered;
                std::sort(want.begin(), want.end());
                EXPECT_EQ(reachable, want) << "a button is neither on the toolbar nor in More";
                EXPECT_TRUE(w->toolbarButton(VexoSDKButtonType_More)->isVisible());
                EXPECT_TRUE(w->leaveButton()->isVisible());
                if (panel)
                    EXPECT_FALSE(inWindow(w->participantsPanel(), w).intersects(toolbar));

                // More's menu: at More, holding an entry per folded button.
                w->toolbarButton(VexoSDKButtonType_More)->click();
                ASSERT_TRUE(w->liveMenu()->isVisible());
                EXPECT_TRUE(atButton(w->liveMenu(), w->toolbarButton(VexoSDKButtonType_More), w));
                EXPECT_TRUE(inWindow(w->mainView(), w).contains(inWindow(w->liveMenu(), w)));
                // Each folded button needs a visible entry in the menu, with the same title as its
                // button and lying inside the menu.
                for (int type : w->foldedButtons()) {
                    KQButton *entry = w->foldedEntry(type);
                    ASSERT_TRUE(entry) << type;
                    EXPECT_TRUE(entry->isVisible()) << type;
                    EXPECT_EQ(entry->title(), w->toolbarButton(type)->title());
                    EXPECT_TRUE(w->liveMenu()->rect().contains(entry->geometry())) << type;
                }
                w->toolbarButton(VexoSDKButtonType_More)->click();
                EXPECT_TRUE(w->liveMenu()->isHidden());

                // Only the host's leave button opens a menu, and Cancel closes it again without
                // leaving.
                if (c.host) {
                    w->leaveButton()->click();
                    ASSERT_TRUE(w->leaveMenu()->isVisible());
                    EXPECT_TRUE(atButton(w->leaveMenu(), w->leaveButton(), w));
                    w->leaveMenuCancelButton()->click();
                }
                // The meeting control is checked only for the host with the panel open, since its
                // button is in the panel.
                if (c.host && panel) {
                    w->meetingControlButton()->click();
                    ASSERT_TRUE(w->meetingControlMenu()->isVisible());
                    EXPECT_TRUE(atButton(w->meetingControlMenu(), w->meetingControlButton(), w));
                    EXPECT_TRUE(inWindow(w->participantsPanel(), w).contains(inWindow(w->meetingControlMenu(), w)));
                    w->meetingControlButton()->click();
                    EXPECT_TRUE(w->meetingControlMenu()->isHidden());
                }
            }
        }
        // The client's buttons at the default width with the panel open: Record folds (the rest fit).
        w->resize(960, 600);
        w->showParticipantsPanel(true);
        if (c.clientButtons)
            EXPECT_EQ(w->foldedButtons(), QList<int>{VexoSDKButtonType_Record});
        // Narrowest: the folded Record entry records (as the host) as its button does.
        w->resize(w->minimumWidth(), 600);
        ASSERT_TRUE(w->foldedButtons().contains(VexoSDKButtonType_Record));
        if (c.host) {
            w->toolbarButton(VexoSDKButtonType_More)->click();
            w->foldedEntry(VexoSDKButtonType_Record)->click();
            EXPECT_TRUE(w->liveMenu()->isHidden());
            EXPECT_TRUE(meeting()->getRecordController()->isRecording());
            EXPECT_EQ(w->foldedEntry(VexoSDKButtonType_Record)->title(), QStringLiteral("Stop Recording"));
            meeting()->getRecordController()->stopRecording();
        }
        // The host ends the meeting and the participant leaves it, so the next case starts a new
        // meeting.
        ASSERT_EQ(meeting()->leaveMeetingWithCmd(c.host ? VexoSDKLeaveMeetingCmd_End : VexoSDKLeaveMeetingCmd_Leave),
                  VexoSDKError_Success);
        run();
    }
}

// The host records without a notice; Record refused (a participant the host did not allow) says
// why in the window, for a while.
TEST_F(SdkWindowTest, ARefusedRecordSaysWhy)
{
    startAsHost();
    window()->show();
    // The host's recording starts, and no notice label is shown.
    window()->toolbarButton(VexoSDKButtonType_Record)->click();
    EXPECT_TRUE(meeting()->getRecordController()->isRecording());
    EXPECT_TRUE(window()->noticeLabel()->isHidden());
    ASSERT_EQ(meeting()->leaveMeetingWithCmd(VexoSDKLeaveMeetingCmd_End), VexoSDKError_Success);
    run();

    ASSERT_EQ(join(4242), VexoSDKError_Success);
    run();
    JQConfMainWindow *w = window();
    ASSERT_TRUE(w);
    w->show();
    w->toolbarButton(VexoSDKButtonType_Record)->click();
    // As a participant without permission, the click starts no recording and shows the notice
    // instead.
    EXPECT_FALSE(meeting()->getRecordController()->isRecording());
    ASSERT_TRUE(w->noticeLabel()->isVisible()) << "refused without a word";
    EXPECT_EQ(w->noticeLabel()->stringValue(),
              QStringLiteral("Only the host, or a participant the host allows, can record this meeting"));
    // The notice's bottom must not lie below the toolbar's bottom.
    EXPECT_TRUE(w->toolbarView()->geometry().bottom() >= w->noticeLabel()->geometry().bottom());
    // At kNoticeMs - 100 the notice is still visible; at kNoticeMs + 100 it is hidden.
    run(JQConfMainWindow::kNoticeMs - 100);
    EXPECT_TRUE(w->noticeLabel()->isVisible());
    run(200);
    EXPECT_TRUE(w->noticeLabel()->isHidden());
}

// The live menu's title entry acts (the set-up of the streaming service) and closes the menu.
TEST_F(SdkWindowTest, TheLiveMenuTitleEntryActsAndClosesTheMenu)
{
    QStringList actions;
    Hooks h;
    h.buttonSendAction = [&](Button *, const QString &action, QObject *) {
        actions << action;
        return true;
    };
    setHooks(h);
    startAsHost();
    window()->show();
    window()->toolbarButton(VexoSDKButtonType_More)->click();
    ASSERT_TRUE(window()->liveMenu()->isVisible());
    window()->liveMenuTitleButton()->click();
    EXPECT_TRUE(window()->liveMenu()->isHidden());
    // The title entry's action is recorded last, after the More menu click.
    EXPECT_EQ(actions.last(), QStringLiteral("onLiveStreamSettingsClicked:"));
}

// The settings section "Recording" and the in-meeting mark are two texts: in Chinese the section
// is "录制"/"錄製", the mark "录制中"/"錄製中".
TEST_F(SdkWindowTest, TheRecordingSectionAndTheRecordingMarkReadApart)
{
    struct Row
    {
        const char *lang;
        QString section;
        QString mark;
    };
    const Row rows[] = {{"en", QStringLiteral("Recording"), QStringLiteral("Recording")},
                        {"zh-CN", QStringLiteral("录制"), QStringLiteral("录制中")},
                        {"zh-TW", QStringLiteral("錄製"), QStringLiteral("錄製中")}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.lang);
        // setLanguage changes what text() returns for the same key.
        Bundle::mainBundle().setLanguage(QString::fromLatin1(r.lang));
        EXPECT_EQ(text(QStringLiteral("Recording")), r.section);
        EXPECT_EQ(text(QStringLiteral("Recording in progress")), r.mark);
    }
    // The window's mark while recording.
    Bundle::mainBundle().setLanguage(QStringLiteral("zh-CN"));
    startAsHost();
    ASSERT_EQ(meeting()->getRecordController()->startRecording(), VexoSDKError_Success);
    run(100);
    EXPECT_TRUE(window()->recordingLabel()->text().endsWith(QStringLiteral("录制中")));
    // The language goes back to English, so the tests that follow read English texts.
    Bundle::mainBundle().setLanguage(QStringLiteral("en"));
    Bundle::mainBundle().setLanguage(QStringLiteral("en"));
}
