/*
 * Builds the strip's children once, then keeps them placed and styled through three refreshers
 * that each reread the stored preferences: refreshFont snaps the size to an offered one,
 * refreshColor picks the backdrop and text colour, and refreshPosition moves the strip and lays it
 * out again. Event filters on the meeting and toolbar views call followMeetingView, which
 * recomputes the frame with stripFrame and the toolbar's top. Notification observers drive the
 * switch handler, which toggles the notices, and the receive handler, which stores the newest row
 * for the frame gate to write into the name label and text view.
 */
#include "subtitles/SubtitlesView.h"

#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "subtitles/SubtitleText.h"
#include "subtitles/SubtitlesStateModel.h"
#include "uikit/KQButton.h"
#include "uikit/KQLabel.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVImages.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>

namespace {
const char kSubtitlesSwitchHandler[] = "subtitlesSwitchHandler";
const char kSubtitlesReceiveHandler[] = "subtitlesReceiveHandler";

// Read anew at each call, because the SDK bridge may hold no meeting; every caller in this file
// checks for a null record.
std::shared_ptr<TRVMessageMeeting> meeting() { return TRVSDKHelper::sharedHelper().meetingInfo(); }

bool subtitlesOn()
{
    const auto m = meeting();
    return m && m->SubtitleAndSummary.OpenSubtitle;
}

bool hasRows()
{
    const auto m = meeting();
    return m && !m->subTitlesArr.isEmpty();
}

QFont mediumFont(double size)
{
    QFont f = QApplication::font();
    // Rounds to the nearest pixel and never goes below 1: 13.6 gives 14, and 0.3 gives 1.
    f.setPixelSize(qMax(1, int(size + 0.5)));
    f.setWeight(QFont::Medium);
    return f;
}

void setTextColour(QWidget *w, const QColor &c)
{
    // Setting both WindowText and Text lets one call colour the labels as well as the text edit.
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    w->setPalette(p);
}

KQButton *imageButton(QWidget *parent, const char *name)
{
    // Image-only buttons with a transparent fill in both states; callers set the image, and build
    // later gives the close and settings buttons a filled, rounded look.
    auto *b = new KQButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setTitle(QString());
    b->setImagePosition(KQButton::ImageOnly);
    b->setButtonColor(Qt::transparent);
    b->setActiveButtonColor(Qt::transparent);
    return b;
}
}  // namespace

SubtitlesView::Frames SubtitlesView::childFrames(int W, int H, qint64 position)
{
    // The design's table runs upward from the strip's bottom edge; y_top = H - y_up - height.
    const bool bottom = position == SubtitlesStateModel::kPositionBottom;
    // down turns an upward design offset into a top-down rect. For H 100 at position 101, the name
    // label (yUp 55, 25 high) lands at y 20, and the scroll view (yUp 0, 55 high) lands at y 45.
    auto down = [H](int x, int yUp, int w, int h) { return QRect(x, H - yUp - h, w, h); };
    Frames f;
    // At the top position the rows move up: for H 100 the name label starts at y 0 and the scroll
    // view at y 25.
    f.userNameLbl = down(15, bottom ? H - 45 : H - 25, W, 25);
    f.scrollView = down(0, bottom ? 0 : 20, W, H - 45);
    f.foldingBtn = down((W - 120) / 2, bottom ? H - 20 : 0, 120, 20);
    f.closeBtn = down(W - 47, bottom ? H - 32 : 0, 32, 32);
    f.settingBtn = down(W - 83, bottom ? H - 32 : 0, 32, 32);
    // The fold and unfold buttons swap edges: at 101 the fold button is at y 0 and the unfold
    // button at y 80 for H 100; the top position reverses them.
    f.unfoldBtn = down((W - 120) / 2, bottom ? 0 : H - 20, 120, 20);
    return f;
}

QRect SubtitlesView::stripFrame(const QSize &viewSize, std::optional<int> toolbarTop, qint64 position)
{
    // Any position other than 101 pins the strip to y 0 and ignores the toolbar. At 101, in a view
    // 720 high with the toolbar's top at 660, the strip spans y 560 to 659; with the toolbar
    // hidden it spans 620 to 719.
    if (position != SubtitlesStateModel::kPositionBottom)
        return QRect(0, 0, viewSize.width(), kHeight);
    const int bottomLine = toolbarTop ? *toolbarTop : viewSize.height();
    return QRect(0, bottomLine - kHeight, viewSize.width(), kHeight);
}

// Both views are taken from the SDK bridge once, at construction; either may be null.
SubtitlesView::SubtitlesView(const QRect &frame, QWidget *parent)
    : SubtitlesView(frame, TRVSDKHelper::sharedHelper().confMainView(), TRVSDKHelper::sharedHelper().confToolbarView(), parent)
{
}

