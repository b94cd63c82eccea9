/*
 * Builds the pop-up subtitle window: a title, a divider, a host-disabled strip, the list of the
 * meeting's subtitle rows read live from the SDK helper, and two centred notices. Notifications
 * drive it. A received subtitle hides the listening notice and asks the list for a reload. A
 * switch shows or hides the notices and the strip depending on whether subtitles are on and
 * whether any rows exist. Merge hands control to mergeBlock and then stores isPop as false, and
 * close clears the meeting's show flag before closing the window.
 */
#include "subtitles/SubtitlesPopView.h"

#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "subtitles/SubtitlesListView.h"
#include "subtitles/SubtitlesStateModel.h"
#include "uikit/KQButton.h"
#include "uikit/KQLabel.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVDialog.h"
#include "uikit/TRVImages.h"
#include "uikit/TRVViewHelpers.h"

#include <QApplication>
#include <QFontMetrics>

namespace {
// The meeting is fetched on each call and never kept, so every count and row follows the helper's
// current meeting.
std::shared_ptr<TRVMessageMeeting> popMeeting() { return TRVSDKHelper::sharedHelper().meetingInfo(); }
int rowCount()
{
    const auto m = popMeeting();
    // No meeting counts as no rows.
    return m ? m->subTitlesArr.size() : 0;
}
QFont systemFont(int px, QFont::Weight weight = QFont::Normal)
{
    QFont f = QApplication::font();
    f.setPixelSize(px);
    f.setWeight(weight);
    return f;
}
KQButton *notice(QWidget *parent, const char *name)
{
    auto *b = new KQButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setButtonColor(Qt::transparent);
    b->setActiveButtonColor(Qt::transparent);
    // The notices ignore the mouse, so clicks over them reach the widgets beneath.
    b->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    return b;
}
}  // namespace

SubtitlesPopView::SubtitlesPopView()
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("SubtitlesPopView"));
    setFixedSize(kWidth, kHeight);
    TRVView::setBackgroundColor(this, Qt::white);
    m_titleLbl = new KQLabel(this);
    m_titleLbl->setObjectName(QStringLiteral("titleLbl"));
    m_titleLbl->setText(TRVLocalized(QStringLiteral("LN_Real-time subtitles")));
    TRVDialog::styleLabel(m_titleLbl, TRVColor::colorWithHex(0x202020), 14);
    m_titleLbl->adjustSize();
    // The title is centred horizontally, 15 pixels from the top.
    m_titleLbl->move((kWidth - m_titleLbl->width()) / 2, 15);
    m_line = new QWidget(this);
    TRVView::setBackgroundColor(m_line, TRVColor::colorWithHex(0xebebeb));
    // A 1-pixel divider runs the full width, 15 pixels below the title.
    m_line->setGeometry(0, m_titleLbl->geometry().bottom() + 1 + 15, kWidth, 1);
    m_stopLbl = notice(this, "stopLbl");
    m_stopLbl->setTitle(TRVLocalized(QStringLiteral("LN_Subtitles have been disabled by the host")));
    m_stopLbl->setTextColor(TRVColor::colorWithHex(0x999999));
    m_stopLbl->setActiveTextColor(TRVColor::colorWithHex(0x999999));
    m_stopLbl->setButtonColor(TRVColor::colorWithHex(0xf4f4f4));
    m_stopLbl->setActiveButtonColor(TRVColor::colorWithHex(0xf4f4f4));
    // The list reads the rows in place inside the meeting record and gets null when there is no
    // meeting.
    m_tableView = new SubtitlesListView([]() -> const QList<SubtitlesMessageModel> * {
        const auto m = popMeeting();
        return m ? &m->subTitlesArr : nullptr;
    }, this);
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_closeBtn = TRVDialog::newCloseButton(this, kWidth);
    m_closeBtn->setObjectName(QStringLiteral("closeBtn"));
    m_closeBtn->move(kWidth - 16 - m_closeBtn->width(), 12);
    m_mergeBtn = new KQButton(this);
    m_mergeBtn->setObjectName(QStringLiteral("mergeBtn"));
    TRVDialog::imageButton(m_mergeBtn, QStringLiteral("subtitles_merge"));
    m_mergeBtn->resize(16, 16);
    // The 16 x 16 merge button sits 20 pixels left of the close button and is centred on it
    // vertically.
    m_mergeBtn->move(m_closeBtn->x() - 20 - 16, m_closeBtn->y() + (m_closeBtn->height() - 16) / 2);
    m_notOpenLbl = notice(this, "notOpenLbl");
    m_notOpenLbl->setTitle(TRVLocalized(QStringLiteral("LN_Subtitles are not turned on")));
    m_notOpenLbl->setTextColor(TRVColor::colorWithHex(0x202020));
    m_notOpenLbl->setButtonFont(systemFont(14));
    m_notOpenLbl->setImage(TRVImages::imageNamed(QStringLiteral("subtitles_notopen")));
    m_notOpenLbl->setImagePosition(KQButton::ImageAbove);
    m_emptyLbl = notice(this, "emptyLbl");
    m_emptyLbl->setTitle(TRVLocalized(QStringLiteral("LN_Listening")));
    m_emptyLbl->setButtonFont(systemFont(16, QFont::Medium));
    m_emptyLbl->setTextColor(TRVColor::colorWithHex(0x8484A4));
    m_emptyLbl->setActiveTextColor(TRVColor::colorWithHex(0xD7D7D7));
    m_emptyLbl->setImage(TRVImages::imageNamed(QStringLiteral("subtitles_empty_dark")));
    m_emptyLbl->setAlternateImage(TRVImages::imageNamed(QStringLiteral("subtitles_empty_light")));
    m_emptyLbl->setImagePosition(KQButton::ImageRight);
    for (KQButton *b : {m_notOpenLbl, m_emptyLbl}) {
        // Fitted: the title beside (listening) or under (not turned on) its image.
        const QFontMetrics fm(b == m_emptyLbl ? systemFont(16, QFont::Medium) : systemFont(14));
        const QSize image = b->image().isNull() ? QSize(0, 0) : b->image().size();
        const int textW = fm.horizontalAdvance(b->title());
        // For example, with text 60 wide, a 20 x 20 image and a 22-pixel font height, the
        // listening notice is 60 + 6 + 20 + 8 = 94 wide and 26 high. The not-turned-on notice is
        // 68 wide and 20 + 6 + 22 + 4 = 52 high.
        b->resize(b == m_emptyLbl ? QSize(textW + 6 + image.width() + 8, qMax(fm.height(), image.height()) + 4)
                                  : QSize(qMax(textW, image.width()) + 8, image.height() + 6 + fm.height() + 4));
        // Each notice is centred on a point 5 pixels right of and below the window's centre, and
        // raised above the list and the strip.
        b->move(kWidth / 2 + 5 - b->width() / 2, kHeight / 2 + 5 - b->height() / 2);
        b->raise();
    }
    m_mergeBtn->setTarget(this, [this](KQButton *) { mergeHandler(); });
    m_closeBtn->setTarget(this, [this](KQButton *) { closeHandler(); });

    auto &nc = NotificationCenter::defaultCenter();
    nc.addObserver(QStringLiteral("subtitlesReceiveHandler"), [this](const Notification &) { onSubtitlesReceiveHandler(); }, this);
    nc.addObserver(QStringLiteral("subtitlesSwitchHandler"),
                   [this](const Notification &n) { onSubtitlesSwitchHandler(n.userInfo.value(QStringLiteral("object")).toBool()); }, this);

    // The notice state at creation.
    const auto m = popMeeting();
    // On with rows shows only the list, and on with none shows listening. Off with rows adds the
    // host-disabled strip above the list, and off with none shows the not-turned-on notice.
    const bool on = m && m->SubtitleAndSummary.OpenSubtitle;
    const int n = rowCount();
    setStopHeight(!on && n > 0 ? kStopHeight : 0);
    m_notOpenLbl->setVisible(!on && n == 0);
    m_emptyLbl->setVisible(on && n == 0);
}

