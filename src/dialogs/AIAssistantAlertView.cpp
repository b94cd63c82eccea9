#include "dialogs/AIAssistantAlertView.h"

#include "core/Configuration.h"
#include "core/TRVConfigInfoModel.h"
#include "core/TRVLoginManager.h"
#include "core/TRVMeetingService.h"
#include "platform/Scheduler.h"
#include "core/ToastSink.h"
#include "uikit/DialogHelpers.h"
#include "uikit/KQButton.h"
#include "uikit/KQLabel.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVDialog.h"
#include "uikit/TRVLinkLabel.h"
#include "uikit/TRVViewHelpers.h"

#include <QPointer>

namespace {
const char kContentKey[] =
    "Do you agree to authorize the use of AI Conference Assistant to provide you with intelligent Q&A services by "
    "using conference audio, conference participants, and conference related data information?";
const char kNotAgreedKey[] =
    "You have not yet agreed to the privacy agreement and service agreement. Please check the box before continuing";
const QColor kLightGray(0xAA, 0xAA, 0xAA);
}  // namespace

AIAssistantAlertView::AIAssistantAlertView()
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("AIAssistantAlertView"));
    TRVView::setBackgroundColor(this, Qt::white);

    m_contentLbl = configure(new KQLabel(this), [](KQLabel *l) {
        l->setObjectName(QStringLiteral("contentLbl"));
        l->setText(localizedString(QString::fromLatin1(kContentKey)));
        TRVDialog::styleLabel(l, TRVColor::colorWithHex(0x666666), 14, QFont::Normal);
        l->setWordWrap(true);
    });
    m_agreeLbl = configure(new TRVLinkLabel(QStringLiteral("assistant consent"), this), [](TRVLinkLabel *l) {
        l->setObjectName(QStringLiteral("agreeLbl"));
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        TRVDialog::styleLabel(l, kLightGray, 12, QFont::Normal);
        l->setColors(kLightGray, TRVColor::mainThemeColor());
        const TRVConfigInfoModel *config = TRVLoginManager::sharedManager().configInfoModel();
        const QString base = config ? config->app : QString();
        const QString lang = System::language();
        l->setLinkedText(QStringLiteral("termsAndPolicyText"),
                         {{QStringLiteral("policyText"), base + QStringLiteral("/app/privacy?") + lang},
                          {QStringLiteral("termsText"), base + QStringLiteral("/app/terms?") + lang}});
    });
    m_agreeBtn = configure(new KQButton(this), [](KQButton *b) {
        b->setObjectName(QStringLiteral("agreeBtn"));
        TRVDialog::imageButton(b, QStringLiteral("login_auto_normal"), QStringLiteral("public_check"));
        b->setSelected(false);
    });
    m_confirmBtn = configure(new KQButton(this), [](KQButton *b) {
        b->setObjectName(QStringLiteral("confirmBtn"));
        b->setTitle(localizedString(QStringLiteral("Agree")));
        TRVDialog::fillButton(b, 6, 14, QFont::Medium);
    });
    m_cancelBtn = configure(new KQButton(this), [](KQButton *b) {
        b->setObjectName(QStringLiteral("cancelBtn"));
        b->setTitle(localizedString(QStringLiteral("Cancel")));
        TRVDialog::outlineButton(b, 6, 14, QFont::Medium);
    });
    m_agreeBtn->setTarget(this, [this](KQButton *) { onAgreeBtnHandler(); });
    m_confirmBtn->setTarget(this, [this](KQButton *) { onConfirmHandler(); });
    m_cancelBtn->setTarget(this, [this](KQButton *) { closeWindow(); });

    const int height = System::language() == QLatin1String("en-US") ? kEnglishHeight : kHeight;
    setFixedSize(kWidth, height);
    const int left = (kWidth - 360) / 2;
    m_contentLbl->setGeometry(left, 30, 360, m_contentLbl->heightForWidth(360));
    const int rowTop = m_contentLbl->geometry().bottom() + 1 + 20;
    const QSize box = m_agreeBtn->image().isNull() ? QSize(14, 14)
                                                   : m_agreeBtn->image().size() / m_agreeBtn->image().devicePixelRatio();
    m_agreeBtn->setGeometry(left, rowTop, box.width(), box.height());
    m_agreeLbl->setGeometry(left + 15, rowTop, 360 - 15, m_agreeLbl->heightForWidth(360 - 15));
    const int y = height - 25 - 36;
    m_cancelBtn->setGeometry(kWidth / 2 - 75 - 95 / 2, y, 95, 36);
    m_confirmBtn->setGeometry(kWidth / 2 + 75 - 95 / 2, y, 95, 36);
}

AIAssistantAlertView::~AIAssistantAlertView() = default;

void AIAssistantAlertView::setConfirmBlock(std::function<void()> block) { m_confirmBlock = std::move(block); }

void AIAssistantAlertView::setCancelBlock(std::function<void()> block) { m_cancelBlock = std::move(block); }

void AIAssistantAlertView::onAgreeBtnHandler() { m_agreeBtn->setSelected(!m_agreeBtn->selected()); }

void AIAssistantAlertView::onConfirmHandler()
{
    if (m_requesting)
        return;
    if (!m_agreeBtn->selected()) {
        ToastSink::show(localizedString(QString::fromLatin1(kNotAgreedKey)));
        return;
    }
    m_requesting = true;
    m_confirmBtn->setEnabled(false);
    QPointer<AIAssistantAlertView> self(this);
    TRVMeetingService::requestAuthorizeAMinerWithParams(
        {{QStringLiteral("AuthorizeAMiner"), QStringLiteral("true")}},
        [self](bool ok, const QString &message, const std::optional<RequestModel> &model) {
            if (ok) {
                // The service holds the consent: the session does too, even if the dialog went.
                TRVLoginManager::sharedManager().setAuthorizeAMiner(true);
            } else if (!model) {
                // A refusal's Message is already shown by the service call; a failure is not.
                ToastSink::show(message);
            }
            if (!self)
                return;
            self->m_requesting = false;
            self->m_confirmBtn->setEnabled(true);
            if (ok)
                self->accepted();
        });
}

void AIAssistantAlertView::accepted()
{
    if (!m_confirmBlock)
        return;
    const auto confirm = m_confirmBlock;
    QPointer<AIAssistantAlertView> self(this);
    confirm();
    if (self)
        closeWindow();
}

void AIAssistantAlertView::closeWindow()
{
    if (m_cancelBlock) {
        const auto cancel = m_cancelBlock;
        cancel();
    }
}
