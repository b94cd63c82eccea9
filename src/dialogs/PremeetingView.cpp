/*
 * Builds the pre-meeting settings panel and keeps each switch in step with the settings service.
 * Index 0 of m_pending belongs to the auto-record switch and index 1 to the watermark switch, in
 * readSwitches as in toggle and send. A click goes toggle → send, which records the value under
 * way and calls requestAutoCloudRecordWithParams; the reply updates the login manager, then, if
 * the view still exists, either resends a newer click or restores the switch. readSwitches runs at
 * construction and on every show but leaves a switch with a request under way alone.
 */
#include "dialogs/PremeetingView.h"

#include "core/CloudRecord.h"
#include "core/Configuration.h"
#include "core/TRVConfigInfoModel.h"
#include "core/TRVLoginManager.h"
#include "core/TRVMeetingService.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "core/ToastSink.h"
#include "uikit/DialogHelpers.h"
#include "uikit/KQButton.h"
#include "uikit/KQLabel.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVDialog.h"
#include "uikit/TRVDialogKeys.h"
#include "uikit/TRVLinkLabel.h"
#include "uikit/TRVViewHelpers.h"

#include <QPointer>

namespace {
// The 'Privacy' part of this text, quoted exactly as here, is what setLinkedText turns into the
// link below; both strings must change together.
const char kPolicyKey[] =
    "Both transcription and intelligent recording require access to your conference audio and video information, "
    "and we will protect your personal information in accordance with 'Privacy'.";
const QColor kPremeetingGray(0xAA, 0xAA, 0xAA);

KQLabel *premeetingLabel(QWidget *parent, const char *name, const char *key, quint32 color, int fontPx, QFont::Weight weight)
{
    return configure(new KQLabel(parent), [&](KQLabel *l) {
        l->setObjectName(QString::fromLatin1(name));
        l->setText(localizedString(QString::fromLatin1(key)));
        TRVDialog::styleLabel(l, TRVColor::colorWithHex(color), fontPx, weight);
    });
}

KQLabel *newDescription(QWidget *parent, const char *name, const char *key)
{
    KQLabel *l = premeetingLabel(parent, name, key, 0x999999, 12, QFont::Normal);
    l->setWordWrap(true);
    // Top-aligned so a description that wraps to several lines grows downward from its row.
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

KQButton *newSwitch(QWidget *parent, const char *name)
{
    return configure(new KQButton(parent), [&](KQButton *b) {
        b->setObjectName(QString::fromLatin1(name));
        // A switch's on/off state is its selected flag: toggle flips it, and readSwitches and
        // failed replies set it.
        TRVDialog::imageButton(b, QStringLiteral("premeeting_off"), QStringLiteral("premeeting_on"));
    });
}
}  // namespace

PremeetingView::PremeetingView()
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("PremeetingView"));
    TRVView::setBackgroundColor(this, Qt::white);
    const TRVLoginManager &login = TRVLoginManager::sharedManager();
    const auto cloud = login.cloudRecordModel();
    // Decided once: a missing cloud-record model counts as no EnableCMR, and later changes do not
    // add or remove rows.
    const bool recording = cloud && cloud->EnableCMR;

    m_titleLbl = premeetingLabel(this, "titleLbl", "Premeeting Setting", 0x202020, 14, QFont::Medium);
    m_watermarkLbl = premeetingLabel(this, "watermarkLbl", "LN_Add watermark", 0x202020, 14, QFont::Normal);
    m_watermarkDescriptionLbl = newDescription(
        this, "watermarkDescriptionLbl", "LN_Embed watermarks in videos and shared frames after entering the meeting");
    m_watermarkBtn = newSwitch(this, "watermarkBtn");
    m_policyLbl = configure(new TRVLinkLabel(QStringLiteral("premeeting"), this), [&](TRVLinkLabel *l) {
        l->setObjectName(QStringLiteral("policyLbl"));
        l->setWordWrap(true);
        TRVDialog::styleLabel(l, kPremeetingGray, 13, QFont::Normal);
        l->setColors(kPremeetingGray, kPremeetingGray);
        const TRVConfigInfoModel *config = login.configInfoModel();
        // Without a config model the base is empty, so the link starts with /app/privacy?.
        const QString base = config ? config->app : QString();
        l->setLinkedText(QString::fromLatin1(kPolicyKey),
                         {{QStringLiteral("'Privacy'"), base + QStringLiteral("/app/privacy?") + System::language()}});
    });
    m_closeBtn = configure(new KQButton(this), [](KQButton *b) {
        b->setObjectName(QStringLiteral("closeBtn"));
        b->setTitle(localizedString(QStringLiteral("Close")));
        TRVDialog::fillButton(b, 8, 16, QFont::Normal);
    });
    // Otherwise the three auto-record pointers stay null, which switchFor, readSwitches,
    // setupConstraints and hasRecordingRows rely on.
    if (recording) {
        m_autoRecordLbl = premeetingLabel(this, "autoRecordLbl", "Automatically turn on cloud recording", 0x202020, 14,
                                   QFont::Normal);
        m_recordDescriptionLbl = newDescription(this, "recordDescriptionLbl",
                                                "After entering the meeting, cloud recording is enabled by default");
        m_autoRecordBtn = newSwitch(this, "autoRecordBtn");
        m_autoRecordBtn->setTarget(this, [this](KQButton *) { toggle(Option::AutoCloudRecord); });
    }
    m_watermarkBtn->setTarget(this, [this](KQButton *) { toggle(Option::OpenVideoWatermark); });
    m_closeBtn->setTarget(this, [this](KQButton *) { closeWindow(); });
    // Esc closes it as the Close button does; the switches keep Return for themselves.
    TRVDialogKeys::install(this, nullptr, [this] { closeWindow(); });
    readSwitches();
    setupConstraints();
}

