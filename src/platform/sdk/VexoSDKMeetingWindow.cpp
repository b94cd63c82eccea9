/*
 * Draws and runs the SDK's own meeting window, with a settings window and a meeting information
 * window beside it. JQConfMainWindow builds every view once in its constructor, hiding those not
 * yet needed. Each stateChanged from the engine runs refresh, which updates button titles, the
 * banner, tiles, the share view and panel rows in place, then lays everything out again. Clicks
 * reach performAction as action strings and become engine calls, mostly its ui* methods.
 * KQSettingWindow reads and writes the engine's settings directly and rebuilds its page on each
 * section change. A teardown flag stops refreshes and lets the window's close go through.
 */
#include "platform/sdk/VexoSDKMeetingWindow.h"

#include "platform/Scheduler.h"
#include "platform/sdk/VexoSDKEngine.h"

#include <QCloseEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace VexoSDKUI {

namespace {
// Heights of the top bar above the main view and of the toolbar along the main view's bottom, in
// pixels.
constexpr int kTopBar = 36;
constexpr int kToolbar = 72;
// Width the participants panel takes from the window's right side while it is shown.
constexpr int kPanel = 260;
// Toolbar buttons have this size; with kButtonGap each button takes a 90-pixel slot in
// layoutToolbar.
constexpr int kButtonW = 84;
constexpr int kButtonH = 52;
constexpr int kButtonGap = 6;
constexpr int kToolbarInset = 8;  // kept clear at each end of the toolbar

// Takes the upper-cased first letter of up to two space-separated words, skipping words that start
// with a parenthesis; for example "blue team (Me)" gives "BT", and a name with no usable word
// gives "?".
QString initialsOf(const QString &name)
{
    QString out;
    for (const QString &part : name.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (part.startsWith(QLatin1Char('(')))
            continue;  // "(Host)", "(Me)"
        out += part.at(0).toUpper();
        if (out.size() == 2)
            break;
    }
    return out.isEmpty() ? QStringLiteral("?") : out;
}

// Draws the microphone mark inside r: a capsule over a stand arc and stem, red with a
// corner-to-corner slash when muted and white otherwise; save and restore keep the caller's pen
// and brush.
void drawMic(QPainter &p, const QRectF &r, bool muted)
{
    p.save();
    const QColor c = muted ? QColor(0xE0, 0x3E, 0x3E) : QColor(0xFF, 0xFF, 0xFF);
    p.setPen(QPen(c, 1.6));
    p.setBrush(Qt::NoBrush);
    const QRectF capsule(r.center().x() - r.width() * 0.18, r.top() + 1, r.width() * 0.36, r.height() * 0.58);
    p.drawRoundedRect(capsule, capsule.width() / 2, capsule.width() / 2);
    // Qt takes arc angles in sixteenths of a degree, so the arc starts at 200 degrees and runs
    // 140, which is the lower part of the ellipse under the capsule.
    p.drawArc(QRectF(r.left() + r.width() * 0.2, r.top() + r.height() * 0.2, r.width() * 0.6, r.height() * 0.55),
              200 * 16, 140 * 16);
    p.drawLine(QPointF(r.center().x(), r.bottom() - r.height() * 0.22), QPointF(r.center().x(), r.bottom() - 1));
    if (muted)
        p.drawLine(r.topLeft() + QPointF(2, 2), r.bottomRight() - QPointF(2, 2));
    p.restore();
}

// Draws the camera mark: a body over the left 62 percent and a triangular lens reaching the right
// edge, green when on and red with a slash when off.
void drawCamera(QPainter &p, const QRectF &r, bool on)
{
    p.save();
    const QColor c = on ? QColor(0x5C, 0xD6, 0x7A) : QColor(0xE0, 0x3E, 0x3E);
    p.setPen(QPen(c, 1.6));
    const QRectF body(r.left() + 1, r.top() + r.height() * 0.25, r.width() * 0.62, r.height() * 0.5);
    p.drawRoundedRect(body, 2, 2);
    QPolygonF lens;
    lens << QPointF(body.right(), body.center().y()) << QPointF(r.right() - 1, body.top())
         << QPointF(r.right() - 1, body.bottom());
    p.drawPolygon(lens);
    if (!on)
        p.drawLine(r.topLeft() + QPointF(2, 2), r.bottomRight() - QPointF(2, 2));
    p.restore();
}

// A corner radius of half the height makes the ends fully round; the text is centred in r.
void pill(QPainter &p, const QRectF &r, const QColor &bg, const QColor &fg, const QString &text)
{
    QPainterPath path;
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(path, bg);
    p.setPen(fg);
    p.drawText(r, Qt::AlignCenter, text);
}
}  // namespace

// ---- tiles ----
JQConfVideoTileView::JQConfVideoTileView(unsigned int userID, QWidget *parent) : View(parent), m_userID(userID) {}

// Keeps the values for paintEvent and schedules a repaint; the tile reads nothing from the engine
// itself.
void JQConfVideoTileView::setState(const QString &name, bool muted, bool videoOn, bool handRaised, bool spotlight,
                                   bool sharing)
{
    m_name = name;
    m_muted = muted;
    m_videoOn = videoOn;
    m_hand = handRaised;
    m_spotlight = spotlight;
    m_sharing = sharing;
    update();
}

void JQConfVideoTileView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by one pixel so the antialiased rounded frame and the spotlight outline stay inside
    // the widget.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath frame;
    frame.addRoundedRect(r, 8, 8);
    if (m_videoOn) {
        // A plain placeholder for the video picture.
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, QColor(0x3A, 0x4F, 0x6B));
        g.setColorAt(1, QColor(0x1E, 0x2A, 0x3A));
        p.fillPath(frame, g);
        QFont f = font();
        // Initials scale with the tile: a quarter of its height, but at least 14 pixels. A
        // 180-pixel tile is 178 after the inset, which gives 44.
        f.setPixelSize(int(std::max(14.0, r.height() / 4)));
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(255, 255, 255, 70));
        p.drawText(r, Qt::AlignCenter, initialsOf(m_name));
    } else {
        p.fillPath(frame, QColor(0x2B, 0x2D, 0x31));
        // The avatar circle is 38 percent of the shorter side, lifted 8 pixels above the centre to
        // clear the name bar.
        const qreal d = std::min(r.width(), r.height()) * 0.38;
        const QRectF circle(r.center().x() - d / 2, r.center().y() - d / 2 - 8, d, d);
        p.setBrush(QColor(0x4A, 0x7B, 0xD9));
        p.setPen(Qt::NoPen);
        p.drawEllipse(circle);
        QFont f = font();
        f.setPixelSize(int(std::max(10.0, d / 2.6)));
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(circle, Qt::AlignCenter, initialsOf(m_name));
    }
    if (m_spotlight) {
        p.setPen(QPen(QColor(0xF5, 0xC5, 0x18), 3));
        p.setBrush(Qt::NoBrush);
        p.drawPath(frame);
    }
    // Name bar with the muted and video marks.
    QFont f = font();
    f.setPixelSize(12);
    p.setFont(f);
    // The bar sits 26 pixels above the bottom, 20 tall and at most 220 wide; the name starts 44
    // pixels in, after the mic and camera marks, and is elided to fit.
    const QRectF bar(r.left() + 6, r.bottom() - 26, std::min(r.width() - 12, 220.0), 20);
    QPainterPath barPath;
    barPath.addRoundedRect(bar, 4, 4);
    p.fillPath(barPath, QColor(0, 0, 0, 150));
    drawMic(p, QRectF(bar.left() + 4, bar.top() + 3, 14, 14), m_muted);
    drawCamera(p, QRectF(bar.left() + 22, bar.top() + 3, 16, 14), m_videoOn);
    p.setPen(Qt::white);
    p.drawText(bar.adjusted(44, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(m_name, Qt::ElideRight, int(bar.width() - 48)));
    // Badges line up from the right edge: the hand pill first, then the share pill to its left
    // with a 6-pixel gap, or at the edge when no hand is raised.
    qreal x = r.right() - 8;
    if (m_hand) {
        const QRectF hr(x - 44, r.top() + 8, 44, 18);
        pill(p, hr, QColor(0xF5, 0xC5, 0x18), Qt::black, QStringLiteral("Hand"));
        x = hr.left() - 6;
    }
    if (m_sharing)
        pill(p, QRectF(x - 58, r.top() + 8, 58, 18), QColor(0x5C, 0xD6, 0x7A), Qt::black, text(QStringLiteral("Share")));
}

