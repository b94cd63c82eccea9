/*
 * Adapts the meeting SDK's windows through hook functions that install() hands to the SDK in one
 * setHooks call. The title hooks return replacement text. buttonSendAction decides whether the SDK
 * still handles a press. addSubview stores SDK views in TRVSDKHelper or hides one, and
 * windowWillShow walks the meeting-information window to hide the participant id. Views are
 * recognised by their SDK class names and by texts compared with localised strings, so
 * buttonSetTitle and buttonSendAction work as a pair: the live titles and the single-space title
 * that the first returns are what the second matches later.
 */
#include "sdkbridge/TRVSDKWindowHooks.h"

#include "sdkbridge/TRVSDKHelper.h"

#include "core/ToastSink.h"
#include "core/TRVLoginManager.h"
#include "core/TRVProxy.h"
#include "core/TRVUserInfo.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "platform/sdk/VexoSDK.h"
#include "platform/sdk/VexoSDKViews.h"

#include <QWidget>

// The notification name posted when a recording by an unbound personal owner has actually started;
// receivers listen for this exact string.
const char *const TRVSDKWindowHooks::kShowBindingRecord = "showBindingRecord";

namespace {

using namespace VexoSDKUI;

// Used both to produce replacement titles and to compare the SDK's incoming texts in the current
// language.
QString loc(const char *key) { return TRVLocalized(QString::fromUtf8(key)); }

// Returns empty for any widget that is not a Button, so title comparisons on other views fail
// instead of reading a wrong type.
QString titleOf(QWidget *w)
{
    if (auto *b = qobject_cast<Button *>(w))
        return b->title();
    return QString();
}

// Read from the SDK's settings on every press, so a change to the setting applies to the next
// leave or close.
bool confirmLeaving()
{
    return VexoSDK::sharedSDK().getSettingService()->getGeneralSetting()->isEnableConfirmLeavingMeeting();
}

void logHook(const QString &line) { TRVLogs::logLevelInfo(line, TRVLogs::TagMeetingControl); }

}  // namespace

void TRVSDKWindowHooks::install()
{
    Hooks h;
    h.buttonSetTitle = &TRVSDKWindowHooks::buttonSetTitle;
    h.buttonSendAction = &TRVSDKWindowHooks::buttonSendAction;
    h.addSubview = &TRVSDKWindowHooks::addSubview;
    h.textFieldSetStringValue = &TRVSDKWindowHooks::textFieldSetStringValue;
    h.windowSetTitle = &TRVSDKWindowHooks::windowSetTitle;
    h.windowWillShow = &TRVSDKWindowHooks::windowWillShow;
    setHooks(h);
}

QString TRVSDKWindowHooks::buttonSetTitle(Button *button, const QString &title)
{
    // Matches are exact, including the trailing spaces in the menu texts, so a title that differs
    // only by whitespace passes through unchanged.
    static const QStringList liveMenu{QStringLiteral("定制直播流服务 "), QStringLiteral("自訂即時串流服務 "),
                                      QStringLiteral("Custom Live Streaming Service ")};
    static const QStringList liveEntry{QStringLiteral("直播 定制直播流服务"), QStringLiteral("直播 自訂即時串流服務"),
                                       QStringLiteral("Live on Custom Live Streaming Service"),
                                       QStringLiteral("直播 Custom Live Streaming Service")};
    if (liveMenu.contains(title))
        return loc("LN_Manage_Live");
    if (liveEntry.contains(title))
        return loc("LN_Open_Live");
    // The screen-share optimisation check keeps its title but loses its frame; addSubview
    // separately hides the KQCheckButton that carries this title.
    if (title == loc("LN_Optimize_Screen_Share_123974")) {
        emptyFrame(button);
        return title;
    }
    // A single space is the marker that buttonSendAction later uses to swallow this button's
    // press.
    if (title == loc("LN_Msg_Learn_More_33477"))
        return QStringLiteral(" ");
    return title;
}

