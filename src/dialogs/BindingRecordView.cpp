#include "dialogs/BindingRecordView.h"

#include "platform/Scheduler.h"
#include "uikit/DialogHelpers.h"
#include "uikit/KQButton.h"
#include "uikit/KQLabel.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVDialog.h"
#include "uikit/TRVViewHelpers.h"

#include <QPointer>

BindingRecordView::BindingRecordView()
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("BindingRecordView"));
    setFixedSize(kWidth, kHeight);
    TRVView::setBackgroundColor(this, Qt::white);

    m_titleLbl = configure(new KQLabel(this), [](KQLabel *l) {
        l->setObjectName(QStringLiteral("titleLbl"));
        l->setText(localizedString(QStringLiteral("Free to use cloud recording")));
        TRVDialog::styleLabel(l, TRVColor::colorWithHex(0x333333), 16, QFont::Medium);
    });
    m_contentLbl = configure(new KQLabel(this), [](KQLabel *l) {
        l->setObjectName(QStringLiteral("contentLbl"));
        l->setText(localizedString(QStringLiteral(
            "Local recording has started, and you can bind a merrow account to use the cloud recording for free")));
        TRVDialog::styleLabel(l, TRVColor::colorWithHex(0x666666), 14, QFont::Normal);
        l->setWordWrap(true);
    });
    m_confirmBtn = configure(new KQButton(this), [](KQButton *b) {
        b->setObjectName(QStringLiteral("confirmBtn"));
        b->setTitle(localizedString(QStringLiteral("Bind now")));
        TRVDialog::fillButton(b, 6, 14, QFont::Medium);
    });
    m_cancelBtn = configure(new KQButton(this), [](KQButton *b) {
        b->setObjectName(QStringLiteral("cancelBtn"));
        b->setTitle(localizedString(QStringLiteral("Do not bind")));
        TRVDialog::outlineButton(b, 6, 14, QFont::Medium);
    });
    m_closeBtn = TRVDialog::newCloseButton(this, kWidth);
    m_confirmBtn->setTarget(this, [this](KQButton *) { onConfirmHandler(); });
    m_cancelBtn->setTarget(this, [this](KQButton *) { closeWindow(); });
    m_closeBtn->setTarget(this, [this](KQButton *) { closeWindow(); });

    m_titleLbl->adjustSize();
    m_titleLbl->move((kWidth - m_titleLbl->width()) / 2, 30);
    m_contentLbl->setGeometry((kWidth - 330) / 2, m_titleLbl->geometry().bottom() + 1 + 20, 330,
                              m_contentLbl->heightForWidth(330));
    const int y = kHeight - 25 - 36;
    m_cancelBtn->setGeometry(kWidth / 2 - 75 - 119 / 2, y, 119, 36);
    m_confirmBtn->setGeometry(kWidth / 2 + 75 - 119 / 2, y, 119, 36);
    m_closeBtn->raise();
}

BindingRecordView::~BindingRecordView() = default;

void BindingRecordView::setConfirmBlock(std::function<void()> block) { m_confirmBlock = std::move(block); }

void BindingRecordView::onConfirmHandler()
{
    if (!m_confirmBlock)
        return;
    const auto block = m_confirmBlock;
    QPointer<BindingRecordView> self(this);  // the block may drop the prompt
    block();
    if (self)
        closeWindow();
}

void BindingRecordView::closeWindow() { TRVDialog::closeWindow(this); }