void JQConfMainView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x1A, 0x1A, 0x1A));
}

void JQConfToolbarView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x24, 0x24, 0x26));
    p.setPen(QColor(0x3A, 0x3A, 0x3D));
    p.drawLine(0, 0, width(), 0);
}

void JQConfShareView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    p.fillPath(path, QColor(0xEC, 0xEF, 0xF3));
    p.setPen(QColor(0x55, 0x5A, 0x64));
    QFont f = font();
    f.setPixelSize(16);
    p.setFont(f);
    // sharerName is set by the main window's refresh before it calls update.
    p.drawText(rect(), Qt::AlignCenter, sharerName + QLatin1Char(' ') + text(QStringLiteral("is sharing")));
}

void KQBannerView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.fillPath(path, QColor(0xF5, 0xA6, 0x23));
}

void KQPlistView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x26, 0x27, 0x2B));
    p.setPen(QColor(0x3A, 0x3A, 0x3D));
    p.drawLine(0, 0, 0, height());
}

void KQMenuView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Inset by half a pixel so the one-pixel outline drawn after the fill lies on pixel centres
    // inside the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.fillPath(path, QColor(0x2F, 0x30, 0x35));
    p.setPen(QColor(0x4A, 0x4B, 0x50));
    p.drawPath(path);
}

// ---- meeting information window ----
KQMeetingInfoWindow::KQMeetingInfoWindow(QWidget *parent) : Window(parent), m_content(new View)
{
    // The window is not deleted on close, so showMeetingInfo can show the same one again, and the
    // main window deletes it itself.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(360, 220);
    addSubview(this, m_content);
    m_content->setGeometry(0, 0, 360, 220);
    m_content->setStyleSheet(QStringLiteral("background:#2F3035; color:white;"));
}