void SubtitlesPopView::setStopHeight(int h)
{
    // The strip sits right under the divider and the list fills the rest of the height. A height
    // of 0 hides the strip and gives the list all the space.
    const int top = m_line->geometry().bottom() + 1;
    m_stopLbl->setGeometry(0, top, kWidth, h);
    m_stopLbl->setVisible(h > 0);
    m_tableView->setGeometry(0, top + h, kWidth, kHeight - top - h);
}

void SubtitlesPopView::onSubtitlesSwitchHandler(bool on)
{
    const int n = rowCount();
    if (on) {
        m_notOpenLbl->hide();
        m_emptyLbl->setVisible(n == 0);
        setStopHeight(0);
    } else {
        m_notOpenLbl->setVisible(n == 0);
        m_emptyLbl->hide();
        // Turned off while rows remain, the strip appears above them. With no rows only the
        // not-turned-on notice shows.
        setStopHeight(n > 0 ? kStopHeight : 0);
    }
}

void SubtitlesPopView::onSubtitlesReceiveHandler()
{
    // The listening notice is hidden on any received subtitle, without checking the row count.
    m_emptyLbl->hide();
    m_tableView->rowsChanged();
}

void SubtitlesPopView::mergeHandler()
{
    // Without a mergeBlock nothing happens and the stored preference is left as it is.
    if (!mergeBlock)
        return;
    mergeBlock();
    // The preference is written only after the block has run.
    SubtitlesStateModel prefs = SubtitlesStateModel::get();
    prefs.isPop = false;
    prefs.save();
}

void SubtitlesPopView::closeHandler()
{
    // Without a meeting only the window closes.
    if (const auto m = popMeeting())
        m->isShowSubtitles = false;
    closeWindow();
}

void SubtitlesPopView::closeWindow() { TRVDialog::closeWindow(this); }