// Returns true only when a receiver exists. Callers negate the result, so the press is swallowed
// exactly when the client's dialog opens, and otherwise the SDK ends or leaves by itself.
bool TRVSDKWindowHooks::stopMeeting()
{
    TRVProxy &proxy = TRVProxy::sharedInstance();
    if (!proxy.respondsToSelector(TRVProxyMessage::stopMeeting)) {
        TRVLogs::logLevelError(QStringLiteral("stopMeeting: no end-meeting dialog to open; the press goes on to the SDK"),
                               TRVLogs::TagMeetingControl);
        return false;
    }
    proxy.send(TRVProxyMessage::stopMeeting);
    return true;
}

bool TRVSDKWindowHooks::buttonSendAction(Button *button, const QString &action, QObject *target)
{
    TRV_ASSERT_MAIN_THREAD();
    // A null button gives an empty title, so only the checks that depend on the action alone
    // (close box, share) can still match.
    const QString title = button ? button->title() : QString();
    // 1. The custom live entry starts the client's own live-stream flow.
    if (action == QLatin1String("onLiveStreamMenuAction:") && title == loc("LN_Open_Live")) {
        // Hands the press to the client's live-stream flow; returning false keeps the SDK from
        // acting on it.
        SingleInstance::sharedInstance().runBlockMethod(TRVProxyMessage::onCustomLiveButtonClicked, [](QObject *o) {
            TRVProxy::invoke(o, TRVProxyMessage::onCustomLiveButtonClicked, {});
        });
        return false;
    }
    // 1b. The live menu's title entry opens the client's own live settings (the SDK's set-up page
    // of its streaming service is not the client's).
    if (action == QLatin1String("onLiveStreamSettingsClicked:") && title == loc("LN_Manage_Live")) {
        SingleInstance::sharedInstance().runBlockMethod(TRVProxyMessage::onManageLiveButtonClicked, [](QObject *o) {
            TRVProxy::invoke(o, TRVProxyMessage::onManageLiveButtonClicked, {});
        });
        return false;
    }
    // 2. End and leave entries open the client's end-meeting dialog.
    if (action == QLatin1String("onLeaveButtonClicked:") || action == QLatin1String("onMenuAction:")) {
        // End always goes to the client's dialog. Leave does so only when confirmation is enabled;
        // otherwise the check falls through and the SDK leaves. The literal Chinese text is
        // compared in addition to the table entries.
        if (title == loc("End Meeting") || title == loc("End") || title == QStringLiteral("结束")) {
            logHook(QStringLiteral("end pressed: %1").arg(action));
            return !stopMeeting();
        }
        if ((title == loc("Leave Meeting") || title == loc("Leave") || title == QStringLiteral("离开")) && confirmLeaving())
            return !stopMeeting();
    }
    // 3. The meeting window's close box, when leaving is to be confirmed.
    if (action == QLatin1String("onCloseButtonClick:") && isKindOfSDKClass(target, "JQConfMainWindow") && confirmLeaving())
        return !stopMeeting();
    // 4. The emptied learn-more button does nothing.
    if (title == QLatin1String(" "))
        return false;
    // 6. Sharing the host disabled.
    if (action == QLatin1String("onShareButtonClicked:")) {
        const auto meeting = TRVSDKHelper::sharedHelper().meetingInfo();
        // Without a meeting record the share press goes on to the SDK.
        if (meeting && meeting->NoSharing) {
            ToastSink::show(loc("The host disables screen sharing"));
            return false;
        }
    }
    // 7. Recording by an unbound personal owner: the action goes on to the SDK, and the binding
    // prompt ("Local recording has started, ...") follows when the click has started a recording.
    // The one button starts and stops: what it did is read from the SDK's recording state after
    // its action (on the next turn), so a stop, or a start the SDK refused, offers nothing.
    if (action == QLatin1String("onRecordButtonClicked:")) {
        const auto user = TRVLoginManager::sharedManager().userInfo();
        const auto meeting = TRVSDKHelper::sharedHelper().meetingInfo();
        // A lambda rather than a stored value, so that the state can be read once before the SDK
        // acts and again afterwards.
        const auto recording = [] { return VexoSDK::sharedSDK().getMeetingService()->getRecordController()->isRecording(); };
        // Example: an unbound personal owner presses while not recording, so a check is scheduled,
        // and if the SDK has started recording by then the prompt is posted. A press while already
        // recording is a stop, and nothing is scheduled.
        if (button && user && meeting && !user->BindingMerrow && user->IsPersonal && user->UserId == meeting->OwnerId
            && !recording()) {
            // Runs on a later turn of the event loop, after the SDK has handled the press that
            // this function lets through.
            Scheduler::instance().async(button, [recording] {
                if (recording())
                    NotificationCenter::defaultCenter().post(QString::fromLatin1(kShowBindingRecord));
            });
        }
    }
    // Anything not matched above is left to the SDK.
    return true;
}