void KQMeetingInfoWindow::setRows(const QList<QPair<QString, QString>> &rows)
{
    // Removes the previous call's rows before building the new ones, so calling again never stacks
    // rows.
    qDeleteAll(m_content->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    int y = 16;
    for (const auto &row : rows) {
        auto *label = new KQLabel;
        label->setStringValue(row.first);
        auto *value = new KQLabel;
        value->setStringValue(row.second);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setGeometry(16, y, 110, 22);
        value->setGeometry(130, y, 214, 22);
        addSubview(m_content, label);
        addSubview(m_content, value);
        // Rows are 30 pixels apart, starting at 16; five rows end at 166, so the window becomes
        // 182 tall.
        y += 30;
    }
    resize(360, y + 16);
    m_content->setGeometry(0, 0, 360, y + 16);
}

// ---- settings window ----
namespace {
/// The sections the simulation keeps settings for, in order; the SDK's other setting components
/// (share, virtual background, feedback, accessibility, shortcuts) have nothing behind them here
/// and are not offered.
const QList<QPair<int, const char *>> &settingSections()
{
    // Built once, on first use; the order here is the order of the tabs.
    static const QList<QPair<int, const char *>> sections = {
        {VexoSDKSettingComponent_General, "General"},
        {VexoSDKSettingComponent_Audio, "Audio"},
        {VexoSDKSettingComponent_Video, "Video"},
        {VexoSDKSettingComponent_Recording, "Recording"},
        {VexoSDKSettingComponent_Statistics, "Statistics"},
    };
    return sections;
}

// Any quality other than the three named, an unknown value included, reads as Unknown.
QString qualityText(int quality)
{
    switch (quality) {
    case VexoSDKConnectionQuality_Good:
        return text(QStringLiteral("Good"));
    case VexoSDKConnectionQuality_Normal:
        return text(QStringLiteral("Normal"));
    case VexoSDKConnectionQuality_Bad:
        return text(QStringLiteral("Poor"));
    default:
        return text(QStringLiteral("Unknown"));
    }
}
}  // namespace

// Builds one tab button per section, tagged with its section in vexoSection, plus a page area to
// the right of the tabs; refresh places the tabs.
KQSettingWindow::KQSettingWindow(VexoSDKEngine &engine) : Window(nullptr), m_engine(engine), m_content(new View), m_page(new View)
{
    setTitle(text(QStringLiteral("Settings")));
    resize(560, 320);
    addSubview(this, m_content);
    m_content->setGeometry(0, 0, 560, 320);
    m_content->setAttribute(Qt::WA_StyledBackground, true);  // the dark ground under the white texts
    m_content->setStyleSheet(QStringLiteral("background:#2F3035; color:white;"));
    for (const auto &section : settingSections()) {
        auto *tab = new KQButton;
        tab->setTitle(text(QString::fromLatin1(section.second)));
        tab->setTarget(this);
        tab->setAction(QStringLiteral("onSettingTabClicked:"));
        tab->setProperty("vexoSection", section.first);
        addSubview(m_content, tab);
        m_tabs << qMakePair(section.first, tab);
    }
    addSubview(m_content, m_page);
    m_page->setGeometry(176, 16, 368, 288);
    // Only the statistics page shows live values, so engine changes rebuild it while it is on
    // screen and leave other pages alone.
    connect(&m_engine, &VexoSDKEngine::stateChanged, this, [this] {
        if (isVisible() && m_section == VexoSDKSettingComponent_Statistics)
            buildPage();
    });
    refresh();
}

// Stacks the tabs that the settings don't hide, 34 pixels apart, and shows the current section if
// its tab stays visible, else the first visible one; with every tab hidden, first stays -1 and the
// page is built empty.
void KQSettingWindow::refresh()
{
    int y = 16;
    int first = -1;
    bool currentShown = false;
    for (const auto &t : m_tabs) {
        const bool hidden = m_engine.settings().hiddenSettingComponents.contains(t.first);
        t.second->setVisible(!hidden);
        if (!hidden) {
            t.second->setGeometry(16, y, 150, 28);
            y += 34;
            if (first < 0)
                first = t.first;
            currentShown = currentShown || t.first == m_section;
        }
    }
    showSection(currentShown ? m_section : first);
}

void KQSettingWindow::showSection(int component)
{
    m_section = component;
    // vexoSelected marks the current tab, and update repaints each tab so the mark takes effect.
    for (const auto &t : m_tabs)
        t.second->setProperty("vexoSelected", t.first == component), t.second->update();
    buildPage();
}

KQButton *KQSettingWindow::tabButton(int component) const
{
    for (const auto &t : m_tabs)
        if (t.first == component)
            return t.second;
    return nullptr;
}

void KQSettingWindow::buildPage()
{
    // Deletes the previous page's widgets first; the lambdas below share y, so each new row goes
    // under the one before it.
    qDeleteAll(m_page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    int y = 0;
    // Each switch carries the action that performAction matches to write its setting back.
    const auto addSwitch = [&](const char *key, bool on, const char *action) {
        auto *box = new KQCheckButton;
        box->setTitle(text(QString::fromLatin1(key)));
        box->setChecked(on);
        box->setTarget(this);
        box->setAction(QString::fromLatin1(action));
        box->setGeometry(0, y, 368, 28);
        addSubview(m_page, box);
        y += 36;
    };
    const auto addText = [&](const QString &line) {
        auto *label = new KQLabel;
        label->setStringValue(line);
        label->setGeometry(0, y, 368, 24);
        addSubview(m_page, label);
        y += 28;
    };
    const VexoSDKEngine::Settings &s = m_engine.settings();
    switch (m_section) {
    case VexoSDKSettingComponent_General:
        addSwitch("Ask me to confirm when I leave a meeting", s.confirmLeavingMeeting, "onConfirmLeavingClicked:");
        break;
    case VexoSDKSettingComponent_Audio:
        addSwitch("Join audio by computer when joining a meeting", s.autoJoinVoip, "onAutoJoinAudioClicked:");
        addSwitch("Mute my microphone when joining a meeting", s.muteMicWhenJoin, "onMuteMicWhenJoinClicked:");
        break;
    case VexoSDKSettingComponent_Video:
        addSwitch("Turn off my video when joining a meeting", s.videoOffWhenJoin, "onVideoOffWhenJoinClicked:");
        break;
    case VexoSDKSettingComponent_Recording:
        addText(text(QStringLiteral("Recordings are saved in:")));
        addText(m_engine.recordingFolder());
        break;
    case VexoSDKSettingComponent_Statistics: {
        // Each line shows a component's quality for sending and then for receiving, as
        // connectionQuality's second argument is true and then false.
        const QList<QPair<int, const char *>> parts = {{VexoSDKConnectionComponent_Audio, "Audio"},
                                                       {VexoSDKConnectionComponent_Video, "Video"},
                                                       {VexoSDKConnectionComponent_Share, "Share"}};
        for (const auto &part : parts)
            addText(QStringLiteral("%1: %2 / %3")
                        .arg(text(QString::fromLatin1(part.second)), qualityText(m_engine.connectionQuality(part.first, true)),
                             qualityText(m_engine.connectionQuality(part.first, false))));
        break;
    }
    default:
        break;
    }
}

// Only the page's direct children, in the page's child order, which is the order buildPage added
// them.
QList<KQCheckButton *> KQSettingWindow::pageSwitches() const
{
    return m_page->findChildren<KQCheckButton *>(QString(), Qt::FindDirectChildrenOnly);
}

// Collects the page's label texts and button titles in child order; other widgets add nothing.
QStringList KQSettingWindow::pageTexts() const
{
    QStringList out;
    for (QWidget *w : m_page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (auto *label = qobject_cast<KQLabel *>(w))
            out << label->stringValue();
        else if (auto *button = qobject_cast<Button *>(w))
            out << button->text();
    }
    return out;
}

// Writes a switch's new checked state straight into the engine's settings, and tab clicks switch
// the section; any other action returns false.
bool KQSettingWindow::performAction(const QString &action, Button *sender)
{
    VexoSDKEngine::Settings &s = m_engine.settings();
    // A missing sender reads as off.
    const bool on = sender && sender->isChecked();
    if (action == QLatin1String("onSettingTabClicked:")) {
        if (sender)
            showSection(sender->property("vexoSection").toInt());
    } else if (action == QLatin1String("onConfirmLeavingClicked:")) {
        s.confirmLeavingMeeting = on;
    } else if (action == QLatin1String("onAutoJoinAudioClicked:")) {
        s.autoJoinVoip = on;
    } else if (action == QLatin1String("onMuteMicWhenJoinClicked:")) {
        s.muteMicWhenJoin = on;
    } else if (action == QLatin1String("onVideoOffWhenJoinClicked:")) {
        s.videoOffWhenJoin = on;
    } else {
        return false;
    }
    return true;
}

// Tab titles in tab order, leaving out sections the settings hide.
QStringList KQSettingWindow::visibleTabs() const
{
    QStringList out;
    for (const auto &t : m_tabs)
        if (!m_engine.settings().hiddenSettingComponents.contains(t.first))
            out << t.second->text();
    return out;
}

// ---- the meeting window ----
JQConfMainWindow::JQConfMainWindow(VexoSDKEngine &engine) : Window(nullptr), m_engine(engine)
{
    // Closing does not delete: closeEvent refuses closes outside teardown, and the engine deletes
    // the window itself.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(960, 600);
    setMinimumSize(640, 420);
    setTitle(engine.meetingProperty(VexoSDKMeetingProperty_Topic));

    // The main view is the video area (tiles, share view, banner, menus, the toolbar at its
    // bottom); the top bar and the participants panel are the window's own, beside it.
    m_mainView = new JQConfMainView;
    addSubview(this, m_mainView);
    // Fills the window's own ground under the top bar and panel, in the same colour as the main
    // view.
    setAutoFillBackground(true);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, QColor(0x1A, 0x1A, 0x1A));
    setPalette(ground);

    // Top bar.
    m_infoButton = makeButton(QStringLiteral("i"), QStringLiteral("onMeetingInfoButtonClicked:"));
    addSubview(this, m_infoButton);
    m_topicLabel = new KQLabel;
    m_topicLabel->setStyleSheet(QStringLiteral("color:#DDDDDD;"));
    m_topicLabel->setStringValue(engine.meetingProperty(VexoSDKMeetingProperty_Topic));
    addSubview(this, m_topicLabel);
    m_recordingLabel = new KQLabel;
    m_recordingLabel->setStyleSheet(QStringLiteral("color:#E03E3E; font-weight:bold;"));
    m_recordingLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_recordingLabel->hide();
    addSubview(this, m_recordingLabel);

    // Share view (shown while someone shares).
    m_shareView = new JQConfShareView;
    m_optimize = new KQCheckButton;
    m_optimize->setTitle(text(QStringLiteral("LN_Optimize_Screen_Share_123974")));
    m_optimize->setTarget(this);
    m_optimize->setAction(QStringLiteral("onOptimizeClicked:"));
    addSubview(m_shareView, m_optimize);
    m_stopShare = makeButton(text(QStringLiteral("Stop Share")), QStringLiteral("onStopShareClicked:"));
    m_stopShare->setProperty("vexoDanger", true);
    addSubview(m_shareView, m_stopShare);
    // Hidden until refresh finds someone sharing.
    m_shareView->hide();
    addSubview(m_mainView, m_shareView);

    // Toolbar.
    m_toolbar = new JQConfToolbarView;
    m_container = new JQConfButtonContainer;
    // The audio and participants buttons each carry a small menu button at their top right, 18
    // pixels in from the button's right edge.
    auto *audio = addToolbarButton(VexoSDKButtonType_Audio, text(QStringLiteral("Mute")), QStringLiteral("onAudioButtonClicked:"));
    m_audioMenu = new KQToolbarMenuButton;
    m_audioMenu->setTitle(QStringLiteral("^"));
    m_audioMenu->setTarget(this);
    m_audioMenu->setAction(QStringLiteral("onAudioMenuButtonClicked:"));
    m_audioMenu->setGeometry(kButtonW - 18, 2, 16, 16);
    addSubview(audio, m_audioMenu);
    addToolbarButton(VexoSDKButtonType_Video, text(QStringLiteral("Start Video")), QStringLiteral("onVideoButtonClicked:"));
    auto *participants = addToolbarButton(VexoSDKButtonType_Participants, text(QStringLiteral("Participants")),
                                          QStringLiteral("onParticipantsButtonClicked:"));
    m_participantsMenu = new KQToolbarMenuButton;
    m_participantsMenu->setTitle(QStringLiteral("^"));
    m_participantsMenu->setTarget(this);
    m_participantsMenu->setAction(QStringLiteral("onParticipantsMenuClicked:"));
    m_participantsMenu->setGeometry(kButtonW - 18, 2, 16, 16);
    addSubview(participants, m_participantsMenu);
    addToolbarButton(VexoSDKButtonType_Share, text(QStringLiteral("Share Screen")), QStringLiteral("onShareButtonClicked:"));
    addToolbarButton(VexoSDKButtonType_Invite, text(QStringLiteral("Invite")), QStringLiteral("onInviteButtonClicked:"));
    addToolbarButton(VexoSDKButtonType_Record, text(QStringLiteral("Record")), QStringLiteral("onRecordButtonClicked:"));
    addToolbarButton(VexoSDKButtonType_Captions, text(QStringLiteral("Captions")), QStringLiteral("onCaptionButtonClicked:"));
    addToolbarButton(VexoSDKButtonType_BreakoutRooms, text(QStringLiteral("Breakout Rooms")),
                     QStringLiteral("onBreakoutRoomsClicked:"));
    addToolbarButton(VexoSDKButtonType_Summary, text(QStringLiteral("Summary")), QStringLiteral("onSummaryClicked:"));
    addToolbarButton(VexoSDKButtonType_More, text(QStringLiteral("More")), QStringLiteral("onMoreButtonClicked:"));
    // Kept in m_leaveButton because refresh retitles it and the leave menu is placed above it.
    m_leaveButton = addToolbarButton(VexoSDKButtonType_Leave, text(QStringLiteral("Leave")), QStringLiteral("onLeaveButtonClicked:"));
    m_leaveButton->setProperty("vexoDanger", true);
    addSubview(m_toolbar, m_container);
    addSubview(m_mainView, m_toolbar);

    // Participants panel with its bottom bar.
    m_plist = new KQPlistView;
    m_plistBottom = new KQPlistbottomView;
    m_plistInvite = makeButton(text(QStringLiteral("Invite")), QStringLiteral("onInviteButtonClicked:"));
    addSubview(m_plistBottom, m_plistInvite);
    m_meetingControl = makeButton(text(QStringLiteral("MeetingControl")), QStringLiteral("onMeetingControlClicked:"));
    addSubview(m_plistBottom, m_meetingControl);
    addSubview(m_plist, m_plistBottom);
    m_plist->hide();
    addSubview(this, m_plist);

    // Meeting control menu (the panel's "Meeting Control", opening above it in the panel): what
    // the host does for everyone.
    m_controlMenu = new KQMenuView;
    m_muteAll = makeButton(text(QStringLiteral("Mute All")), QStringLiteral("onMuteAllClicked:"));
    addSubview(m_controlMenu, m_muteAll);
    m_unmuteAll = makeButton(text(QStringLiteral("Unmute All")), QStringLiteral("onUnmuteAllClicked:"));
    addSubview(m_controlMenu, m_unmuteAll);
    m_lockMeeting = makeButton(text(QStringLiteral("Lock Meeting")), QStringLiteral("onLockMeetingClicked:"));
    addSubview(m_controlMenu, m_lockMeeting);
    m_controlMenu->hide();
    addSubview(m_plist, m_controlMenu);

    // Unstable-connection banner.
    m_banner = new KQBannerView;
    m_bannerField = new KQTextField;
    m_bannerField->setAlignment(Qt::AlignCenter);
    m_bannerField->setStyleSheet(QStringLiteral("color:black;"));
    addSubview(m_banner, m_bannerField);
    m_banner->hide();
    addSubview(m_mainView, m_banner);

    // Live-stream menu (under "More").
    m_liveMenu = new KQMenuView;
    // The title entry opens the set-up of the custom streaming service (the client's own live
    // settings, through its hook).
    m_liveTitle = makeButton(text(QStringLiteral("Custom Live Streaming Service ")),
                             QStringLiteral("onLiveStreamSettingsClicked:"));
    addSubview(m_liveMenu, m_liveTitle);
    m_liveStart = makeButton(text(QStringLiteral("Live on Custom Live Streaming Service")),
                             QStringLiteral("onLiveStreamMenuAction:"));
    addSubview(m_liveMenu, m_liveStart);
    m_learnMore = makeButton(text(QStringLiteral("LN_Msg_Learn_More_33477")), QStringLiteral("onLearnMoreClicked:"));
    addSubview(m_liveMenu, m_learnMore);
    m_liveMenu->hide();
    addSubview(m_mainView, m_liveMenu);

    // Leave menu (host).
    m_leaveMenu = new KQMenuView;
    m_endMenuButton = makeButton(text(QStringLiteral("End Meeting")), QStringLiteral("onMenuAction:"));
    m_endMenuButton->setProperty("vexoDanger", true);
    // onMenuAction reads vexoLeaveCmd to know which leave command a menu entry sends.
    m_endMenuButton->setProperty("vexoLeaveCmd", int(VexoSDKLeaveMeetingCmd_End));
    addSubview(m_leaveMenu, m_endMenuButton);
    m_leaveMenuButton = makeButton(text(QStringLiteral("Leave Meeting")), QStringLiteral("onMenuAction:"));
    m_leaveMenuButton->setProperty("vexoLeaveCmd", int(VexoSDKLeaveMeetingCmd_Leave));
    addSubview(m_leaveMenu, m_leaveMenuButton);
    m_leaveMenuCancel = makeButton(text(QStringLiteral("Cancel")), QStringLiteral("onLeaveMenuCancel:"));
    addSubview(m_leaveMenu, m_leaveMenuCancel);
    m_leaveMenu->hide();
    addSubview(m_mainView, m_leaveMenu);

    // Invite panel of the SDK's own invite action.
    m_invitePanel = new KQLabel;
    m_invitePanel->setAlignment(Qt::AlignCenter);
    m_invitePanel->setStyleSheet(QStringLiteral("background:#2F3035; color:white; border-radius:8px;"));
    m_invitePanel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_invitePanel->hide();
    addSubview(m_mainView, m_invitePanel);

    // The SDK's own short notice (why a click was refused).
    m_notice = new KQLabel;
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setWordWrap(true);
    m_notice->setStyleSheet(QStringLiteral("background:rgba(0,0,0,200); color:white; border-radius:8px; padding:6px 12px;"));
    m_notice->hide();
    addSubview(m_mainView, m_notice);

    // The window's close button: sends its action to the window.
    m_closeButton = makeButton(QString(), QStringLiteral("onCloseButtonClick:"));
    // Kept hidden: closeEvent sends its action, so the close box follows the same action path as
    // any button.
    m_closeButton->hide();
    addSubview(m_mainView, m_closeButton);

    // A menu closes on any entry's click: also when a hook swallowed the entry's action.
    for (KQButton *entry : {m_liveTitle, m_liveStart, m_learnMore})
        closesMenu(m_liveMenu, entry);
    for (KQButton *entry : {m_endMenuButton, m_leaveMenuButton, m_leaveMenuCancel})
        closesMenu(m_leaveMenu, entry);
    for (KQButton *entry : {m_muteAll, m_unmuteAll, m_lockMeeting})
        closesMenu(m_controlMenu, entry);

    // Every engine change runs refresh; the first call below fills the window before it is shown.
    connect(&m_engine, &VexoSDKEngine::stateChanged, this, &JQConfMainWindow::refresh);
    refresh();
}

// The menu is the connection's context, so the connection goes away with the menu.
void JQConfMainWindow::closesMenu(KQMenuView *menu, KQButton *entry)
{
    // Connected after the button's own action: the action is sent (or swallowed) first.
    connect(entry, &QPushButton::clicked, menu, [menu] { menu->hide(); });
}

// Closes all three menus; openers read whether their own menu was closed before calling this, so a
// second click leaves it shut.
void JQConfMainWindow::hideMenus()
{
    m_liveMenu->hide();
    m_leaveMenu->hide();
    m_controlMenu->hide();
}

// Stacks the shown entries 38 pixels apart, starting at 8, and returns the height used: three
// shown entries give 8 + 3 × 38 = 122.
int JQConfMainWindow::placeMenuEntries(const QList<KQButton *> &entries, int width)
{
    int y = 8;
    for (KQButton *entry : entries) {
        const bool blank = entry->text().trimmed().isEmpty();
        // vexoBlankHidden marks entries this method hid for a blank title, so only those are shown
        // again once a title appears, and an entry hidden for another reason stays hidden.
        if (blank) {
            // A blank entry is not shown (one that a hook hid stays hidden either way).
            if (!entry->isHidden()) {
                entry->hide();
                entry->setProperty("vexoBlankHidden", true);
            }
            continue;
        }
        if (entry->property("vexoBlankHidden").toBool()) {
            entry->setProperty("vexoBlankHidden", QVariant());
            entry->show();
        }
        if (entry->isHidden())
            continue;
        placeView(entry, QRect(10, y, width - 20, 30));
        y += 38;
    }
    return y;
}

// The information window is made by showMeetingInfo and not added to this window's views, so it is
// deleted here.
JQConfMainWindow::~JQConfMainWindow()
{
    if (m_infoWindow)
        delete m_infoWindow.data();
}

// The new button sends action to this window, where performAction matches it.
KQButton *JQConfMainWindow::makeButton(const QString &title, const QString &action)
{
    auto *b = new KQButton;
    b->setTitle(title);
    b->setTarget(this);
    b->setAction(action);
    return b;
}

// Records the button under its type and in m_buttonOrder, which is the order in which
// layoutToolbar places and folds buttons.
KQToolbarButton *JQConfMainWindow::addToolbarButton(int type, const QString &title, const QString &action)
{
    auto *b = new KQToolbarButton;
    b->setTitle(title);
    b->setTarget(this);
    b->setAction(action);
    b->setProperty("vexoButtonType", type);
    addSubview(m_container, b);
    m_buttons.insert(type, b);
    m_buttonOrder << type;
    return b;
}

// Tiles follow the engine's participant order for the first kMaxTiles IDs; an ID without a tile
// yet is skipped.
QList<JQConfVideoTileView *> JQConfMainWindow::tiles() const
{
    QList<JQConfVideoTileView *> out;
    for (unsigned int id : m_engine.participantIDs(kMaxTiles))
        if (auto *t = m_tiles.value(id))
            out << t;
    return out;
}

// Compares with the title last set, kept in vexoTitleKey, so the button is retitled only when the
// text refresh computes changes, not on every stateChanged.
void JQConfMainWindow::setTitleIfChanged(Button *button, const QString &title)
{
    if (button && button->property("vexoTitleKey").toString() != title) {
        button->setProperty("vexoTitleKey", title);
        button->setTitle(title);
    }
}

void JQConfMainWindow::refresh()
{
    // After teardown the window shows nothing more, and engine changes are ignored.
    if (m_tearingDown)
        return;
    const auto me = m_engine.self();
    const bool host = me && me->isHost();
    // False without a self entry, so the share button then offers Share Screen.
    const bool selfSharing = me && m_engine.sharingUserID() == me->getUserID();
    setTitleIfChanged(m_buttons.value(VexoSDKButtonType_Audio),
                      text(me && !me->isAudioMuted() ? QStringLiteral("Mute") : QStringLiteral("Unmute")));
    setTitleIfChanged(m_buttons.value(VexoSDKButtonType_Video),
                      text(me && me->isVideoOn() ? QStringLiteral("Stop Video") : QStringLiteral("Start Video")));
    setTitleIfChanged(m_buttons.value(VexoSDKButtonType_Share),
                      text(selfSharing ? QStringLiteral("Stop Share") : QStringLiteral("Share Screen")));
    setTitleIfChanged(m_buttons.value(VexoSDKButtonType_Record),
                      text(m_engine.isRecording() ? QStringLiteral("Stop Recording") : QStringLiteral("Record")));
    // The host's leave button reads End; in performAction its click opens the leave menu.
    setTitleIfChanged(m_leaveButton, text(host ? QStringLiteral("End") : QStringLiteral("Leave")));
    setTitleIfChanged(m_lockMeeting, text(m_engine.isMeetingLocked() ? QStringLiteral("Unlock Meeting") : QStringLiteral("Lock Meeting")));
    // Meeting control is the host's and co-host's (it acts for everyone): not offered to others.
    const bool controls = me && (host || me->getUserRole() == VexoSDKUserRole_CoHost);
    // vexoRoleHidden marks a hide done by this role check; only such a hide is undone when the
    // role allows control again, so a Meeting Control button hidden for another reason stays
    // hidden.
    if (!controls && !m_meetingControl->isHidden()) {
        m_meetingControl->hide();
        m_meetingControl->setProperty("vexoRoleHidden", true);
        m_controlMenu->hide();
    } else if (controls && m_meetingControl->property("vexoRoleHidden").toBool()) {
        m_meetingControl->setProperty("vexoRoleHidden", QVariant());
        m_meetingControl->show();
    }

    m_infoButton->setVisible(!m_engine.config().hideMainWindowMeetingInfo);
    m_recordingLabel->setVisible(m_engine.isRecording());
    m_recordingLabel->setText(QStringLiteral("\u25CF ") + text(QStringLiteral("Recording in progress")));

    // Unstable connection: the banner first, then its text (whose hook may hide the banner).
    bool poor = false;
    // The connection counts as poor when any component from audio to share reports Bad for sending
    // or receiving.
    for (int c = VexoSDKConnectionComponent_Audio; c <= VexoSDKConnectionComponent_Share; ++c)
        for (bool sending : {false, true})
            poor = poor || m_engine.connectionQuality(c, sending) == VexoSDKConnectionQuality_Bad;
    // Acts only when the state flips, so the banner text is set once per change and not on every
    // refresh.
    if (poor != m_bannerShown) {
        m_bannerShown = poor;
        if (poor) {
            m_banner->show();
            m_bannerField->setStringValue(text(QStringLiteral("Your internet connection is unstable")));
        } else {
            m_bannerField->setStringValue(QString());
            m_banner->hide();
        }
    }

    // Tiles and panel rows: the first participants only, updated in place.
    const QList<unsigned int> ids = m_engine.participantIDs(std::max(kMaxTiles, kMaxRows));
    // One list serves both tiles and rows: it is long enough for the larger of the two limits, and
    // each takes its own prefix.
    refreshTiles(ids.mid(0, kMaxTiles));

    // Share view.
    const unsigned int sharer = m_engine.sharingUserID();
    // Zero means nobody shares; the stop button shows only while the local user shares.
    m_shareView->setVisible(sharer != 0);
    if (sharer) {
        auto u = m_engine.user(sharer);
        m_shareView->sharerName = u ? u->getUserName() : QString();
        m_stopShare->setVisible(selfSharing);
        m_shareView->update();
    }

    refreshRows(ids);
    // Layout runs last, after the visibility of the share view, the tiles and the rows is settled.
    layoutViews();
}

void JQConfMainWindow::refreshTiles(const QList<unsigned int> &ids)
{
    // Tiles of users no longer among the first IDs are deleted first; then each shown ID gets its
    // existing tile or a new one.
    const QSet<unsigned int> shown(ids.begin(), ids.end());
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        if (!shown.contains(it.key())) {
            delete it.value();
            it = m_tiles.erase(it);
        } else {
            ++it;
        }
    }
    for (unsigned int id : ids) {
        auto u = m_engine.user(id);
        JQConfVideoTileView *tile = m_tiles.value(id);
        if (!tile) {
            tile = new JQConfVideoTileView(id);
            addSubview(m_mainView, tile);
            // A new tile goes under its siblings, so the share view, banner, menus and notice
            // added earlier stay above it.
            tile->lower();
            m_tiles.insert(id, tile);
        }
        // The tile's name gets one role tag, Host before Co-host, plus (Me) for the local user;
        // initialsOf skips these tags.
        QString name = u->getUserName();
        if (u->isHost())
            name += QLatin1Char(' ') + text(QStringLiteral("(Host)"));
        else if (u->isCoHost())
            name += QLatin1Char(' ') + text(QStringLiteral("(Co-host)"));
        if (u->isMySelf())
            name += QLatin1Char(' ') + text(QStringLiteral("(Me)"));
        tile->setState(name, u->isAudioMuted(), u->isVideoOn(), u->isRaisingHand(), u->isSpotlighted(),
                       m_engine.sharingUserID() == id);
    }
}