PremeetingView::~PremeetingView() = default;

void PremeetingView::setupConstraints()
{
    // The language decides the height (the width and height constraints win over the first frame).
    const int height = System::language() == QLatin1String("en-US") ? kEnglishHeight : kOtherHeight;
    setFixedSize(kWidth, height);

    m_titleLbl->adjustSize();
    m_titleLbl->move((kWidth - m_titleLbl->width()) / 2, 15);

    const auto placeRow = [](KQLabel *label, KQLabel *description, KQButton *button, int top) {
        label->adjustSize();
        label->move(40, top);
        // Descriptions are 420 − 100 − 40 = 280 wide, leaving the right side for the switch.
        const int descW = kWidth - 100 - 40;
        description->setGeometry(40, label->geometry().bottom() + 1 + 5, descW, description->heightForWidth(descW));
        // Image size in device-independent pixels, e.g. a 2x image of 80×48 gives 40×24; with no
        // image 40×24 is assumed.
        const QSize img = button->image().isNull() ? QSize(40, 24)
                                                   : button->image().size() / button->image().devicePixelRatio();
        const int labelBottom = label->geometry().bottom() + 1;
        // The switch is vertically centred on the label's bottom edge and ends 48 from the right:
        // with 40×24, x = 420 − 48 − 40 = 332.
        button->setGeometry(kWidth - 48 - img.width(), labelBottom - img.height() / 2, img.width(), img.height());
    };
    placeRow(m_watermarkLbl, m_watermarkDescriptionLbl, m_watermarkBtn, 60);
    // The recording row starts 30 below the watermark description, so its place follows that
    // description's wrapped height.
    if (m_autoRecordLbl)
        placeRow(m_autoRecordLbl, m_recordDescriptionLbl, m_autoRecordBtn,
                 m_watermarkDescriptionLbl->geometry().bottom() + 1 + 30);

    // Close is 260×40 with its bottom 22 above the panel's: in en-US y = 372 − 22 − 40 = 310.
    m_closeBtn->setGeometry((kWidth - 260) / 2, height - 22 - 40, 260, 40);
    const int policyH = m_policyLbl->heightForWidth(300);
    // The policy text sits 16 above Close, 300 wide and centred (x = 60), its height taken from
    // its wrapped lines.
    m_policyLbl->setGeometry((kWidth - 300) / 2, m_closeBtn->y() - 16 - policyH, 300, policyH);
}

