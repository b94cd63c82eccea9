// The engine's side of the SDK's own windows: showing components, and the clicks in the meeting
// window that act on the meeting and tell the UI delegate.

#include "platform/sdk/VexoSDKEngine.h"

#include "platform/sdk/VexoSDKMeetingWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {
/// Where a window whose frame has `size` opens (its frame's top-left): centred over `over` (a shown window) or else on the screen's
/// available area, and moved inside that area. Without this the window manager's guess put the
/// settings window at the screen's bottom-left corner, partly off the screen.
QPoint centredInside(const QSize &size, const QWidget *over)
{
    const QScreen *screen = over && over->screen() ? over->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return QPoint(0, 0);
    const QRect area = screen->availableGeometry();
    QRect r(QPoint(0, 0), size);
    r.moveCenter(over ? over->frameGeometry().center() : area.center());
    r.moveLeft(std::max(area.left(), std::min(r.left(), area.right() + 1 - r.width())));
    r.moveTop(std::max(area.top(), std::min(r.top(), area.bottom() + 1 - r.height())));
    return r.topLeft();
}
}  // namespace

using UIDelegate = VexoSDKMeetingUIControllerDelegate;

VexoSDKError VexoSDKEngine::showMeetingComponent(int component, QWidget **window, bool show)
{
    if (auto rc = require("showMeetingComponent"))
        return rc;
    if (window)
        *window = nullptr;
    switch (component) {
    case VexoSDKMeetingComponent_Setting:
        if (show) {
            if (!m_settingWindow)
                m_settingWindow = new VexoSDKUI::KQSettingWindow(*this);
            m_settingWindow->refresh();
            if (!m_settingWindow->isVisible()) {
                // Over the meeting window while one shows, else over the client's active window.
                const QWidget *over = m_window && m_window->isVisible() ? m_window.data() : QApplication::activeWindow();
                if (over == m_settingWindow.data())
                    over = nullptr;
                m_settingWindow->move(centredInside(m_settingWindow->frameGeometry().size(), over));
            }
            m_settingWindow->makeKeyAndOrderFront();
            if (window)
                *window = m_settingWindow.data();
        } else if (m_settingWindow) {
            m_settingWindow->close();
        }
        return VexoSDKError_Success;
    case VexoSDKMeetingComponent_Participants:
    case VexoSDKMeetingComponent_MeetingInfo:
        if (!m_window)
            return VexoSDKError_WrongUsage;
        if (component == VexoSDKMeetingComponent_Participants)
            m_window->showParticipantsPanel(show);
        else
            m_window->showMeetingInfo(show);
        if (window)
            *window = m_window.data();
        return VexoSDKError_Success;
    default:
        return VexoSDKError_Unsupported;
    }
}

void VexoSDKEngine::configChanged() { emit stateChanged(); }

VexoSDKUI::JQConfMainWindow *VexoSDKEngine::meetingWindow() const { return m_window.data(); }

void VexoSDKEngine::ensureWindow()
{
    if (!m_window)
        m_window = new VexoSDKUI::JQConfMainWindow(*this);
    m_window->refresh();
    m_window->makeKeyAndOrderFront();
}

void VexoSDKEngine::closeWindow()
{
    if (m_window) {
        m_window->teardown();
        m_window->deleteLater();
        m_window.clear();
    }
}

// ---- clicks in the meeting window ----
void VexoSDKEngine::uiAudioButtonClicked()
{
    auto me = self();
    if (!me)
        return;
    const bool unmute = me->isAudioMuted();
    const unsigned int id = me->m_id;
    if (actionMeeting(unmute ? VexoSDKActionCmd_UnMuteAudio : VexoSDKActionCmd_MuteAudio, id, false))
        return;
    notify(&UIDelegate::onAudioButtonClicked, id, unmute ? VexoSDKAudioActionInfo_UnMute : VexoSDKAudioActionInfo_Mute);
}

void VexoSDKEngine::uiAudioMenuClicked() { notify(&UIDelegate::onAudioSettingMenuButtonClicked); }

void VexoSDKEngine::uiVideoButtonClicked()
{
    if (auto me = self())
        actionMeeting(me->m_videoOn ? VexoSDKActionCmd_VideoOff : VexoSDKActionCmd_VideoOn, me->m_id, false);
}

void VexoSDKEngine::uiShareButtonClicked()
{
    notify(&UIDelegate::onToolbarShareButtonClick);
    if (m_sharingUser && m_sharingUser == m_selfID)
        stopSelfShare();
    else
        startSelfShare(0);
}

void VexoSDKEngine::uiInviteButtonClicked()
{
    notify(&UIDelegate::onToolbarInviteButtonClick);
    if (!m_config.disableToolbarInviteOriginAction && m_window)
        m_window->showInvitePanel();
}

VexoSDKError VexoSDKEngine::uiRecordButtonClicked()
{
    return m_recording ? stopRecording() : startRecording();
}

void VexoSDKEngine::uiLeaveChosen(int cmd)
{
    notify(&UIDelegate::onClickLeaveMeeting, cmd);
    leaveMeeting(cmd);
}

void VexoSDKEngine::uiLiveStreamMenuChosen()
{
    // The SDK's own custom-streaming set-up page does not exist in this build; the client takes
    // this entry over (its hook), and setDisableCustomLiveStreamAction: silences it otherwise.
    log(QStringLiteral("custom live streaming menu chosen"));
}

void VexoSDKEngine::uiLiveStreamSettingsChosen()
{
    // The SDK's own set-up page of the custom streaming service does not exist in this build; the
    // client takes the entry over (its hook) and opens its own live settings.
    log(QStringLiteral("custom live streaming settings chosen"));
}
