// Check-in, the user options, the AI assistant's address, the password reset sheet, renaming the
// user and the name fields' input rule.

#include "main/TRVMainFlows.h"

#include "account/ChangeNameView.h"
#include "account/TRVMainResetPwdController.h"
#include "core/CloudRecord.h"
#include "core/TRVJsonMapper.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUserInfo.h"
#include "core/TRVUtil.h"
#include "dialogs/TRVSignWindowController.h"
#include "uikit/CTBaseButton.h"
#include "main/TRVMainPopovers.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "platform/sdk/VexoSDK.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "uikit/CTToast.h"
#include "uikit/KQWindow.h"
#include "uikit/TRVPresentAnimator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScreen>
#include <QJsonObject>
#include <QLineEdit>
#include <QRegularExpression>

namespace {
// Account steps all log under the meeting-control tag.
void logStep(const QString &line) { TRVLogs::logLevelInfo(line, TRVLogs::TagMeetingControl); }

// Null when the SDK has no setting service; getOption calls this again inside its reply rather
// than keeping the first result.
VexoSDKAudioSetting *audioSetting()
{
    VexoSDKSettingService *settings = VexoSDK::sharedSDK().getSettingService();
    return settings ? settings->getAudioSetting() : nullptr;
}
}  // namespace

// ---------------------------------------------------------------- check-in

void TRVMainViewController::SignIn(const TRVMessageMeeting &command)
{
    // Refusals are checked in order: an open check-in window, then the meeting status, then the
    // meeting id, then an expired time window.
    TRV_ASSERT_MAIN_THREAD();
    // Only one check-in window at a time; a second command while one is open is dropped.
    if (m_signVC) {
        logStep(QStringLiteral("当前存在签到页面"));
        return;
    }
    VexoSDKMeetingService *service = VexoSDK::sharedSDK().getMeetingService();
    // With no meeting service the status reads 0, which fails the test below.
    const unsigned int status = service ? service->getMeetingStatus() : 0;
    if (status != 3 && status != 10) {
        logStep(QStringLiteral("不在会中，暂时无法签到"));
        return;
    }
    const auto current = TRVSDKHelper::sharedHelper().meetingInfo();
    if (!current || command.MeetingId() != current->MeetingId()) {
        logStep(QStringLiteral("不是同一个会，暂时无法签到"));
        return;
    }
    // Example: 90500 ms becomes 90 s, and now is then compared in the same seconds.
    const qint64 end = command.EndSignInTime / 1000;  // whole seconds, cut toward zero
    const qint64 now = TRVUtil::getTimeInterval();
    // Only Mode 1 refuses an expired window; other modes go on and pass a zero or negative
    // remaining time to setSignTime.
    if (now >= end && command.Mode == 1) {
        logStep(QStringLiteral("当前签到时间已经过了"));
        return;
    }
    const std::shared_ptr<TRVSignWindowController> sign = TRVBaseWindowController::create<TRVSignWindowController>();
    // A raw pointer that the close handler clears; it is what stops a second window from opening.
    m_signVC = sign.get();
    sign->setSignModel(std::make_shared<TRVMessageMeeting>(command));
    sign->setSignTime(end - now);
    // The window's callbacks may run after this controller is gone; QPointer turns them into
    // no-ops then.
    QPointer<TRVMainViewController> self(this);
    sign->onPressClose([self](QEvent *) {
        if (self)
            self->m_signVC = nullptr;
    });
    sign->signBtn()->onClick([self, command](CTBaseButton *) {
        if (self)
            self->signAction(command);
    });
    // Centers the window on the primary screen's available area before showing it; with no window
    // or no screen it keeps its own position.
    if (QWidget *w = sign->window(); w && QApplication::primaryScreen()) {
        QRect r = w->frameGeometry();
        r.moveCenter(QApplication::primaryScreen()->availableGeometry().center());
        w->move(r.topLeft());
    }
    sign->showWindow();
}

TRVSignWindowController *TRVMainViewController::signVC() const { return m_signVC; }

void TRVMainViewController::signAction(const TRVMessageMeeting &command)
{
    TRV_ASSERT_MAIN_THREAD();
    // One check-in in flight: a second press meanwhile sends nothing.
    if (m_signSending)
        return;
    // Cleared only inside finish, on both success and transport failure.
    m_signSending = true;
    const QVariantMap body{{QStringLiteral("MeetingId"), command.MeetingId()}, {QStringLiteral("OrderNum"), command.OrderNum}};
    // Resets the flag, toasts the outcome and closes any open check-in window, whichever way the
    // request ends.
    auto finish = [this](bool done) {
        m_signSending = false;
        CTToast::toast(qtTrId(done ? "Check-in completed" : "Check-in failed"));
        if (m_signVC)
            m_signVC->close();
    };
    TRVMainFlows::post(
        this, QStringLiteral("signIn/signIn"), body,
        [finish](const QVariant &reply) {
            // Only a whole-number Code 0 is a completed check-in.
            const std::optional<qint64> code = TRVMainFlows::replyCode(reply);
            finish(code && *code == 0);
        },
        [finish](const TRVHttpError &) { finish(false); });
}

