#pragma once
// The account and settings menus of the main window's top bar: one popover at a time, the
// guards against repeated choices (1 s in the account menu, 2 s across both menus after a
// settings choice), a click outside closing them, and the seven settings handlers; the feedback
// page's alert; the live-stream relay. Part of the main view controller, split out by job.
//
// Safe forms: an unknown account choice does nothing (only 0 signs out); clearing custom virtual
// backgrounds touches its three folders only and follows no symbolic link; the feedback page has
// a cookie jar of its own, so clearing it never signs the other pages out; the FAQ address opens
// through the desktop (no command); the test live stream's address, key and page are settings
// (empty: nothing starts).

#include <QObject>
#include <QPointer>
#include <QPoint>

#include <functional>

class QDialog;
class QPushButton;
class QWidget;
#include "main/TRVMenuControllers.h"
#include "uikit/TRVBaseAlertController.h"
class TRVMainViewController;

class TRVMainPopovers : public QObject
{
    Q_OBJECT
public:
    explicit TRVMainPopovers(TRVMainViewController *owner);
    ~TRVMainPopovers() override;

    QWidget *myPopover() const { return m_popover; }
    TRVAccountInfoController *accountVc() const { return m_accountVc; }
    TRVSettingTabViewController *settingVc() const { return m_settingVc; }
    bool isAltering() const { return m_isAltering; }
    void setIsAltering(bool v) { m_isAltering = v; }
    /// The feedback page's alert while it is presented over the main view.
    TRVBaseAlertController *alertVc() const { return m_alertVc; }

    void onIconClick(QWidget *sender);
    void onSettingClick(QWidget *sender);
    void closePopover();
    /// A mouse press anywhere in the application (global position).
    void keyDown(const QPoint &globalPos);

    void onMeetingSetting(QPushButton *button = nullptr);
    void onUpdate(QWidget *button = nullptr);
    void onAboutUs(QPushButton *button = nullptr);
    void onFAQAction(QPushButton *button = nullptr);
    void onOption(QPushButton *button = nullptr);
    void onPremeeting(QPushButton *button = nullptr);
    void onDetection(QPushButton *button = nullptr);

    /// Removes the SDK's custom virtual backgrounds under `appSupport` (default: the data home).
    static void clearVirtualBackground(const QString &appSupport = QString());
    void cleanCacheAndCookie();
    void closeFeedBack_Notification();

    void onLiveBlock(std::function<void(int)> block) { m_liveBlock = std::move(block); }
    void onLiveStreamStatusChange(int status);
    void stopLive();
    void startLive();
    void fechAudioInfo();

    static constexpr qint64 kAccountGuardMs = 1000;
    static constexpr qint64 kSettingsGuardMs = 2000;
    static const QPoint kAccountPoint;   // (46, 48) in the window: only without a button
    static const QPoint kSettingsPoint;  // (58, 70)
    /// A menu opens this far under its button, right edges aligned, kept inside the window.
    static constexpr int kPopoverGap = 4;
    QPoint popoverPosition(const QSize &size, QWidget *sender, const QPoint &at) const;

private:
    QWidget *makePopover(QWidget *content, QWidget *sender, const QPoint &at);
    void hideSettingView();

    TRVMainViewController *m_owner;
    QPointer<QWidget> m_popover;
    QPointer<TRVAccountInfoController> m_accountVc;
    QPointer<TRVSettingTabViewController> m_settingVc;
    QPointer<TRVBaseAlertController> m_alertVc;
    QPointer<QWidget> m_feedbackPage;
    std::function<void(int)> m_liveBlock;
    bool m_isAltering = false;
};
