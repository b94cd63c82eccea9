#include "account/TermsAndPolicyView.h"

#include "core/HostStorage.h"
#include "platform/Bundle.h"
#include "uikit/TRVDialogKeys.h"
#include "uikit/TRVImages.h"

#include <QIcon>

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TermsAndPolicyView::TermsAndPolicyView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TermsAndPolicyView"));
    m_agree = new QPushButton(this);
    m_agree->setObjectName(QStringLiteral("agreeButton"));
    m_agree->setCheckable(true);
    m_agree->setGeometry(0, 4, 14, 14);
    m_agree->setFocusPolicy(Qt::NoFocus);
    // The box is its image: "public_marquee" while not ticked, "public_check" while ticked.
    QIcon box;
    box.addPixmap(TRVImages::imageNamed(QStringLiteral("public_marquee")), QIcon::Normal, QIcon::Off);
    box.addPixmap(TRVImages::imageNamed(QStringLiteral("public_check")), QIcon::Normal, QIcon::On);
    m_agree->setIcon(box);
    m_agree->setIconSize(QSize(14, 14));
    m_agree->setFlat(true);
    m_agree->setStyleSheet(QStringLiteral("QPushButton{border:none;padding:0;background:transparent;}"));
    m_label = new QLabel(TRVLocalized(QStringLiteral("AgreeTermsAndPolicy")), this);
    m_label->setWordWrap(true);
    m_label->setStyleSheet(QStringLiteral("color:#999999;font-size:11px;"));
    connect(m_agree, &QPushButton::toggled, this, [](bool on) { HostStorage::saveTermAndPolicy(on); });
}

bool TermsAndPolicyView::agreed() const { return m_agree->isChecked(); }
void TermsAndPolicyView::setAgreed(bool on) { m_agree->setChecked(on); }

PrivacyAgreementView::PrivacyAgreementView(QWidget *parent) : QWidget(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("PrivacyAgreementView"));
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(300, 160);
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(TRVLocalized(QStringLiteral("PrivacyAgreementTips")), this);
    text->setWordWrap(true);
    layout->addWidget(text);
    m_confirm = new QPushButton(TRVLocalized(QStringLiteral("AgreeAndLogin")), this);
    m_cancel = new QPushButton(TRVLocalized(QStringLiteral("Cancel")), this);
    layout->addWidget(m_confirm);
    layout->addWidget(m_cancel);
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        auto block = confirmBlock;
        close();
        if (block)
            block();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    // Return agrees (the default button), Esc cancels.
    m_confirm->setDefault(true);
    TRVDialogKeys::install(this, m_confirm, [this] { close(); });
}
