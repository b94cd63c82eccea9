#include "account/TermsAndPolicyView.h"

#include "core/HostStorage.h"
#include "platform/Bundle.h"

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
}