SubtitlesView::SubtitlesView(const QRect &frame, QWidget *meetingView, QWidget *toolbarView, QWidget *parent)
    : QWidget(parent), m_meetingView(meetingView), m_toolbarView(toolbarView)
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("SubtitlesView"));
    setGeometry(frame);
    build();
    // The filters let the strip follow the view's resizes and the toolbar's visibility and moves;
    // because the members are QPointers, the destructor skips a view that is already destroyed.
    if (m_meetingView)
        m_meetingView->installEventFilter(this);
    if (m_toolbarView)
        m_toolbarView->installEventFilter(this);
    auto &nc = NotificationCenter::defaultCenter();
    // A missing "object" entry converts to false, which shows the not-turned-on notice.
    nc.addObserver(QString::fromLatin1(kSubtitlesSwitchHandler),
                   [this](const Notification &n) { onSubtitlesSwitchHandler(n.userInfo.value(QStringLiteral("object")).toBool()); }, this);
    nc.addObserver(QString::fromLatin1(kSubtitlesReceiveHandler), [this](const Notification &n) {
        const QVariant v = n.userInfo.value(QStringLiteral("object"));
        // A payload that cannot be converted to SubtitlesMessageModel is dropped without any
        // change.
        if (v.canConvert<SubtitlesMessageModel>())
            onSubtitlesReceiveHandler(v.value<SubtitlesMessageModel>());
    }, this);
    // These run after build, so every child exists. refreshPosition runs last and lays the
    // children out at the stored position.
    refreshFont();
    refreshColor();
    refreshPosition();
    // The newest row, without waiting for the next line.
    if (const auto m = meeting(); m && !m->subTitlesArr.isEmpty()) {
        m_userNameLbl->setText(SubtitleText::nameLine(m->subTitlesArr.last()));
        m_textView->setPlainText(m->subTitlesArr.last().Msg);
    }
}

SubtitlesView::~SubtitlesView()
{
    if (m_meetingView)
        m_meetingView->removeEventFilter(this);
    if (m_toolbarView)
        m_toolbarView->removeEventFilter(this);
}

void SubtitlesView::build()
{
    // Every child except the unfold button sits in contentView, so hiding contentView folds the
    // whole strip at once.
    m_contentView = new QWidget(this);
    m_contentView->setObjectName(QStringLiteral("contentView"));
    m_contentView->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_userNameLbl = new KQLabel(m_contentView);
    m_userNameLbl->setObjectName(QStringLiteral("userNameLbl"));
    m_userNameLbl->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_textView = new QTextEdit(m_contentView);
    m_textView->setObjectName(QStringLiteral("textView"));
    m_textView->setReadOnly(true);
    m_textView->setAcceptRichText(false);
    m_textView->setFrameShape(QFrame::NoFrame);
    // The scroll bars are hidden, but flushRow still sets the vertical bar to its maximum, which
    // keeps the end of a long line in view.
    m_textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->viewport()->setAutoFillBackground(false);
    m_textView->setStyleSheet(QStringLiteral("QTextEdit{background:transparent;}"));
    m_textView->document()->setDocumentMargin(0);
    m_textView->setTextInteractionFlags(Qt::NoTextInteraction);
    m_foldingBtn = imageButton(m_contentView, "foldingBtn");
    m_closeBtn = imageButton(m_contentView, "closeButton");
    m_closeBtn->setImage(TRVImages::imageNamed(QStringLiteral("subtitles_close")));
    m_settingBtn = imageButton(m_contentView, "settingButton");
    m_settingBtn->setImage(TRVImages::imageNamed(QStringLiteral("subtitles_setting")));
    for (KQButton *b : {m_closeBtn, m_settingBtn}) {
        b->setButtonColor(TRVColor::colorWithHex(0x30343A, 0.6));
        b->setActiveButtonColor(TRVColor::colorWithHex(0x30343A, 0.6));
        b->setCornerRadius(4);
    }
    m_notOpenLbl = new KQLabel(m_contentView);
    m_notOpenLbl->setObjectName(QStringLiteral("notOpenLbl"));
    m_notOpenLbl->setText(TRVLocalized(QStringLiteral("LN_Subtitles are not turned on")));
    m_emptyLbl = new KQButton(m_contentView);
    m_emptyLbl->setObjectName(QStringLiteral("emptyLbl"));
    m_emptyLbl->setTitle(TRVLocalized(QStringLiteral("LN_Listening")));
    QFont f = QApplication::font();
    f.setPixelSize(16);
    f.setWeight(QFont::Medium);
    m_emptyLbl->setButtonFont(f);
    m_emptyLbl->setTextColor(TRVColor::colorWithHex(0x8484A4));
    m_emptyLbl->setActiveTextColor(TRVColor::colorWithHex(0xD7D7D7));
    m_emptyLbl->setButtonColor(Qt::transparent);
    m_emptyLbl->setActiveButtonColor(Qt::transparent);
    m_emptyLbl->setImage(TRVImages::imageNamed(QStringLiteral("subtitles_empty_dark")));
    m_emptyLbl->setAlternateImage(TRVImages::imageNamed(QStringLiteral("subtitles_empty_light")));
    m_emptyLbl->setImagePosition(KQButton::ImageRight);
    // Mouse events pass through the listening button, so it only displays; refreshColor sets its
    // selected state.
    m_emptyLbl->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_unfoldBtn = imageButton(this, "unfoldBtn");
    m_unfoldBtn->hide();

    // The starting visibility matches what onSubtitlesSwitchHandler sets for the current switch
    // state.
    const bool on = subtitlesOn();
    m_notOpenLbl->setVisible(!on);
    m_userNameLbl->setVisible(on);
    m_textView->setVisible(on);
    m_emptyLbl->setVisible(on && !hasRows());

    m_foldingBtn->setTarget(this, [this](KQButton *) { foldingHandler(); });
    m_unfoldBtn->setTarget(this, [this](KQButton *) { unfoldHandler(); });
    m_closeBtn->setTarget(this, [this](KQButton *) { closeHandler(); });
    m_settingBtn->setTarget(this, [this](KQButton *) { settingHandler(); });
    // The gate is created last and calls flushRow; repaints reports how many times it has flushed.
    m_gate = new SubtitleFrameGate(this, [this] { flushRow(); });
}

