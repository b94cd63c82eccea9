#include "settings/TRVSettingTabViewController.h"

#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVColor.h"

#include <QLabel>

// Top to bottom. The offsets follow the entries' own places (About third, Feedback fourth, FAQ
// fifth), each 31 high with 33 between tops; the last ends 1 above the bottom edge.
const TRVSettingTabViewController::Entry TRVSettingTabViewController::kEntries[kRows] = {
    {"MeetingSet", 0, 1},          {"CheckUpdate", 1, 33},        {"AboutUs", 2, 66},
    {"Feedback", 4, 99},           {"FAQ", 3, 132},               {"Premeeting Setting", 5, 165},
    {"Network detection", 6, 198},
};

TRVSettingTabViewController::TRVSettingTabViewController(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TRVSettingTabViewController"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    m_subView = new QWidget(this);
    for (const Entry &e : kEntries) {
        auto *b = new TRVAnswerButton(m_subView);
        b->setObjectName(QString::fromLatin1(e.key));
        b->setCommonRadius(6);
        b->setCanSelected(false);
        b->setBackgroundNormalColor(TRVColor::colorWithHex(0xFFFFFF));
        b->setBackgroundHoverColor(TRVColor::colorWithHex(0xECECEC));
        b->setBackgroundHighlightColor(TRVColor::colorWithHex(0xECECEC));
        b->setNormalColor(TRVColor::colorWithHex(0));
        b->setHoverColor(TRVColor::colorWithHex(0));
        b->setHighlightColor(TRVColor::colorWithHex(0));
        b->setTitle(qtTrId(e.key));
        const int index = e.index;
        b->_addTarget(this, [this, index](TRVAnswerButton *button) { entryClicked(index, button); });
        m_byIndex[index] = b;
    }
    // The design's 105 fits the Chinese titles; a longer title (English) widens the column to
    // fit it, so no entry is cut.
    int width = kWidth;
    for (const Entry &e : kEntries) {
        const QPushButton *b = m_byIndex[e.index];
        width = qMax(width, b->fontMetrics().horizontalAdvance(b->text()) + 2 * kTitleMargin);
    }
    setFixedSize(width, kHeight);
    m_subView->setGeometry(0, 0, width, kHeight);
    for (const Entry &e : kEntries)
        m_byIndex[e.index]->setGeometry(0, e.top, width, kRowHeight);
    // The badge: 8 inside the update entry's right edge, 8 below its top; our own drawing.
    m_updateImage = new QLabel(m_byIndex[1]);
    m_updateImage->setObjectName(QStringLiteral("updateImage"));
    m_updateImage->setFixedSize(8, 8);
    m_updateImage->setStyleSheet(QStringLiteral("background:#F04134;border-radius:4px;"));
    m_updateImage->move(width - 8 - 8, 8);
    m_updateImage->hide();
}

QPushButton *TRVSettingTabViewController::row(int index) const
{
    return index >= 0 && index < kRows ? m_byIndex[index] : nullptr;
}

void TRVSettingTabViewController::sendNotifi()
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kCloseNotification));
}

void TRVSettingTabViewController::entryClicked(int index, QPushButton *button)
{
    TRV_ASSERT_MAIN_THREAD();
    sendNotifi();
    if (onClick)
        onClick(index, button);
}