KQButton *PremeetingView::switchFor(Option option) const
{
    // Any option other than AutoCloudRecord maps to the watermark switch; for AutoCloudRecord this
    // is null when the row was not built.
    return option == Option::AutoCloudRecord ? m_autoRecordBtn : m_watermarkBtn;
}

void PremeetingView::readSwitches()
{
    const TRVLoginManager &login = TRVLoginManager::sharedManager();
    const auto cloud = login.cloudRecordModel();
    const bool values[2] = {cloud && cloud->EnableAutoStartCMR, login.OpenVideoWatermark()};
    for (int i = 0; i < 2; ++i) {
        KQButton *button = i == 0 ? m_autoRecordBtn : m_watermarkBtn;
        Pending &p = m_pending[i];
        // A switch with a request under way keeps the user's latest click, whatever the login
        // manager holds now.
        if (!button || p.inFlight)
            continue;
        button->setSelected(values[i]);
        p.wanted = p.confirmed = values[i];
    }
}

void PremeetingView::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    readSwitches();
}

void PremeetingView::toggle(Option option)
{
    KQButton *button = switchFor(option);
    if (!button)
        return;
    button->setSelected(!button->selected());
    Pending &p = m_pending[option == Option::AutoCloudRecord ? 0 : 1];
    p.wanted = button->selected();
    // While a request is under way only wanted changes. Example: on is sent, then off and on are
    // clicked before the reply; wanted equals the value sent, so nothing is resent.
    if (!p.inFlight)
        send(option);
}

void PremeetingView::send(Option option)
{
    const int index = option == Option::AutoCloudRecord ? 0 : 1;
    Pending &p = m_pending[index];
    p.inFlight = true;
    // inFlight stays true until the reply, so at most one request per switch is under way.
    p.sent = p.wanted;
    const bool on = p.sent;
    const QString key = option == Option::AutoCloudRecord ? QStringLiteral("AutoCloudRecord")
                                                          : QStringLiteral("OpenVideoWatermark");
    // The reply may come after the view is gone; the login manager is updated either way, the
    // view's state only while self is non-null.
    QPointer<PremeetingView> self(this);
    TRVMeetingService::requestAutoCloudRecordWithParams(
        {{key, on ? QStringLiteral("true") : QStringLiteral("false")}},
        [self, option, on, index](bool ok, const QString &message, const std::optional<RequestModel> &model) {
            if (ok) {
                // The service holds the value now; the session follows it.
                TRVLoginManager &login = TRVLoginManager::sharedManager();
                if (option == Option::OpenVideoWatermark)
                    login.setOpenVideoWatermark(on);
                else if (auto cloud = login.cloudRecordModel())
                    cloud->EnableAutoStartCMR = on;
            } else {
                // A refusal's Message is already shown by the service call; a failure is not.
                if (!model)
                    ToastSink::show(message);
                TRVLogs::logLevelInfo(QStringLiteral("PremeetingView: option not stored"), TRVLogs::TagMeetingControl);
            }
            if (!self)
                return;
            Pending &p = self->m_pending[index];
            p.inFlight = false;
            if (ok)
                p.confirmed = on;
            if (p.wanted != on) {
                // Clicked again meanwhile: the service gets the switch's value now.
                self->send(option);
            } else if (!ok) {
                // Not clicked since: the switch goes back to what the service still holds.
                p.wanted = p.confirmed;
                // If no request was ever accepted, confirmed is still what readSwitches read, so
                // the switch returns to the value it showed when opened.
                if (KQButton *button = self->switchFor(option))
                    button->setSelected(p.confirmed);
            }
        });
}

void PremeetingView::closeWindow() { TRVDialog::closeWindow(this); }