int SubtitlesView::repaints() const { return m_gate->flushes(); }

void SubtitlesView::layoutChildren()
{
    const Frames f = childFrames(width(), height(), m_position);
    m_contentView->setGeometry(0, 0, width(), height());
    m_userNameLbl->setGeometry(f.userNameLbl);
    // For W 800 the text spans x 15 to 784.
    m_textView->setGeometry(f.scrollView.adjusted(15, 0, -15, 0));  // the text's 15-point inset
    m_foldingBtn->setGeometry(f.foldingBtn);
    m_closeBtn->setGeometry(f.closeBtn);
    m_settingBtn->setGeometry(f.settingBtn);
    m_unfoldBtn->setGeometry(f.unfoldBtn);
    // Both notices centred at their fitted size (the listening button: its title and image).
    const QFontMetrics fm(mediumFont(16));
    const QSize image = m_emptyLbl->image().isNull() ? QSize(0, 0) : m_emptyLbl->image().size();
    // The title's advance plus 6, the image width plus 8, and the taller of font and image plus 4:
    // a 100-wide title with a 20x20 image gives a width of 134.
    const QSize listening(fm.horizontalAdvance(m_emptyLbl->title()) + 6 + image.width() + 8, qMax(fm.height(), image.height()) + 4);
    const QSize notOpen = m_notOpenLbl->sizeHint();
    m_notOpenLbl->setGeometry((width() - notOpen.width()) / 2, (height() - notOpen.height()) / 2, notOpen.width(), notOpen.height());
    // Integer halves centre the notice: in an 800-wide strip, a 134-wide listening button starts
    // at x 333.
    m_emptyLbl->setGeometry((width() - listening.width()) / 2, (height() - listening.height()) / 2, listening.width(), listening.height());
    const bool bottom = m_position == SubtitlesStateModel::kPositionBottom;
    m_foldingBtn->setImage(TRVImages::imageNamed(bottom ? QStringLiteral("subtitles_arrow_down") : QStringLiteral("subtitles_arrow_up")));
    m_unfoldBtn->setImage(TRVImages::imageNamed(bottom ? QStringLiteral("subtitles_arrow_up") : QStringLiteral("subtitles_arrow_down")));
}

std::optional<int> SubtitlesView::toolbarTop() const
{
    // Gives nothing when either view is gone, the toolbar is hidden, the two are the same widget,
    // or the toolbar is not inside the meeting view, because mapTo needs an ancestor.
    if (!m_toolbarView || !m_meetingView || m_toolbarView->isHidden())
        return std::nullopt;
    if (m_toolbarView == m_meetingView || !m_meetingView->isAncestorOf(m_toolbarView))
        return std::nullopt;
    return m_toolbarView->mapTo(m_meetingView.data(), QPoint(0, 0)).y();
}

void SubtitlesView::refreshFont()
{
    // The stored size is snapped to 12, 14 or 16 first, so a stored 13 renders at 12.
    const QFont f = mediumFont(SubtitlesStateModel::offeredFontSize(SubtitlesStateModel::get().fontSize));
    m_notOpenLbl->setFont(f);
    m_userNameLbl->setFont(f);
    m_textView->setFont(f);
    layoutChildren();
}