// With 3 participants, 2 waiting users and more rows free, the rows are the 3 participants, 2
// waiting entries and no count row. When the list is cut, the last row reads "+ N", with N the
// participants and waiting users left out, so there can be one row more than kMaxRows.
void JQConfMainWindow::refreshRows(const QList<unsigned int> &ids)
{
    // The rows' texts and colours, participants first, then the waiting room; a last row counts
    // whoever does not fit.
    QList<QPair<QString, QString>> rows;
    for (unsigned int id : ids) {
        if (rows.size() >= kMaxRows)
            break;
        auto u = m_engine.user(id);
        QString line = u->getUserName();
        if (u->isHost())
            line += QLatin1Char(' ') + text(QStringLiteral("(Host)"));
        if (u->isMySelf())
            line += QLatin1Char(' ') + text(QStringLiteral("(Me)"));
        line += u->isAudioMuted() ? QStringLiteral("  [muted]") : QString();
        rows << qMakePair(line, QStringLiteral("color:white;"));
    }
    // Waiting users get only the rows that participants left free; room is clamped at zero.
    const int room = kMaxRows - rows.size();
    for (unsigned int id : m_engine.waitingRoomIDs(std::max(0, room))) {
        auto u = m_engine.waitingRoomUser(id);
        rows << qMakePair(text(QStringLiteral("Waiting Room")) + QStringLiteral(": ") + (u ? u->getUserName() : QString()),
                          QStringLiteral("color:#F5A623;"));
    }
    // total counts everyone, shown or not, so total minus the rows shown is how many do not fit.
    const int total = m_engine.participantCount() + m_engine.waitingRoomCount();
    if (total > rows.size())
        rows << qMakePair(QStringLiteral("+ %1").arg(total - rows.size()), QStringLiteral("color:#A0A0A0;"));

    // Existing rows take the new texts; only the difference in count is created or deleted.
    while (m_plistRows.size() > rows.size())
        delete m_plistRows.takeLast();
    for (int i = 0; i < rows.size(); ++i) {
        if (i == m_plistRows.size()) {
            auto *row = new KQLabel;
            addSubview(m_plist, row);
            m_plistRows << row;
        }
        KQLabel *row = m_plistRows[i];
        // Style and text are set only when they differ, so an unchanged row is not restyled on
        // each refresh.
        if (row->styleSheet() != rows[i].second)
            row->setStyleSheet(rows[i].second);
        if (row->stringValue() != rows[i].first)
            row->setStringValue(rows[i].first);
    }
}

