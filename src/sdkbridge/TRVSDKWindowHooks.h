#pragma once
// The client's adaptations of the meeting SDK's windows, on the SDK's hook points
// (VexoSDKUI::setHooks): live-stream titles renamed, the video-clip check and the unstable-
// connection banner hidden, the window titled with the application's name, the participant id
// hidden in the meeting-information window, end and leave presses turned into the client's own
// end-meeting dialog, the custom live button turned into the client's live-stream flow, sharing
// refused when the host disabled it, the cloud-drive binding prompt when a recording starts, and the SDK
// views that the main window works with captured into the bridge.
//
// Recognition is by the SDK's class names (VexoSDKUI::sdkClassName), never by Qt class names,
// so the client's own KQButton and KQLabel never match, and by texts compared with the
// client's string table (which carries the SDK's texts in each language).
//
// The client's end-meeting dialog and live-stream flow are reached only through the broadcast
// helpers (TRVProxy "stopMeeting", SingleInstance "onCustomLiveButtonClicked"). With no
// receiver of "stopMeeting" the press is logged and goes on to the SDK.
// Main thread only, like the SDK's views.

#include <QString>

class QObject;
class QWidget;

namespace VexoSDKUI {
class Button;
class TextField;
class Window;
}  // namespace VexoSDKUI

class TRVSDKWindowHooks
{
public:
    static const char *const kShowBindingRecord;  // "showBindingRecord"

    /// Installs every hook below on the SDK's hook points (start-up; once is enough).
    static void install();

    /// The title a button gets instead of `title`; may empty the button's frame.
    static QString buttonSetTitle(VexoSDKUI::Button *button, const QString &title);
    /// False to swallow the action, true to let the SDK handle it.
    static bool buttonSendAction(VexoSDKUI::Button *button, const QString &action, QObject *target);
    /// Before `child` is added to `parent`: captures views into the bridge, hides the check.
    static void addSubview(QWidget *parent, QWidget *child);
    static void textFieldSetStringValue(VexoSDKUI::TextField *field, const QString &text);
    static QString windowSetTitle(VexoSDKUI::Window *window, const QString &title);
    static void windowWillShow(VexoSDKUI::Window *window);
    /// Depth first: hides a "Participant ID" label and the view after it in its parent.
    static void traverseAllSubviews(QWidget *view);

private:
    /// Sends "stopMeeting" to its receivers; false (logged) when there is none.
    static bool stopMeeting();
};