void SubtitlesView::refreshColor()
{
    const SubtitlesStateModel prefs = SubtitlesStateModel::get();
    // Only the text colour "#202020", in any letter case, gets a white backdrop; every other
    // colour gets black. Both are about 70% opaque.
    const bool dark = prefs.textColor.compare(QLatin1String("#202020"), Qt::CaseInsensitive) == 0;
    m_backdrop = dark ? QColor(255, 255, 255, int(0.7 * 255 + 0.5)) : QColor(0, 0, 0, int(0.7 * 255 + 0.5));
    m_emptyLbl->setSelected(!dark);
    const QColor text = SubtitleText::color(prefs.textColor);
    setTextColour(m_notOpenLbl, text);
    setTextColour(m_userNameLbl, text);
    setTextColour(m_textView, text);
    m_textView->setTextColor(text);
    // Setting the same plain text again redraws the text already shown in the new colour.
    if (!m_textView->toPlainText().isEmpty())
        m_textView->setPlainText(m_textView->toPlainText());
    update();
}

void SubtitlesView::refreshPosition()
{
    m_position = SubtitlesStateModel::get().position;
    if (m_meetingView) {
        const QRect r = stripFrame(m_meetingView->size(), toolbarTop(), m_position);
        // Only y changes here. followMeetingView's relayout path also takes the meeting view's
        // width.
        setGeometry(x(), r.y(), width(), height());
    }
    layoutChildren();
}

void SubtitlesView::followMeetingView(bool relayout)
{
    if (!m_meetingView)
        return;
    const QRect r = stripFrame(m_meetingView->size(), toolbarTop(), m_position);
    // A resize of the meeting view takes its new width and lays the children out again; a toolbar
    // move, show or hide changes only y.
    if (relayout) {
        setGeometry(x(), r.y(), m_meetingView->width(), height());
        layoutChildren();
    } else {
        setGeometry(x(), r.y(), width(), height());
    }
}

bool SubtitlesView::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_meetingView && e->type() == QEvent::Resize) {
        followMeetingView(true);
    } else if (watched == m_toolbarView && (e->type() == QEvent::Show || e->type() == QEvent::Hide)) {
        // Toolbar events matter only at position 101, since the top position ignores the toolbar.
        if (m_position == SubtitlesStateModel::kPositionBottom)
            followMeetingView(false);
    } else if (watched == m_toolbarView && e->type() == QEvent::Move && m_position == SubtitlesStateModel::kPositionBottom) {
        followMeetingView(false);
    }
    // The event is never consumed, so the watched views still process it.
    return QWidget::eventFilter(watched, e);
}

void SubtitlesView::paintEvent(QPaintEvent *)
{
    // A folded strip paints no backdrop.
    if (m_contentView->isHidden())
        return;
    QPainter p(this);
    p.fillRect(rect(), m_backdrop);
}

void SubtitlesView::foldingHandler()
{
    m_contentView->hide();
    m_unfoldBtn->show();
    // The fold state goes into the meeting record when one exists; the strip folds even without a
    // meeting.
    if (const auto m = meeting())
        m->isShowSubtitles = false;
    update();
}

void SubtitlesView::unfoldHandler()
{
    m_contentView->show();
    m_unfoldBtn->hide();
    if (const auto m = meeting())
        m->isShowSubtitles = true;
    update();
}

void SubtitlesView::closeHandler()
{
    // Without closeBlock the strip stays shown. Otherwise the block runs before hide, so it still
    // sees the strip visible.
    if (!closeBlock)
        return;
    closeBlock();
    hide();
}

void SubtitlesView::settingHandler()
{
    if (settingBlock)
        settingBlock();
}

void SubtitlesView::onSubtitlesSwitchHandler(bool on)
{
    m_notOpenLbl->setHidden(on);
    m_userNameLbl->setHidden(!on);
    m_textView->setHidden(!on);
    // A null meeting counts as having no rows, so the listening button shows whenever the switch
    // is on.
    m_emptyLbl->setHidden(!on || hasRows());
}

void SubtitlesView::onSubtitlesReceiveHandler(const SubtitlesMessageModel &row)
{
    // A hidden strip drops the row, so it keeps its older text until a row arrives while it is
    // shown.
    if (isHidden())
        return;
    m_emptyLbl->hide();
    // Only the newest row is kept: several rows before one flush leave just the last, so the
    // widgets are written once.
    m_pendingRow = row;
    m_gate->mark();
}

void SubtitlesView::flushRow()
{
    // A flush with no pending row does nothing, for example a second flush after the first one
    // took the row.
    if (!m_pendingRow)
        return;
    const SubtitlesMessageModel row = std::move(*m_pendingRow);
    m_pendingRow.reset();
    m_userNameLbl->setText(SubtitleText::nameLine(row));
    m_textView->setPlainText(row.Msg);
    m_textView->verticalScrollBar()->setValue(m_textView->verticalScrollBar()->maximum());
}
