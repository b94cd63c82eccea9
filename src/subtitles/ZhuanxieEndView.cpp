/*
 * Builds the notice that the transcript can be found in the meeting details: a wrapped message,
 * 300 wide, placed a little above the centre, and a 120 x 30 button near the bottom whose click
 * closes the hosting window through TRVDialog.
 */
#include "subtitles/ZhuanxieEndView.h"

#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "uikit/KQButton.h"
#include "uikit/KQLabel.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVDialog.h"
#include "uikit/TRVViewHelpers.h"

ZhuanxieEndView::ZhuanxieEndView()
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("ZhuanxieEndView"));
    setFixedSize(kWidth, kHeight);
    TRVView::setBackgroundColor(this, Qt::white);
    m_titleLbl = new KQLabel(this);
    m_titleLbl->setObjectName(QStringLiteral("titleLbl"));
    m_titleLbl->setText(TRVLocalized(QStringLiteral("After the meeting, you can view the transcribed file in the meeting details")));
    TRVDialog::styleLabel(m_titleLbl, TRVColor::colorWithHex(0x202020), 14, QFont::Medium);
    m_titleLbl->setWordWrap(true);
    m_titleLbl->setFixedWidth(300);
    // adjustSize after the fixed width gives the wrapped height, which the move below needs.
    m_titleLbl->adjustSize();
    // With kWidth 350 the label starts at x 25. Its top is 20 above the centre less half its
    // height, so a 40-high label sits at y 75 - 20 - 20 = 35.
    m_titleLbl->move((kWidth - 300) / 2, kHeight / 2 - 20 - m_titleLbl->height() / 2);
    m_confirmBtn = new KQButton(this);
    m_confirmBtn->setObjectName(QStringLiteral("okButton"));
    m_confirmBtn->setTitle(TRVLocalized(QStringLiteral("I got it")));
    TRVDialog::fillButton(m_confirmBtn, 4, 14, QFont::Normal);
    // x = (350 - 120) / 2 = 115 and y = 150 - 18 - 30 = 102, which leaves 18 pixels under the
    // button.
    m_confirmBtn->setGeometry((kWidth - 120) / 2, kHeight - 18 - 30, 120, 30);
    m_confirmBtn->setTarget(this, [this](KQButton *) { closeWindow(); });
}

void ZhuanxieEndView::closeWindow() { TRVDialog::closeWindow(this); }
