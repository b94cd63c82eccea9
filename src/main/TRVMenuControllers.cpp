/*
 * Builds the settings menu as a column of flat rows, one per key. Each click reports its row index
 * and button through onClick. A hidden red dot sits on the update row to mark a new version.
 */
#include "main/TRVMenuControllers.h"

#include "core/TRVUserInfo.h"
#include "platform/UnfilledHooks.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TRVSettingTabViewController::TRVSettingTabViewController(QWidget *parent)
    : QWidget(parent)
{
    UnfilledHooks::note(QStringLiteral("TRVSettingTabViewController"));  // a stand-in until the settings' own
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    const char *const keys[kRows] = {"MeetingSet", "CheckUpdate", "AboutUs", "FAQ", "Feedback", "PreMeetingSet", "NetworkDetection"};
    for (int i = 0; i < kRows; ++i) {
        auto *b = new QPushButton(qtTrId(keys[i]), this);
        b->setFlat(true);
        b->setStyleSheet(QStringLiteral("text-align:left;font-size:14px;padding:4px 8px;"));
        // onClick is read when the click happens, so it may be set after construction; while it is
        // unset, clicks do nothing.
        connect(b, &QPushButton::clicked, this, [this, i, b] {
            if (onClick)
                onClick(i, b);
        });
        layout->addWidget(b);
        m_rows << b;
    }
    // The marker is a child of row 1 (CheckUpdate), at (150, 10) inside that row, and stays hidden
    // until shown.
    m_updateImage = new QLabel(m_rows[1]);
    m_updateImage->setFixedSize(8, 8);
    m_updateImage->setStyleSheet(QStringLiteral("background:#f04134;border-radius:4px;"));
    m_updateImage->move(150, 10);
    m_updateImage->hide();
    // Height 7 * 34 = 238 gives each of the seven rows 34 px.
    setFixedSize(200, 7 * 34);
}

// QList::value returns nullptr for an index out of range.
QPushButton *TRVSettingTabViewController::row(int index) const { return m_rows.value(index); }
