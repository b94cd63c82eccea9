#pragma once
// The Vexo SDK's meeting window: a main view with a tile per participant, the toolbar, the
// participants panel, the share view, the unstable-connection banner, the live-stream and leave
// menus, plus the meeting-information and settings windows. It shows the engine's state and
// sends the user's clicks back to the engine, all through the hook points of VexoSDKViews.h.
//
// Structure (parent > child, SDK class names):
//   JQConfMainWindow > JQConfMainView > JQConfToolbarView > JQConfButtonContainer > KQToolbarButton
//   KQToolbarButton "Participants" > KQToolbarMenuButton;  KQToolbarButton "Mute" > KQToolbarMenuButton
//   JQConfMainView > KQPlistView > KQPlistbottomView > KQButton "Invite", KQButton "MeetingControl"
//   JQConfMainView > JQConfShareView > KQCheckButton "LN_Optimize_Screen_Share_123974", KQButton "Stop Share"
//   JQConfMainView > KQBannerView > KQTextField ("Your internet connection is unstable" when poor)
//   JQConfMainView > KQMenuView (live stream) > KQButton "Custom Live Streaming Service ",
//                    KQButton "Live on Custom Live Streaming Service" (onLiveStreamMenuAction:),
//                    KQButton "LN_Msg_Learn_More_33477"
//   JQConfMainView > KQMenuView (leave, host) > KQButton "End Meeting", "Leave Meeting" (onMenuAction:),
//                    "Cancel"; the host's close box opens it too (the same question)
//   KQPlistView > KQMenuView (meeting control, host) > KQButton "Mute All", "Unmute All",
//                    "Lock Meeting"/"Unlock Meeting" (opened by the panel's "MeetingControl", above it)
// The toolbar shows every button it has room for, whole; those that do not fit fold, from the
// right (More and Leave/End kept), into More's menu as entries above the live-stream entries.
// A menu closes on any entry's click, also one a hook swallowed; an entry whose title is blank is
// not shown. Every row and button shown does what it says in the simulation (the toolbar's
// Captions, Breakout Rooms and Summary excepted: buttons only).
//   KQMeetingInfoWindow > View > KQLabel pairs ("Meeting ID", "Host", "Passcode", "Invite Link",
//                                "Participant ID"), each followed by its value label

#include "platform/sdk/VexoSDKViews.h"

#include <QHash>
#include <QPointer>

class VexoSDKEngine;