// The current row texts, in display order.
QStringList JQConfMainWindow::participantRowTexts() const
{
    QStringList out;
    for (const KQLabel *row : m_plistRows)
        out << row->stringValue();
    return out;
}

void JQConfMainWindow::layoutViews()
{
    if (!m_mainView)
        return;
    // The window's top bar and panel; the main view (the video area) takes the rest. Below, W
    // and H are the main view's width and height.
    const int windowW = width(), windowH = height();
    // The panel's visibility decides the main view's width, so it is read before anything is
    // placed.
    const bool panel = !m_plist->isHidden();
    placeView(m_infoButton, QRect(8, 6, 24, 24));
    placeView(m_topicLabel, QRect(40, 6, std::max(0, windowW / 2 - 40), 24));
    placeView(m_recordingLabel, QRect(windowW - 150, 6, 140, 24));
    // With the panel open in a 960-wide window, the main view is 700 wide; its height is the
    // window's height minus the 36-pixel top bar.
    m_mainView->setGeometry(0, kTopBar, std::max(0, windowW - (panel ? kPanel : 0)), std::max(0, windowH - kTopBar));
    const int W = m_mainView->width(), H = m_mainView->height();
    placeView(m_banner, QRect(W / 2 - 180, 4, 360, 28));
    placeView(m_bannerField, QRect(0, 0, 360, 28));

    placeView(m_toolbar, QRect(0, H - kToolbar, W, kToolbar));
    // The toolbar is laid out before the menus below, which use its button positions and the
    // folded list it fills.
    layoutToolbar(W);

    const int gridW = W;
    if (panel) {
        // Rows stack 26 pixels apart, starting at 10, and the bottom bar's invite and Meeting
        // Control buttons sit in the panel's last 48 pixels.
        placeView(m_plist, QRect(windowW - kPanel, kTopBar, kPanel, windowH - kTopBar));
        const int ph = windowH - kTopBar;
        int y = 10;
        for (auto *row : m_plistRows) {
            row->setGeometry(12, y, kPanel - 24, 22);
            y += 26;
        }
        placeView(m_plistBottom, QRect(0, ph - 48, kPanel, 48));
        placeView(m_plistInvite, QRect(10, 8, 110, 32));
        placeView(m_meetingControl, QRect(130, 8, 120, 32));
    }

    // Video area: the share view on top while someone shares, the tiles in a grid.
    QRect area(8, 4, gridW - 16, H - kToolbar - 12);
    if (!m_shareView->isHidden()) {
        // While someone shares, the share view takes the top two thirds of the area, and the tiles
        // go in one row beneath it.
        const QRect shareRect(area.left(), area.top(), area.width(), area.height() * 2 / 3);
        placeView(m_shareView, shareRect);
        placeView(m_optimize, QRect(12, 12, 220, 28));
        placeView(m_stopShare, QRect(shareRect.width() - 112, 12, 100, 28));
        area.setTop(shareRect.bottom() + 8);
    }
    const QList<JQConfVideoTileView *> list = tiles();
    const int n = list.size();
    if (n > 0) {
        // Without a share the grid is about square: 5 tiles give 3 columns and 2 rows. With
        // 8-pixel gaps, a 684-wide area gives columns of (684 - 16) / 3 = 222 pixels.
        const int cols = !m_shareView->isHidden() ? n : int(std::ceil(std::sqrt(double(n))));
        const int rows = (n + cols - 1) / cols;
        const int tw = (area.width() - (cols - 1) * 8) / cols;
        const int th = (area.height() - (rows - 1) * 8) / rows;
        for (int i = 0; i < n; ++i) {
            const int r = i / cols, c = i % cols;
            placeView(list[i], QRect(area.left() + c * (tw + 8), area.top() + r * (th + 8), tw, th));
        }
    }

    // Menus above their buttons, inside the view (a menu wider than the room left of its button
    // ends at the view's right edge, still over the button).
    const auto aboveButton = [&](QWidget *button, int menuW, int h, int left) {
        // Starts the menu left of the button's x by left, clamps x between 0 and W - menuW - 4,
        // and puts the menu h + 6 above the toolbar. With W 900, a button at 700, width 300 and
        // left 100, x is min(600, 596) = 596.
        const QPoint at = button->mapTo(m_mainView, QPoint(0, 0));
        return QRect(std::max(0, std::min(at.x() - left, W - menuW - 4)), H - kToolbar - h - 6, menuW, h);
    };
    if (auto *more = m_buttons.value(VexoSDKButtonType_More)) {
        QList<KQButton *> entries;
        // More's menu lists the folded buttons' entries first, in toolbar order, and then the
        // live-stream entries.
        for (int type : m_folded)
            entries << m_foldEntries.value(type);
        entries << m_liveTitle << m_liveStart << m_learnMore;
        const int h = placeMenuEntries(entries, 300);
        placeView(m_liveMenu, aboveButton(more, 300, h, 100));
    }
    if (m_leaveButton) {
        const int h = placeMenuEntries({m_endMenuButton, m_leaveMenuButton, m_leaveMenuCancel}, 200);
        placeView(m_leaveMenu, aboveButton(m_leaveButton, 200, h, 60));
    }
    if (panel) {
        // In the panel, above its Meeting Control button, right-aligned with it.
        const int h = placeMenuEntries({m_muteAll, m_unmuteAll, m_lockMeeting}, 200);
        const QRect b(m_meetingControl->mapTo(m_plist, QPoint(0, 0)), m_meetingControl->size());
        // The menu's right edge lines up with the button's right edge, kept within the panel, and
        // its bottom sits 4 pixels above the button.
        placeView(m_controlMenu, QRect(std::max(0, std::min(b.right() + 1 - 200, kPanel - 200)), b.top() - h - 4, 200, h));
    } else {
        // Without the panel the control menu has no place, so it is hidden.
        m_controlMenu->hide();
    }
    placeView(m_invitePanel, QRect(W / 2 - 220, H / 2 - 40, 440, 80));
    // The notice sits centred above the toolbar, at most 440 wide and never closer than 8 pixels
    // to the view's left or top.
    placeView(m_notice, QRect(std::max(8, W / 2 - 220), std::max(8, H - kToolbar - 90), std::min(440, W - 16), 60));
}