void TRVSDKWindowHooks::addSubview(QWidget *parent, QWidget *child)
{
    const QString p = sdkClassName(parent);
    const QString c = sdkClassName(child);
    // A child without an SDK class name is not one of the SDK's views and is ignored.
    if (c.isEmpty())
        return;
    TRVSDKHelper &helper = TRVSDKHelper::sharedHelper();
    // The branches are exclusive, so the first match wins. The toolbar's parent is stored as the
    // main view.
    if (c == QLatin1String("JQConfToolbarView")) {
        helper.setConfMainView(parent);
        helper.setConfToolbarView(child);
    } else if (c == QLatin1String("JQConfButtonContainer")) {
        helper.setConfButtonContainer(child);
    } else if (p == QLatin1String("KQToolbarButton") && titleOf(parent) == loc("Participants")
               && c == QLatin1String("KQToolbarMenuButton")) {
        helper.setConfToolbarMenuBtn(child);
    } else if (p == QLatin1String("KQPlistbottomView") && c == QLatin1String("KQButton")
               && titleOf(child) == loc("MeetingControl")) {
        helper.setPlistBottomBtn(child);
    } else if (c == QLatin1String("KQCheckButton") && titleOf(child) == loc("LN_Optimize_Screen_Share_123974")) {
        child->hide();
    }
}

void TRVSDKWindowHooks::textFieldSetStringValue(TextField *field, const QString &text)
{
    // Hides the whole banner, which is the field's parent, rather than only its text.
    if (field && text == loc("Your internet connection is unstable") && field->parentWidget())
        field->parentWidget()->hide();
}

QString TRVSDKWindowHooks::windowSetTitle(Window *window, const QString &title)
{
    // Only the main meeting window gets the application's name; every other window keeps the SDK's
    // title.
    if (sdkClassName(window) == QLatin1String("JQConfMainWindow"))
        return loc("AppName");
    return title;
}

void TRVSDKWindowHooks::windowWillShow(Window *window)
{
    if (sdkClassName(window) == QLatin1String("KQMeetingInfoWindow"))
        traverseAllSubviews(window);
}

void TRVSDKWindowHooks::traverseAllSubviews(QWidget *view)
{
    if (!view)
        return;
    // Collects direct children only; the recursion below handles depth, so each view is visited
    // once.
    const QList<QWidget *> kids = view->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    const QString participantId = loc("Participant ID");
    for (int i = 0; i < kids.size(); ++i) {
        QWidget *kid = kids.at(i);
        // The cast is reached only after the SDK class check has matched, because && stops at the
        // first false.
        if (sdkClassName(kid) == QLatin1String("KQLabel") && static_cast<TextField *>(kid)->stringValue() == participantId) {
            kid->hide();
            // The value beside the label is taken to be the next sibling in child order; the
            // bounds check covers a label that is the last child.
            if (i + 1 < kids.size())
                kids.at(i + 1)->hide();
        }
        // Recurses into every child that has children, hidden ones included.
        if (!kid->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).isEmpty())
            traverseAllSubviews(kid);
    }
}