namespace VexoSDKUI {

class JQConfVideoTileView : public View
{
    Q_OBJECT
public:
    explicit JQConfVideoTileView(unsigned int userID, QWidget *parent = nullptr);
    unsigned int userID() const { return m_userID; }
    void setState(const QString &name, bool muted, bool videoOn, bool handRaised, bool spotlight, bool sharing);
    QString displayName() const { return m_name; }
    bool showsMuted() const { return m_muted; }
    bool showsVideo() const { return m_videoOn; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    unsigned int m_userID;
    QString m_name;
    bool m_muted = false;
    bool m_videoOn = false;
    bool m_hand = false;
    bool m_spotlight = false;
    bool m_sharing = false;
};

class JQConfMainView : public View
{
    Q_OBJECT
public:
    using View::View;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class JQConfToolbarView : public View
{
    Q_OBJECT
public:
    using View::View;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class JQConfButtonContainer : public View
{
    Q_OBJECT
public:
    using View::View;
};

class JQConfShareView : public View
{
    Q_OBJECT
public:
    using View::View;
    QString sharerName;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class KQBannerView : public View
{
    Q_OBJECT
public:
    using View::View;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class KQPlistView : public View
{
    Q_OBJECT
public:
    using View::View;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class KQPlistbottomView : public View
{
    Q_OBJECT
public:
    using View::View;
};

class KQMenuView : public View
{
    Q_OBJECT
public:
    using View::View;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class KQMeetingInfoWindow : public Window
{
    Q_OBJECT
public:
    explicit KQMeetingInfoWindow(QWidget *parent = nullptr);
    /// Pairs of (label, value), in order.
    void setRows(const QList<QPair<QString, QString>> &rows);
    View *contentView() const { return m_content; }

private:
    View *m_content;
};

/// The meeting settings: a row per section the simulation keeps (general, audio, video,
/// recording, statistics; hidden setting components left out); a row shows its section's page,
/// whose switches change the stand-in's settings at once.
class KQSettingWindow : public Window, public ActionTarget
{
    Q_OBJECT
public:
    explicit KQSettingWindow(VexoSDKEngine &engine);
    void refresh();
    /// Titles of the tabs on show (hidden setting components left out).
    QStringList visibleTabs() const;
    /// The section shown (a setting component), and its rows.
    int currentSection() const { return m_section; }
    void showSection(int component);
    KQButton *tabButton(int component) const;
    /// The current page's switches and texts, top to bottom.
    QList<KQCheckButton *> pageSwitches() const;
    QStringList pageTexts() const;
    bool performAction(const QString &action, Button *sender) override;

private:
    void buildPage();
    VexoSDKEngine &m_engine;
    View *m_content;
    View *m_page;
    QList<QPair<int, KQButton *>> m_tabs;
    int m_section = -1;
};

class JQConfMainWindow : public Window, public ActionTarget
{
    Q_OBJECT
public:
    explicit JQConfMainWindow(VexoSDKEngine &engine);
    ~JQConfMainWindow() override;

    /// Shows the engine's current state.
    void refresh();
    /// Prepares for closing by the SDK (no leave action is sent).
    void teardown();

    bool performAction(const QString &action, Button *sender) override;

    void showParticipantsPanel(bool show);
    void showMeetingInfo(bool show);
    void showInvitePanel();

    // Views, for the client's overlays and for tests.
    JQConfMainView *mainView() const { return m_mainView; }
    JQConfToolbarView *toolbarView() const { return m_toolbar; }
    JQConfButtonContainer *buttonContainer() const { return m_container; }
    KQToolbarButton *toolbarButton(int buttonType) const { return m_buttons.value(buttonType); }
    KQToolbarButton *leaveButton() const { return m_leaveButton; }
    KQToolbarMenuButton *participantsMenuButton() const { return m_participantsMenu; }
    KQPlistView *participantsPanel() const { return m_plist; }
    KQButton *meetingControlButton() const { return m_meetingControl; }
    KQMenuView *meetingControlMenu() const { return m_controlMenu; }
    KQButton *muteAllButton() const { return m_muteAll; }
    KQButton *unmuteAllButton() const { return m_unmuteAll; }
    KQButton *lockMeetingButton() const { return m_lockMeeting; }
    KQButton *plistInviteButton() const { return m_plistInvite; }
    KQBannerView *bannerView() const { return m_banner; }
    KQTextField *bannerField() const { return m_bannerField; }
    JQConfShareView *shareView() const { return m_shareView; }
    KQCheckButton *optimizeButton() const { return m_optimize; }
    KQMenuView *liveMenu() const { return m_liveMenu; }
    KQButton *liveMenuTitleButton() const { return m_liveTitle; }
    /// The toolbar buttons folded into More's menu (too little room), left to right, and the menu
    /// entry that stands for one of them (null while it is on the toolbar).
    QList<int> foldedButtons() const { return m_folded; }
    KQButton *foldedEntry(int buttonType) const;
    /// The SDK's own short notice over the video area (a refused record, for one).
    KQLabel *noticeLabel() const { return m_notice; }
    static constexpr int kNoticeMs = 4000;
    KQButton *liveMenuStartButton() const { return m_liveStart; }
    KQButton *learnMoreButton() const { return m_learnMore; }
    KQMenuView *leaveMenu() const { return m_leaveMenu; }
    KQButton *endMeetingMenuButton() const { return m_endMenuButton; }
    KQButton *leaveMeetingMenuButton() const { return m_leaveMenuButton; }
    KQButton *leaveMenuCancelButton() const { return m_leaveMenuCancel; }
    KQButton *closeButton() const { return m_closeButton; }
    KQButton *meetingInfoButton() const { return m_infoButton; }
    KQLabel *recordingLabel() const { return m_recordingLabel; }
    KQMeetingInfoWindow *meetingInfoWindow() const { return m_infoWindow; }
    JQConfVideoTileView *tileFor(unsigned int userID) const { return m_tiles.value(userID); }
    /// The tiles shown: the first kMaxTiles participants in join order.
    QList<JQConfVideoTileView *> tiles() const;
    /// The texts of the participants panel's rows, top to bottom.
    QStringList participantRowTexts() const;

    /// A meeting window shows at most this many tiles and panel rows (the panel's last row then
    /// counts the others), so a change costs the same in a meeting of 10 as of 10,000.
    static constexpr int kMaxTiles = 25;
    static constexpr int kMaxRows = 50;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    KQToolbarButton *addToolbarButton(int type, const QString &title, const QString &action);
    KQButton *makeButton(const QString &title, const QString &action);
    /// `entry` closes `menu` when clicked, whatever becomes of its action.
    void closesMenu(KQMenuView *menu, KQButton *entry);
    void hideMenus();
    /// Places a menu's entries from `top`, those with a blank title left out (and hidden).
    int placeMenuEntries(const QList<KQButton *> &entries, int width);
    void layoutViews();
    void layoutToolbar(int W);
    void showNotice(const QString &message);
    void setTitleIfChanged(Button *button, const QString &title);
    void refreshTiles(const QList<unsigned int> &ids);
    void refreshRows(const QList<unsigned int> &ids);

    VexoSDKEngine &m_engine;
    bool m_tearingDown = false;
    JQConfMainView *m_mainView = nullptr;
    JQConfToolbarView *m_toolbar = nullptr;
    JQConfButtonContainer *m_container = nullptr;
    QHash<int, KQToolbarButton *> m_buttons;
    QList<int> m_buttonOrder;
    KQToolbarButton *m_leaveButton = nullptr;
    KQToolbarMenuButton *m_participantsMenu = nullptr;
    KQToolbarMenuButton *m_audioMenu = nullptr;
    KQPlistView *m_plist = nullptr;
    KQPlistbottomView *m_plistBottom = nullptr;
    KQButton *m_plistInvite = nullptr;
    KQButton *m_meetingControl = nullptr;
    KQBannerView *m_banner = nullptr;
    KQTextField *m_bannerField = nullptr;
    JQConfShareView *m_shareView = nullptr;
    KQCheckButton *m_optimize = nullptr;
    KQButton *m_stopShare = nullptr;
    KQMenuView *m_liveMenu = nullptr;
    KQButton *m_liveTitle = nullptr;
    KQButton *m_liveStart = nullptr;
    KQButton *m_learnMore = nullptr;
    KQMenuView *m_leaveMenu = nullptr;
    KQButton *m_endMenuButton = nullptr;
    KQButton *m_leaveMenuButton = nullptr;
    KQButton *m_leaveMenuCancel = nullptr;
    KQMenuView *m_controlMenu = nullptr;
    KQButton *m_muteAll = nullptr;
    KQButton *m_unmuteAll = nullptr;
    KQButton *m_lockMeeting = nullptr;
    KQButton *m_closeButton = nullptr;
    KQButton *m_infoButton = nullptr;
    KQLabel *m_topicLabel = nullptr;
    KQLabel *m_recordingLabel = nullptr;
    KQLabel *m_invitePanel = nullptr;
    KQLabel *m_notice = nullptr;
    int m_noticeSerial = 0;
    QList<int> m_folded;
    QHash<int, KQButton *> m_foldEntries;
    QPointer<KQMeetingInfoWindow> m_infoWindow;
    QHash<unsigned int, JQConfVideoTileView *> m_tiles;
    QList<KQLabel *> m_plistRows;
    bool m_bannerShown = false;
};

}  // namespace VexoSDKUI