void JQConfMainWindow::layoutToolbar(int W)
{
    // The buttons on offer (not hidden by the configuration), as many as the toolbar holds whole;
    // the rest fold from the right into More's menu, More and Leave/End staying on the toolbar
    // (More also when hidden otherwise: it then holds buttons the user needs).
    const QSet<int> &hidden = m_engine.config().hiddenButtons;
    QList<int> shown;
    for (int type : m_buttonOrder)
        if (!hidden.contains(type))
            shown << type;
    const int slot = kButtonW + kButtonGap;
    // room counts whole slots, and the last button needs no gap, hence + kButtonGap. In a 960 main
    // view room is (960 - 16 + 6) / 90 = 10, so of the 11 buttons only Summary folds; with the
    // panel open, 700 gives 7, and Record, Captions, Breakout Rooms and Summary fold.
    const int room = std::max(0, (W - 2 * kToolbarInset + kButtonGap) / slot);
    QList<int> folded;
    // When buttons must fold, a More hidden by configuration comes back just before Leave, or at
    // the end if Leave is absent.
    if (shown.size() > room && !shown.contains(VexoSDKButtonType_More)) {
        const int leave = shown.indexOf(VexoSDKButtonType_Leave);
        shown.insert(leave < 0 ? shown.size() : leave, VexoSDKButtonType_More);
    }
    // Folding goes from the right and prepends, so m_folded keeps toolbar order; More and Leave
    // are never folded, so both remain even when room is smaller than two.
    for (int i = shown.size() - 1; i >= 0 && shown.size() > room; --i) {
        const int type = shown.at(i);
        if (type == VexoSDKButtonType_More || type == VexoSDKButtonType_Leave)
            continue;
        folded.prepend(shown.takeAt(i));
    }
    m_folded = folded;
    for (int type : m_buttonOrder)
        m_buttons.value(type)->setVisible(shown.contains(type));

    // The container is as wide as the shown buttons with gaps between them, and it is centred both
    // across and down the toolbar.
    const int cw = shown.size() * slot - kButtonGap;
    placeView(m_container, QRect(std::max(0, (W - cw) / 2), (kToolbar - kButtonH) / 2, cw, kButtonH));
    int x = 0;
    for (int type : shown) {
        placeView(m_buttons.value(type), QRect(x, 0, kButtonW, kButtonH));
        x += slot;
    }

    // More's menu: an entry per folded button, with the button's title; the others' are hidden.
    for (int type : m_buttonOrder) {
        // An entry is made the first time its button folds and is then kept, hidden while the
        // button is on the toolbar; a folded entry takes its button's current title.
        const bool isFolded = folded.contains(type);
        KQButton *entry = m_foldEntries.value(type);
        if (!entry && !isFolded)
            continue;
        if (!entry) {
            entry = makeButton(QString(), QStringLiteral("onFoldedButtonClicked:"));
            entry->setProperty("vexoButtonType", type);
            entry->hide();
            addSubview(m_liveMenu, entry);
            closesMenu(m_liveMenu, entry);
            m_foldEntries.insert(type, entry);
        }
        const QString title = m_buttons.value(type)->title();
        if (isFolded && entry->title() != title)
            entry->setTitle(title);
        entry->setVisible(isFolded);
    }
}