// ---------------------------------------------------------------- options and the assistant

void TRVMainViewController::getOption()
{
    TRV_ASSERT_MAIN_THREAD();
    // The mute-on-join state is logged before the request; enableAutoJoinVoip(true) is applied
    // each time an audio setting exists.
    VexoSDKAudioSetting *audio = audioSetting();
    TRVLogs::logLevelInfo(QStringLiteral("isMuteMicWhenJoinMeetingOn:%1----").arg(audio && audio->isMuteMicWhenJoinMeetingOn() ? 1 : 0),
                          TRVLogs::TagSDK);
    if (audio)
        audio->enableAutoJoinVoip(true);
    TRVMainFlows::post(this, QStringLiteral("user/getOption"), {{QStringLiteral("Token"), TRVMainFlows::token()}},
                       [](const QVariant &reply) {
                           const std::optional<qint64> code = TRVMainFlows::replyCode(reply);
                           // A reply without Code 0 leaves every option as it was.
                           if (!code || *code != 0)
                               return;
                           const QVariantMap data = TRVMainFlows::replyData(reply);
                           auto &login = TRVLoginManager::sharedManager();
                           const QVariant cloud = data.value(QStringLiteral("CloudRecord"));
                           // A missing or non-map CloudRecord, or one that fails to map, clears
                           // the stored model instead of keeping the old one.
                           if (cloud.type() == QVariant::Map) {
                               const auto model = TRVJsonMapper::modelWithJSON<CloudRecord>(QJsonObject::fromVariantMap(cloud.toMap()));
                               login.setCloudRecordModel(model ? std::make_shared<CloudRecord>(*model) : nullptr);
                           } else {
                               login.setCloudRecordModel(nullptr);
                           }
                           login.setOpenVideoWatermark(data.value(QStringLiteral("OpenVideoWatermark")).toBool());
                           // OpenSubtitle is set only when a user is signed in.
                           if (const auto user = login.userInfo())
                               user->OpenSubtitle = data.value(QStringLiteral("OpenSubtitle")).toBool();
                           login.setAuthorizeAMiner(data.value(QStringLiteral("AuthorizeAMiner")).toBool());
                           // The user's own choice: a join that has the setting switched puts it back after.
                           if (audioSetting())
                               TRVSDKHelper::sharedHelper().setOwnMuteMicJoin(data.value(QStringLiteral("MuteAudio")).toBool());
                       });
}

void TRVMainViewController::getAiAssistantURL()
{
    TRV_ASSERT_MAIN_THREAD();
    TRVMainFlows::post(this, QStringLiteral("user/getAiAssistantUrl"), {{QStringLiteral("Token"), TRVMainFlows::token()}},
                       [](const QVariant &reply) {
                           const std::optional<qint64> code = TRVMainFlows::replyCode(reply);
                           // A failed reply keeps any earlier assistant address.
                           if (!code || *code != 0)
                               return;
                           TRVSDKHelper::sharedHelper().setAIAssistantURL(
                               TRVMainFlows::replyData(reply).value(QStringLiteral("Url")).toString());
                       });
}

// ---------------------------------------------------------------- account actions

bool TRVMainViewController::isAltering() const { return m_popovers->isAltering(); }

void TRVMainViewController::onRestPwdClick()
{
    TRV_ASSERT_MAIN_THREAD();
    // isAltering stays true until the sheet's back block runs; the back block resets it only while
    // this controller still exists.
    m_popovers->setIsAltering(true);
    auto *sheet = new TRVMainResetPwdController;
    const auto user = TRVLoginManager::sharedManager().userInfo();
    sheet->accountLabel()->setText(user ? user->IMId : QString());
    QPointer<TRVMainViewController> self(this);
    sheet->setBackBlock([self] {
        if (self)
            self->m_popovers->setIsAltering(false);
    });
    // m_resetPwd is set before presentation.
    m_resetPwd = sheet;
    TRVPresentation::presentViewController(this, sheet, TRVPresentAnimator::create());
}

void TRVMainViewController::onChangeNameClick()
{
    TRV_ASSERT_MAIN_THREAD();
    changeNameWin()->runNormal();
}

