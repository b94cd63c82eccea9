#include "account/ChangeNameView.h"

#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "uikit/TRVPresentAnimator.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

ChangeNameView::ChangeNameView()
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("ChangeNameView"));
    setFixedSize(kWidth, kHeight);
    auto *title = new QLabel(TRVLocalized(QStringLiteral("Change name")), this);
    title->setGeometry(0, 18, kWidth, 24);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color:#202020;font-size:16px;font-weight:500;"));
    m_nameTf = new QLineEdit(this);
    m_nameTf->setObjectName(QStringLiteral("nameTf"));
    m_nameTf->setProperty("tag", kNameTag);
    m_nameTf->setGeometry(30, 62, kWidth - 60, 34);
    m_errorLbl = new QLabel(this);
    m_errorLbl->setObjectName(QStringLiteral("errorLbl"));
    m_errorLbl->setGeometry(30, 100, kWidth - 60, 20);
    m_errorLbl->setStyleSheet(QStringLiteral("color:#f04134;font-size:12px;"));
    m_cancel = new QPushButton(TRVLocalized(QStringLiteral("Cancel")), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setGeometry(kWidth / 2 - 100, kHeight - 50, 92, 30);
    m_save = new QPushButton(TRVLocalized(QStringLiteral("Save")), this);
    m_save->setObjectName(QStringLiteral("ensureButton"));
    m_save->setGeometry(kWidth / 2 + 8, kHeight - 50, 92, 30);
    m_save->setEnabled(false);
    connect(m_cancel, &QPushButton::clicked, this, [this] { closeWindow(); });
    connect(m_save, &QPushButton::clicked, this, [this] {
        m_errorLbl->clear();
        if (m_saveBlock)
            m_saveBlock(m_nameTf->text());
    });
    NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("errorLblNotification"),
        [this](const Notification &n) {
            if (n.userInfo.value(QStringLiteral("dialog")).toString() == QLatin1String(kDialogName))
                m_errorLbl->setText(n.userInfo.value(QStringLiteral("errorStr")).toString());
        },
        this);
}

ChangeNameView::~ChangeNameView() { NotificationCenter::defaultCenter().removeObserver(this); }

void ChangeNameView::closeWindow()
{
    if (QWidget *w = window(); w && w != this)
        w->close();
}

TRVMainResetPwdController::TRVMainResetPwdController()
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("TRVMainResetPwdController"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#TRVMainResetPwdController{background:white;}"));
    auto *title = new QLabel(TRVLocalized(QStringLiteral("Reset password")), this);
    title->setGeometry(0, 40, 400, 28);
    title->setStyleSheet(QStringLiteral("color:#202020;font-size:18px;"));
    m_accountLabel = new QLineEdit(this);
    m_accountLabel->setObjectName(QStringLiteral("accountLabel"));
    m_accountLabel->setReadOnly(true);
    m_accountLabel->setGeometry(0, 90, 300, 34);
    m_back = new QPushButton(TRVLocalized(QStringLiteral("Back")), this);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setGeometry(0, 0, 80, 30);
    connect(m_back, &QPushButton::clicked, this, [this] { onBack(); });
}

void TRVMainResetPwdController::onBack()
{
    if (auto block = std::exchange(m_backBlock, {}))
        block();
    TRVPresentation::dismissController(this);
}
