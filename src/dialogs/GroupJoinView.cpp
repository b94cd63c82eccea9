#include "dialogs/GroupJoinView.h"

#include "platform/Scheduler.h"
#include "uikit/DialogHelpers.h"
#include "uikit/KQButton.h"
#include "uikit/KQLabel.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVDialog.h"
#include "uikit/TRVViewHelpers.h"

GroupJoinView::GroupJoinView()
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("GroupJoinView"));
    setFixedSize(kWidth, kHeight);
    TRVView::setBackgroundColor(this, Qt::white);

    m_titleLbl = configure(new KQLabel(this), [](KQLabel *l) {
        l->setObjectName(QStringLiteral("titleLbl"));
        l->setText(localizedString(QStringLiteral("The host allows only members of the enterprise to join the meeting")));
        TRVDialog::styleLabel(l, TRVColor::colorWithHex(0x202020), 14, QFont::Medium);
        l->setWordWrap(true);
    });
    m_confirmBtn = configure(new KQButton(this), [](KQButton *b) {
        b->setObjectName(QStringLiteral("confirmBtn"));
        b->setTitle(localizedString(QStringLiteral("I got it")));
        TRVDialog::fillButton(b, 4, 14, QFont::Normal);
    });
    m_closeBtn = TRVDialog::newCloseButton(this, kWidth);
    m_confirmBtn->setTarget(this, [this](KQButton *) { closeWindow(); });
    m_closeBtn->setTarget(this, [this](KQButton *) { closeWindow(); });

    const int labelW = kWidth - 2 * 15;
    const int labelH = m_titleLbl->heightForWidth(labelW);
    m_titleLbl->setGeometry(15, kHeight / 2 - 20 - labelH / 2, labelW, labelH);
    m_confirmBtn->setGeometry((kWidth - 120) / 2, kHeight - 18 - 30, 120, 30);
    m_closeBtn->raise();
}

GroupJoinView::~GroupJoinView() = default;

void GroupJoinView::closeWindow() { TRVDialog::closeWindow(this); }