void TRVMainViewController::changeNamePost()
{
    TRV_ASSERT_MAIN_THREAD();
    // An empty name sends no request.
    if (m_changeNameStr.isEmpty())
        return;
    // A copy, so the name saved on success is the one that was sent, even if m_changeNameStr
    // changes meanwhile.
    const QString name = m_changeNameStr;
    TRVMainFlows::post(this, QStringLiteral("user/changeName"),
                       {{QStringLiteral("Name"), name}, {QStringLiteral("Token"), TRVMainFlows::token()}},
                       [this, name](const QVariant &reply) {
                           const std::optional<qint64> code = TRVMainFlows::replyCode(reply);
                           if (!code)
                               return;  // not the service's answer: as a transport failure
                           // A service refusal is shown in the rename dialog through the error
                           // notification, and the dialog stays open.
                           if (*code != 0) {
                               NotificationCenter::defaultCenter().post(
                                   QString::fromLatin1(kErrorLblNotification), nullptr,
                                   {{QStringLiteral("errorStr"), TRVMainFlows::replyMessage(reply)},
                                    {QStringLiteral("dialog"), QString::fromLatin1(ChangeNameView::kDialogName)}});
                               return;
                           }
                           // The stored user name is updated only after Code 0.
                           if (const auto user = TRVLoginManager::sharedManager().userInfo())
                               user->UserName = name;
                           showUserName();  // the top bar shows the name now
                           CTToast::toast(qtTrId("save success"));
                           // The rename window is stopped, released later and forgotten, so the
                           // next rename builds a fresh one.
                           if (m_changeNameWin) {
                               m_changeNameWin->stopNormal();
                               m_changeNameWin->deleteLater();
                               m_changeNameWin = nullptr;
                           }
                           // The meeting tab is asked to redraw its name only when it exists and
                           // the page module is ready.
                           if (m_meetVc && TRVPageModule::shared().isReady())
                               TRVPageModule::shared().factory()->callTabPage(m_meetVc, QStringLiteral("updateName"));
                       });
}

// ---------------------------------------------------------------- the name rule

int TRVMainViewController::textLength(const QString &text) { return text.size(); }

// Cuts text to maxLeng UTF-16 units without splitting a surrogate pair. Example: "ab" plus one
// emoji is 4 units; with maxLeng 3, units 2 and 3 are the pair, so n drops to 2 and "ab" is
// returned.
QString TRVMainViewController::handSting(const QString &text, int maxLeng)
{
    if (maxLeng <= 0)
        return QString();
    if (text.size() <= maxLeng)
        return text;
    int n = maxLeng;
    // The text is longer than maxLeng here, so text.at(n) is in range.
    if (text.at(n - 1).isHighSurrogate() && text.at(n).isLowSurrogate())
        --n;  // never half a character
    return text.left(n);
}

QString TRVMainViewController::nameRule(const QString &text, int tag, bool limited)
{
    static const QRegularExpression removal(
        QStringLiteral("[^\\x{0020}-\\x{007E}\\x{00A0}-\\x{00BE}\\x{2E80}-\\x{A4CF}\\x{F900}-\\x{FAFF}\\x{FE30}-\\x{FE4F}"
                       "\\x{FF00}-\\x{FFEF}\\x{0080}-\\x{009F}\\x{2000}-\\x{201F}\\r\\n]"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // Trimmed first, then every character outside the listed code-point ranges, CR and LF, is
    // removed.
    QString out = text.trimmed();
    out.remove(removal);
    auto keep = [&out](auto accept) {
        QString kept;
        for (QChar c : out)
            if (accept(c.unicode()))
                kept.append(c);
        out = kept;
    };
    auto asciiAlnum = [](ushort u) { return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z'); };
    // Tag 100 keeps ASCII letters and digits only; tag 101 also keeps U+4E00 to U+9FA5; other tags
    // apply no extra filter.
    if (tag == 100)
        keep(asciiAlnum);
    else if (tag == 101)
        keep([asciiAlnum](ushort u) { return asciiAlnum(u) || (u >= 0x4E00 && u <= 0x9FA5); });
    if (limited) {
        // Example: tag 101 with 8 characters is cut to 6. At exactly the limit, handSting returns
        // the text unchanged.
        const int limit = tag == 100 ? 10 : tag == 101 ? 6 : 20;
        if (out.size() >= limit)
            out = handSting(out, limit);
    }
    return out;
}

void TRVMainViewController::controlTextDidChange(QLineEdit *field, QLineEdit *nameTf, QAbstractButton *confirm)
{
    if (!field)
        return;
    // The field's "tag" property picks the rule; a field without one reads 0 and gets the default
    // limit of 20.
    const int tag = field->property("tag").toInt();
    // Only the name field is length-limited; any other field is filtered but never cut.
    const QString result = nameRule(field->text(), tag, field == nameTf);
    // The text is written back only when the rule changed it, so input that already follows the
    // rule is left alone.
    if (result != field->text())
        field->setText(result);  // the edited field, whichever it is
    // The confirm button follows the edited field's text after the rule: enabled only when it is
    // not empty.
    if (confirm)
        confirm->setEnabled(!field->text().isEmpty());
}