// Null unless the button is folded right now, even if its entry exists.
KQButton *JQConfMainWindow::foldedEntry(int buttonType) const
{
    return m_folded.contains(buttonType) ? m_foldEntries.value(buttonType) : nullptr;
}

void JQConfMainWindow::showNotice(const QString &message)
{
    m_notice->setStringValue(message);
    m_notice->show();
    m_notice->raise();
    // Each notice bumps the serial, so a timer from an earlier notice finds a newer serial and
    // leaves the newer notice up.
    const int serial = ++m_noticeSerial;
    Scheduler::instance().after(kNoticeMs, this, [this, serial] {
        if (serial == m_noticeSerial)
            m_notice->hide();
    });
}

void JQConfMainWindow::resizeEvent(QResizeEvent *event)
{
    // Every resize lays all views out again.
    Window::resizeEvent(event);
    layoutViews();
}

void JQConfMainWindow::closeEvent(QCloseEvent *event)
{
    // During teardown the close goes through; otherwise the close box only sends the close
    // button's action.
    if (m_tearingDown) {
        event->accept();
        return;
    }
    // The window's close box is the SDK's close button.
    event->ignore();
    m_closeButton->sendAction(m_closeButton->action(), this);
}

// The flag is set before close, so closeEvent accepts and refresh stops; the info window is closed
// along with it.
void JQConfMainWindow::teardown()
{
    m_tearingDown = true;
    if (m_infoWindow)
        m_infoWindow->close();
    close();
}

// Shows or hides the panel and lays out again at once, since the main view's width depends on it.
void JQConfMainWindow::showParticipantsPanel(bool show)
{
    m_plist->setVisible(show);
    layoutViews();
}

void JQConfMainWindow::showMeetingInfo(bool show)
{
    if (!show) {
        if (m_infoWindow)
            m_infoWindow->close();
        return;
    }
    if (!m_infoWindow) {
        m_infoWindow = new KQMeetingInfoWindow;
        m_infoWindow->setTitle(text(QStringLiteral("Meeting Information")));
    }
    QList<QPair<QString, QString>> rows;
    rows << qMakePair(text(QStringLiteral("Meeting ID")), m_engine.meetingProperty(VexoSDKMeetingProperty_MeetingNumber));
    rows << qMakePair(text(QStringLiteral("Host")), m_engine.meetingProperty(VexoSDKMeetingProperty_HostName));
    const QString password = m_engine.meetingProperty(VexoSDKMeetingProperty_Password);
    // A null passcode leaves the Passcode row out, while an empty one still shows it.
    if (!password.isNull())
        rows << qMakePair(text(QStringLiteral("Passcode")), password);
    rows << qMakePair(text(QStringLiteral("Invite Link")), m_engine.meetingProperty(VexoSDKMeetingProperty_JoinMeetingURL));
    rows << qMakePair(text(QStringLiteral("Participant ID")), QString::number(m_engine.selfID()));
    m_infoWindow->setRows(rows);
    m_infoWindow->makeKeyAndOrderFront();
}

void JQConfMainWindow::showInvitePanel()
{
    m_invitePanel->setStringValue(text(QStringLiteral("Invite Link")) + QStringLiteral(":\n")
                                  + m_engine.meetingProperty(VexoSDKMeetingProperty_JoinMeetingURL));
    // Each call toggles the panel and refreshes the link text.
    m_invitePanel->setVisible(m_invitePanel->isHidden());
    m_invitePanel->raise();
}

// Maps each action string to its effect and returns true when it knows the action, false
// otherwise.
bool JQConfMainWindow::performAction(const QString &action, Button *sender)
{
    if (action == QLatin1String("onAudioButtonClicked:")) {
        m_engine.uiAudioButtonClicked();
    } else if (action == QLatin1String("onAudioMenuButtonClicked:")) {
        m_engine.uiAudioMenuClicked();
    } else if (action == QLatin1String("onVideoButtonClicked:")) {
        m_engine.uiVideoButtonClicked();
    } else if (action == QLatin1String("onParticipantsButtonClicked:")
               || action == QLatin1String("onParticipantsMenuClicked:")) {
        showParticipantsPanel(m_plist->isHidden());
    } else if (action == QLatin1String("onShareButtonClicked:")) {
        m_engine.uiShareButtonClicked();
    } else if (action == QLatin1String("onStopShareClicked:")) {
        m_engine.stopSelfShare();
    } else if (action == QLatin1String("onInviteButtonClicked:")) {
        m_engine.uiInviteButtonClicked();
    } else if (action == QLatin1String("onRecordButtonClicked:")) {
        // A refused record says why, in the window (the SDK's own notice).
        if (m_engine.uiRecordButtonClicked() == VexoSDKError_NoPermission)
            showNotice(text(QStringLiteral("Only the host, or a participant the host allows, can record this meeting")));
    } else if (action == QLatin1String("onFoldedButtonClicked:")) {
        // An entry of a button folded into More: the button's own click (its hooks, its action).
        hideMenus();
        // Clicks the real toolbar button, so the same action and any hook on it run as they would
        // from the toolbar.
        if (auto *b = sender ? m_buttons.value(sender->property("vexoButtonType").toInt()) : nullptr)
            b->click();
    } else if (action == QLatin1String("onMoreButtonClicked:")) {
        // Whether to open is read before hideMenus closes every menu, so a second click leaves
        // More's menu closed; layout runs so the entries are placed before the menu shows.
        const bool open = m_liveMenu->isHidden();
        hideMenus();
        m_liveMenu->setVisible(open);
        layoutViews();
        m_liveMenu->raise();
    } else if (action == QLatin1String("onLiveStreamSettingsClicked:")) {
        hideMenus();
        m_engine.uiLiveStreamSettingsChosen();
    } else if (action == QLatin1String("onLiveStreamMenuAction:")) {
        hideMenus();
        // With disableCustomLiveStreamAction set, the entry only closes the menu.
        if (!m_engine.config().disableCustomLiveStreamAction)
            m_engine.uiLiveStreamMenuChosen();
    } else if (action == QLatin1String("onLeaveButtonClicked:")) {
        const auto me = m_engine.self();
        // A host gets the leave menu; anyone else leaves at once.
        if (me && me->isHost()) {
            const bool open = m_leaveMenu->isHidden();
            hideMenus();
            m_leaveMenu->setVisible(open);
            m_leaveMenu->raise();
        } else {
            m_engine.uiLeaveChosen(VexoSDKLeaveMeetingCmd_Leave);
        }
    } else if (action == QLatin1String("onMenuAction:")) {
        hideMenus();
        const QVariant cmd = sender ? sender->property("vexoLeaveCmd") : QVariant();
        // A sender without vexoLeaveCmd makes this an unknown action.
        if (!cmd.isValid())
            return false;
        m_engine.uiLeaveChosen(cmd.toInt());
    } else if (action == QLatin1String("onLeaveMenuCancel:")) {
        hideMenus();
    } else if (action == QLatin1String("onCloseButtonClick:")) {
        // The host's close asks what the leave menu asks (End for all, Leave, Cancel): leaving at
        // once would leave the meeting running without a host.
        const auto me = m_engine.self();
        if (me && me->isHost()) {
            hideMenus();
            m_leaveMenu->show();
            m_leaveMenu->raise();
            makeKeyAndOrderFront();
        } else {
            m_engine.uiLeaveChosen(VexoSDKLeaveMeetingCmd_Leave);
        }
    } else if (action == QLatin1String("onMeetingInfoButtonClicked:")) {
        showMeetingInfo(true);
    } else if (action == QLatin1String("onMeetingControlClicked:")) {
        const bool open = m_controlMenu->isHidden();
        hideMenus();
        // The control menu opens only while the panel shows, since it is placed inside the panel.
        m_controlMenu->setVisible(open && !m_plist->isHidden());
        m_controlMenu->raise();
    } else if (action == QLatin1String("onMuteAllClicked:")) {
        hideMenus();
        m_engine.actionMeeting(VexoSDKActionCmd_MuteAudio, 0, false);
    } else if (action == QLatin1String("onUnmuteAllClicked:")) {
        hideMenus();
        m_engine.actionMeeting(VexoSDKActionCmd_UnMuteAudio, 0, false);
    } else if (action == QLatin1String("onLockMeetingClicked:")) {
        hideMenus();
        // The command follows the current lock state, so the entry toggles the lock.
        m_engine.actionMeeting(m_engine.isMeetingLocked() ? VexoSDKActionCmd_UnlockMeeting : VexoSDKActionCmd_LockMeeting, 0, false);
    } else if (action == QLatin1String("onOptimizeClicked:") || action == QLatin1String("onLearnMoreClicked:")
               || action == QLatin1String("onCaptionButtonClicked:")
               || action == QLatin1String("onBreakoutRoomsClicked:") || action == QLatin1String("onSummaryClicked:")) {
        // Offered by the window, not simulated.
    } else {
        return false;
    }
    return true;
}

}  // namespace VexoSDKUI
