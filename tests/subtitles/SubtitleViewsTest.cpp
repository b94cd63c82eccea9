// The subtitle views: the strip's frames and its following of the meeting view, colours, rows
// and notices; the settings panel's marks and handlers; the cell; the transcription panel's host
// bar, forms, scroll pause and export; the pop-up list's notices and merge; the end notice.

#include "subtitles/SubtitleText.h"
#include "subtitles/SubtitlesCell.h"
#include "subtitles/SubtitlesListView.h"
#include "subtitles/SubtitlesPopView.h"
#include "subtitles/SubtitlesStateModel.h"
#include "subtitles/SubtitlesView.h"

#include "../main/SdkStandIn.h"
#include "TestSupport.h"
#include "UiFixtures.h"

#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "uikit/CTToast.h"
#include "uikit/KQButton.h"
#include "uikit/KQLabel.h"
#include "uikit/KQWindow.h"
#include "uikit/TRVMainWindow.h"
#include "uikit/TRVViewHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextEdit>

using TestSupport::pixelIs;

namespace {

// A finished row (IsPGS "0") stamped 10:00:00. The display name defaults to the user id.
SubtitlesMessageModel row(const QString &user, const QString &msg, const QString &name = QString())
{
    SubtitlesMessageModel m;
    m.UserId = user;
    m.UserName = name.isEmpty() ? user : name;
    m.Msg = msg;
    m.SendTime = QStringLiteral("10:00:00");
    m.IsPGS = QStringLiteral("0");
    return m;
}

// Posts a row the same way the messaging manager announces one, in the "object" entry of userInfo.
void postRow(const char *name, const SubtitlesMessageModel &r)
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(name), nullptr, {{QStringLiteral("object"), QVariant::fromValue(r)}});
}

// Posts a subtitle or summary switch with the on/off state as its "object".
void postSwitch(const char *name, bool on)
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(name), nullptr, {{QStringLiteral("object"), on}});
}

// Advances the test scheduler by one frame period, so any pending SubtitleFrameGate runs.
void frame() { TestSupport::scheduler().advance(SubtitleFrameGate::kFrameMs); }

/// Pixels of `image` inside `area` within `tolerance` of `colour` in each channel.
int pixelsNear(const QImage &image, const QRect &area, const QColor &colour, int tolerance = 24)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts only if all three channels are within the tolerance.
            n += qAbs(c.red() - colour.red()) <= tolerance && qAbs(c.green() - colour.green()) <= tolerance && qAbs(c.blue() - colour.blue()) <= tolerance;
        }
    return n;
}

// Stores preferences with the given font, colour and position, and defaults for the rest.
void savePrefs(double font, const QString &colour, qint64 position)
{
    SubtitlesStateModel p;
    p.fontSize = font;
    p.textColor = colour;
    p.position = position;
    p.save();
}

/// A meeting record on the SDK bridge, and a meeting view with a toolbar along its bottom.
class SubtitleViews : public ::testing::Test
{
protected:
    // The record the views read through TRVSDKHelper.
    std::shared_ptr<TRVMessageMeeting> meeting = std::make_shared<TRVMessageMeeting>();
    QWidget meetingView;
    QWidget *toolbar = new QWidget(&meetingView);
    QWidget mainWindow;

    void SetUp() override
    {
        Bundle::mainBundle().setLanguage(QStringLiteral("en"));
        TRVSDKHelper::sharedHelper().setMeetingInfo(meeting);
        meetingView.resize(800, 600);
        // The toolbar's top at y 540 is the edge the strip sits on when at the bottom.
        toolbar->setGeometry(0, 540, 800, 60);
        meetingView.show();
        mainWindow.resize(900, 700);
        mainWindow.show();
        // The main window is registered for views that look it up. TearDown clears it and the
        // meeting record again.
        TRVMainWindow::setMainWindow(&mainWindow);
    }
    void TearDown() override
    {
        TRVMainWindow::setMainWindow(nullptr);
        TRVSDKHelper::sharedHelper().setMeetingInfo(nullptr);
    }
    QStringList toasts() const { return TestSupport::toastTexts(); }
    SubtitlesView *strip()
    {
        // The strip starts at the frame for the stored position above a toolbar at 540. It is
        // given the meeting view and toolbar so it can follow their size and visibility.
        auto *s = new SubtitlesView(SubtitlesView::stripFrame(meetingView.size(), 540, SubtitlesStateModel::get().position),
                                    &meetingView, toolbar, &meetingView);
        s->show();
        return s;
    }
};

}  // namespace

// ---- shared texts ----------------------------------------------------------------------------------

TEST(SubtitleTextTest, NameRuleAndExportName)
{
    // Eleven characters are kept whole. A twelfth shortens the name to eleven plus "..".
    EXPECT_EQ(SubtitleText::displayName(QStringLiteral("abcdefghijk")), QStringLiteral("abcdefghijk"));
    EXPECT_EQ(SubtitleText::displayName(QStringLiteral("abcdefghijkl")), QStringLiteral("abcdefghijk.."));
    // The name, three spaces, then the send time.
    EXPECT_EQ(SubtitleText::nameLine(row("A", "x", "Ann")), QStringLiteral("Ann   10:00:00"));
    // The export name is topic, then time, then ".txt". '/' and control characters (newline, tab,
    // NUL) each become '_', while dots stay. An empty topic leaves only the time.
    const struct { QString topic, time, name; } rows[] = {
        {QStringLiteral("Weekly"), QStringLiteral("2026-12-15 08:00:00"), QStringLiteral("Weekly2026-12-15 08:00:00.txt")},
        {QStringLiteral("../etc/passwd"), QStringLiteral("t"), QStringLiteral(".._etc_passwdt.txt")},
        {QStringLiteral("a\nb\tc") + QChar(0) + QStringLiteral("d"), QString(), QStringLiteral("a_b_c_d.txt")},
        {QString(), QStringLiteral("t"), QStringLiteral("t.txt")},
    };
    for (const auto &r : rows)
        EXPECT_EQ(SubtitleText::exportFileName(r.topic, r.time), r.name);
}

TEST(SubtitleTextTest, FrameGateRunsOncePerFrame)
{
    QObject owner;
    int runs = 0;
    auto *gate = new SubtitleFrameGate(&owner, [&] { ++runs; });
    // Fifty marks before a frame run the callback once, and not until the frame.
    for (int i = 0; i < 50; ++i)
        gate->mark();
    EXPECT_EQ(runs, 0);
    frame();
    EXPECT_EQ(runs, 1);
    gate->mark();
    delete gate;  // the guard: nothing runs after its owner is gone
    frame();
    EXPECT_EQ(runs, 1);
}

// ---- the strip -------------------------------------------------------------------------------------

TEST(SubtitlesStripFrames, MirroredTableAndPlacement)
{
    // Position 101 is the bottom layout: name at y 20, folding tab at the top, close and setting
    // buttons at y 0. Position 102 mirrors it, and so does the unknown position 7. Close sits at W
    // − 47, setting at W − 83, and the 120-wide tab is centred at (W − 120) / 2.
    const struct
    {
        int W, H;
        qint64 position;
        QRect name, scroll, folding, close, setting, unfold;
    } rows[] = {
        {800, 100, 101, {15, 20, 800, 25}, {0, 45, 800, 55}, {340, 0, 120, 20}, {753, 0, 32, 32}, {717, 0, 32, 32}, {340, 80, 120, 20}},
        {800, 100, 102, {15, 0, 800, 25}, {0, 25, 800, 55}, {340, 80, 120, 20}, {753, 68, 32, 32}, {717, 68, 32, 32}, {340, 0, 120, 20}},
        {400, 100, 7, {15, 0, 400, 25}, {0, 25, 400, 55}, {140, 80, 120, 20}, {353, 68, 32, 32}, {317, 68, 32, 32}, {140, 0, 120, 20}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.position);
        const SubtitlesView::Frames f = SubtitlesView::childFrames(r.W, r.H, r.position);
        EXPECT_EQ(f.userNameLbl, r.name);
        EXPECT_EQ(f.scrollView, r.scroll);
        EXPECT_EQ(f.foldingBtn, r.folding);
        EXPECT_EQ(f.closeBtn, r.close);
        EXPECT_EQ(f.settingBtn, r.setting);
        EXPECT_EQ(f.unfoldBtn, r.unfold);
    }
    // At the bottom, the strip's lower edge meets the toolbar top: 540 − 100 = 440. With no
    // toolbar it is 600 − 100 = 500. At the top it is 0.
    EXPECT_EQ(SubtitlesView::stripFrame(QSize(800, 600), 540, 101), QRect(0, 440, 800, 100));
    // Without a toolbar the strip sits on the view's bottom edge, never above the view.
    EXPECT_EQ(SubtitlesView::stripFrame(QSize(800, 600), std::nullopt, 101), QRect(0, 500, 800, 100));
    EXPECT_EQ(SubtitlesView::stripFrame(QSize(800, 600), 540, 102), QRect(0, 0, 800, 100));
}

TEST_F(SubtitleViews, StripFollowsTheMeetingViewAndToolbar)
{
    SubtitlesView *s = strip();
    EXPECT_EQ(s->geometry(), QRect(0, 440, 800, 100));
    EXPECT_EQ(s->closeButton()->geometry(), QRect(753, 0, 32, 32));
    // Hiding the toolbar drops the strip to the view's bottom edge, and showing it lifts the strip
    // again.
    toolbar->hide();
    EXPECT_EQ(s->geometry(), QRect(0, 500, 800, 100));
    toolbar->show();
    EXPECT_EQ(s->geometry(), QRect(0, 440, 800, 100));
    // The toolbar moves to 640 and the view widens to 1000, so the strip becomes 1000 wide at 640
    // − 100 = 540, and close moves to 1000 − 47.
    toolbar->setGeometry(0, 640, 1000, 60);
    meetingView.resize(1000, 700);
    EXPECT_EQ(s->geometry(), QRect(0, 540, 1000, 100));
    EXPECT_EQ(s->closeButton()->geometry(), QRect(953, 0, 32, 32));

    // At the top nothing follows the toolbar.
    savePrefs(14, QStringLiteral("#ffffff"), 102);
    // Rereads the stored position. At the top, the buttons move down to y 68 (100 − 32).
    s->refreshPosition();
    EXPECT_EQ(s->geometry(), QRect(0, 0, 1000, 100));
    EXPECT_EQ(s->closeButton()->geometry(), QRect(953, 68, 32, 32));
    toolbar->hide();
    EXPECT_EQ(s->y(), 0);

    // The toolbar going first leaves a strip that still works.
    delete toolbar;
    toolbar = nullptr;
    meetingView.resize(900, 600);
    EXPECT_EQ(s->width(), 900);
}

TEST_F(SubtitleViews, StripColoursNoticesAndRows)
{
    // Dark text (#202020) gets a white backdrop at alpha 179. Any other colour gets black. The
    // listening label is marked selected for light text, and the name label takes the text colour.
    const struct { QString colour; bool darkText; } colours[] = {{QStringLiteral("#202020"), true}, {QStringLiteral("#ffffff"), false}, {QStringLiteral("#FF5234"), false}};
    for (const auto &c : colours) {
        savePrefs(14, c.colour, 101);
        SubtitlesView s(QRect(0, 0, 800, 100), nullptr, nullptr);
        EXPECT_EQ(s.backdropColor(), c.darkText ? QColor(255, 255, 255, 179) : QColor(0, 0, 0, 179)) << c.colour.toStdString();
        EXPECT_EQ(s.emptyLbl()->selected(), !c.darkText);
        EXPECT_EQ(s.userNameLbl()->palette().color(QPalette::WindowText), QColor(c.colour));
    }

    // Off at creation: only the not-turned-on text.
    SubtitlesView *s = strip();
    EXPECT_FALSE(s->notOpenLbl()->isHidden());
    EXPECT_TRUE(s->userNameLbl()->isHidden());
    EXPECT_TRUE(s->emptyLbl()->isHidden());
    // On with no rows: listening; the first row hides it.
    postSwitch("subtitlesSwitchHandler", true);
    EXPECT_TRUE(s->notOpenLbl()->isHidden());
    EXPECT_FALSE(s->emptyLbl()->isHidden());
    EXPECT_FALSE(s->textView()->isHidden());

    // Fifty rows within one frame: one repaint, the last row shown; names and texts stay literal.
    for (int i = 0; i < 50; ++i)
        postRow("subtitlesReceiveHandler", row(QStringLiteral("u"), QStringLiteral("line %1").arg(i)));
    // The name "<b>x</b>twelve." is 15 characters long and is cut to eleven plus "..". Tags stay
    // literal because the labels use plain text.
    postRow("subtitlesReceiveHandler", row(QStringLiteral("u"), QStringLiteral("<i>said</i>"), QStringLiteral("<b>x</b>twelve.")));
    EXPECT_TRUE(s->emptyLbl()->isHidden());
    // Rows arriving within one frame are merged into a single repaint on the next frame.
    EXPECT_EQ(s->repaints(), 0);
    frame();
    EXPECT_EQ(s->repaints(), 1);
    EXPECT_EQ(s->userNameLbl()->text(), QStringLiteral("<b>x</b>twe..   10:00:00"));
    EXPECT_EQ(s->userNameLbl()->textFormat(), Qt::PlainText);
    EXPECT_EQ(s->textView()->toPlainText(), QStringLiteral("<i>said</i>"));

    // Folded: rows are still written; the meeting record follows the fold.
    meeting->isShowSubtitles = true;
    s->foldingHandler();
    EXPECT_FALSE(meeting->isShowSubtitles);
    EXPECT_TRUE(s->contentView()->isHidden());
    EXPECT_FALSE(s->unfoldBtn()->isHidden());
    postRow("subtitlesReceiveHandler", row(QStringLiteral("u"), QStringLiteral("while folded")));
    frame();
    EXPECT_EQ(s->textView()->toPlainText(), QStringLiteral("while folded"));
    s->unfoldHandler();
    EXPECT_TRUE(meeting->isShowSubtitles);

    // Close: nothing without closeBlock; with it the block runs and the strip hides, and a hidden
    // strip ignores rows.
    s->closeHandler();
    EXPECT_FALSE(s->isHidden());
    int closes = 0;
    s->closeBlock = [&] { ++closes; };
    s->closeHandler();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(s->isHidden());
    // A hidden strip ignores new rows, so the text still shows the last row received while folded.
    postRow("subtitlesReceiveHandler", row(QStringLiteral("u"), QStringLiteral("ignored")));
    frame();
    EXPECT_EQ(s->textView()->toPlainText(), QStringLiteral("while folded"));

    // Without a meeting record nothing breaks.
    TRVSDKHelper::sharedHelper().setMeetingInfo(nullptr);
    s->show();
    s->foldingHandler();
    postSwitch("subtitlesSwitchHandler", false);
    EXPECT_FALSE(s->notOpenLbl()->isHidden());
}

TEST_F(SubtitleViews, StripPicturesBottomTopFoldedAndOff)
{
    // One spoken row, shared by the picture cases below, on a green meeting view.
    meeting->SubtitleAndSummary.OpenSubtitle = true;
    meeting->subTitlesArr << row(QStringLiteral("A"), QStringLiteral("Good morning, everyone"), QStringLiteral("Ann"));
    TRVView::setBackgroundColor(&meetingView, QColor(0x40, 0x80, 0x40));
    const struct { const char *name; qint64 position; QString colour; bool fold; bool on; bool rows; } rows[] = {
        {"strip_bottom_dark", 101, QStringLiteral("#ffffff"), false, true, true},
        {"strip_top_light", 102, QStringLiteral("#202020"), false, true, true},
        {"strip_folded", 101, QStringLiteral("#ffffff"), true, true, true},
        {"strip_not_on", 101, QStringLiteral("#ffffff"), false, false, true},
        {"strip_listening", 101, QStringLiteral("#ffffff"), false, true, false},
    };
    const QList<SubtitlesMessageModel> spoken = meeting->subTitlesArr;
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        meeting->SubtitleAndSummary.OpenSubtitle = r.on;
        meeting->subTitlesArr = r.rows ? spoken : QList<SubtitlesMessageModel>();
        savePrefs(14, r.colour, r.position);
        SubtitlesView *s = strip();
        if (r.fold)
            s->foldingHandler();
        // Renders the whole meeting view, so pixels around the strip can be checked too.
        const QImage img(TestSupport::renderToPng(&meetingView, QString::fromLatin1(r.name)));
        ASSERT_FALSE(img.isNull());
        const QPoint inside = s->geometry().topLeft() + QPoint(5, 50);
        const QColor green(0x40, 0x80, 0x40);
        if (r.fold) {
            EXPECT_TRUE(pixelIs(img, inside, green));
        } else {
            // White at 0.7 over green, or black at 0.7 over green.
            const QColor expected = r.colour == QLatin1String("#202020") ? QColor(0xd2, 0xdf, 0xd2) : QColor(0x13, 0x26, 0x13);
            EXPECT_TRUE(pixelIs(img, inside, expected, 12));
        }
        // A point just outside the strip shows the view's green: 5 px above a bottom strip, or 105
        // px below the top of a top strip (just under its 100 px). The strip paints nothing
        // outside its frame.
        EXPECT_TRUE(pixelIs(img, s->geometry().topLeft() + QPoint(5, -5 + (r.position == 102 ? 110 : 0)), green));
        EXPECT_EQ(!s->emptyLbl()->isHidden(), r.on && !r.rows);
        EXPECT_EQ(!s->notOpenLbl()->isHidden(), !r.on);
        if (r.on && !r.rows) {
            // The listening label is drawn: some pixel of its title is far lighter than the backdrop.
            const QRect label = s->emptyLbl()->geometry().translated(s->geometry().topLeft());
            int light = 0;
            // Samples the label's middle row for any pixel lighter than the dark backdrop.
            for (int x = label.left(); x <= label.right(); ++x)
                light += img.pixelColor(x, label.center().y()).lightness() > 90;
            EXPECT_GT(light, 0);
        }
        // Deletes each round's strip, so the next render shows only its own strip.
        delete s;
    }
}

// ---- settings panel --------------------------------------------------------------------------------

TEST(SubtitleSettingViewTest, MarksAtCreation)
{
    const struct
    {
        const char *what;
        std::optional<std::tuple<double, QString, qint64>> stored;
        // Index into the big, normal and small buttons.
        int font;  // 0 big, 1 normal, 2 small
        int swatch;
        bool bottom;
    } rows[] = {
        {"fresh store", std::nullopt, 1, 1, true},
        {"large, blue, top", std::make_tuple(16.0, QStringLiteral("#3992FF"), qint64(102)), 0, 2, false},
        {"unknown size and position, upper-case white", std::make_tuple(13.0, QStringLiteral("#FFFFFF"), qint64(0)), 1, 1, true},
        {"a colour not offered", std::make_tuple(12.0, QStringLiteral("#123456"), qint64(101)), 2, 0, true},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        // Each row starts from an empty store.
        UserDefaults::standard().removeObject(QStringLiteral("SubtitlesStateModel"));
        if (r.stored)
            savePrefs(std::get<0>(*r.stored), std::get<1>(*r.stored), std::get<2>(*r.stored));
        const SubtitlesStateModel before = SubtitlesStateModel::get();
        SubtitleSettingView v;
        const KQButton *fonts[] = {v.fontBigBtn(), v.fontNormalBtn(), v.fontSmallBtn()};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(fonts[i]->selected(), i == r.font) << i;
        EXPECT_EQ(v.markedSwatch(), v.swatches()[r.swatch]);
        EXPECT_EQ(v.bottomBtn()->selected(), r.bottom);
        EXPECT_EQ(v.topBtn()->selected(), !r.bottom);
        // The store keeps what it held; a fresh one gets the defaults.
        EXPECT_TRUE(UserDefaults::standard().contains(QStringLiteral("SubtitlesStateModel")));
        EXPECT_TRUE(SubtitlesStateModel::get() == before);
    }
}

TEST(SubtitleSettingViewTest, HandlersStoreAndAnnounce)
{
    SubtitleSettingView v;
    int fonts = 0, colours = 0, positions = 0;
    v.fontBlock = [&] { ++fonts; };
    v.colorBlock = [&] { ++colours; };
    v.positionBlock = [&] { ++positions; };
    // Picking the already-marked size stores nothing and announces nothing. Picking big stores 16
    // and unmarks normal.
    v.fontHandler(v.fontNormalBtn());  // already marked: nothing
    EXPECT_EQ(fonts, 0);
    v.fontHandler(v.fontBigBtn());
    EXPECT_EQ(fonts, 1);
    EXPECT_EQ(SubtitlesStateModel::get().fontSize, 16.0);
    EXPECT_FALSE(v.fontNormalBtn()->selected());
    // A colour is stored and announced even when its swatch is already marked, so two picks count
    // two.
    v.colorHandler(v.swatches()[1]);  // the marked swatch: stored and announced again
    v.colorHandler(v.swatches()[4]);
    EXPECT_EQ(colours, 2);
    EXPECT_EQ(SubtitlesStateModel::get().textColor, QStringLiteral("#FF5234"));
    EXPECT_EQ(v.markedSwatch(), v.swatches()[4]);
    // Bottom is already marked, so only the switch to top announces and stores 102.
    v.positionHandler(v.bottomBtn());
    EXPECT_EQ(positions, 0);
    v.positionHandler(v.topBtn());
    EXPECT_EQ(positions, 1);
    EXPECT_EQ(SubtitlesStateModel::get().position, 102);
    const QImage img(TestSupport::renderToPng(&v, QStringLiteral("subtitle_settings")));
    // The selection indicator is drawn in the marked blue near its top-left.
    EXPECT_TRUE(pixelIs(img, v.btnSelView()->geometry().topLeft() + QPoint(1, 12), QColor(0x03, 0x5B, 0xED), 30));
    EXPECT_TRUE(pixelIs(img, v.swatches()[2]->geometry().center(), QColor(0x39, 0x92, 0xFF), 10));
}

// ---- cell ------------------------------------------------------------------------------------------

TEST(SubtitlesCellTest, FillsAndMeasures)
{
    SubtitlesCell cell;
    cell.resize(300, 80);
    // The cell shortens the name like the strip and shows the content as plain text.
    cell.update(row(QStringLiteral("u"), QStringLiteral("<b>hi</b>"), QStringLiteral("abcdefghijkl")));
    EXPECT_EQ(cell.userNameLbl()->text(), QStringLiteral("abcdefghijk.."));
    EXPECT_EQ(cell.timeLbl()->text(), QStringLiteral("10:00:00"));
    EXPECT_EQ(cell.contentLbl()->text(), QStringLiteral("<b>hi</b>"));
    EXPECT_EQ(cell.contentLbl()->textFormat(), Qt::PlainText);
    // An empty model clears the name and time, so a reused cell shows nothing stale.
    cell.update(SubtitlesMessageModel());
    EXPECT_EQ(cell.userNameLbl()->text(), QString());
    EXPECT_EQ(cell.timeLbl()->text(), QString());

    const QFontMetrics fm(SubtitlesCell::font());
    const SubtitlesCell::Layout one = SubtitlesCell::layoutFor(row("u", "short"), 300);
    // One content line: a 10 px top margin, the name line, a 5 px gap, then one text line.
    EXPECT_EQ(one.height, 10 + fm.height() + 5 + fm.height());
    // Name and time read apart: a gap of at least two spaces between them (list and cell alike).
    const SubtitlesCell::Layout named = SubtitlesCell::layoutFor(row("u", "short", "Ann Lee"), 300);
    EXPECT_EQ(named.name.width(), fm.horizontalAdvance(QStringLiteral("Ann Lee")));
    // The gap between the name's right edge and the time is at least two space widths.
    EXPECT_GE(named.time.left() - (named.name.right() + 1), 2 * fm.horizontalAdvance(QLatin1Char(' ')));
    EXPECT_EQ(named.time.top(), named.name.top());
    const SubtitlesCell::Layout many = SubtitlesCell::layoutFor(row("u", QString(400, QLatin1Char('w'))), 300);
    EXPECT_GT(many.height, one.height + 3 * fm.height());
    // Narrower columns wrap into more lines.
    EXPECT_GT(SubtitlesCell::layoutFor(row("u", QString(400, QLatin1Char('w'))), 200).height, many.height);

    // Words wrap whole: in a line that holds "wwwwww www", three six-letter words take three
    // lines (a wrap anywhere would cut the middle word and take two).
    const int line = fm.horizontalAdvance(QStringLiteral("wwwwww www")) + 1;
    const SubtitlesCell::Layout words = SubtitlesCell::layoutFor(row("u", "wwwwww wwwwww wwwwww"), line + 32);
    EXPECT_GE(words.content.height(), 3 * fm.height() - 3);
    // A word longer than the line is still cut inside the word (nothing runs out of the cell).
    const SubtitlesCell::Layout longWord = SubtitlesCell::layoutFor(row("u", QString(30, QLatin1Char('w'))), line + 32);
    EXPECT_GE(longWord.content.height(), 3 * fm.height() - 3);
}

// ---- transcription panel ---------------------------------------------------------------------------

// The panel's window keeps inside the meeting window above its toolbar: when it opens (on the
// right edge, centred) and when it is enlarged (left edge and vertical centre kept, then moved in,
// a short area giving a shorter large form). The area is the meeting window below its top bar and
// above its toolbar.
TEST(TranscriptionPanelPlace, KeepsAboveTheToolbarInsideTheMeetingWindow)
{
    // The small and large forms of the panel's window.
    const QSize small(ZhuanXieView::kWidth, ZhuanXieView::kHeight), large(ZhuanXieView::kLargeWidth, ZhuanXieView::kLargeHeight);
    struct Row
    {
        const char *name;
        QRect area;  // meeting window from its top bar to its toolbar
    };
    // Each area is a meeting window less its 36 px top bar and 72 px toolbar. In the minimum case
    // the area is only 312 high, less than the large form's height.
    const Row rows[] = {
        {"default 960 x 600", QRect(100, 136, 960, 600 - 36 - 72)},
        {"minimum 640 x 420", QRect(0, 36, 640, 420 - 36 - 72)},
        {"tall 1440 x 900", QRect(0, 36, 1440, 900 - 36 - 72)},
        {"at a screen's right edge", QRect(1280, 50, 640, 700)},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // The panel opens at its small size, right-aligned to the area and inside it.
        const QRect opened = ZhuanXieView::openingFrame(small, r.area);
        EXPECT_EQ(opened.size(), small);
        EXPECT_EQ(opened.right(), r.area.right());
        EXPECT_TRUE(r.area.contains(opened));
        const QRect enlarged = ZhuanXieView::fittedFrame(opened, large, r.area);
        EXPECT_TRUE(r.area.contains(enlarged)) << enlarged.top() << ".." << enlarged.bottom();
        // The enlarged form is as tall as the large form, or as the area when the area is shorter:
        // 312 for the minimum window.
        EXPECT_EQ(enlarged.height(), std::min(large.height(), r.area.height()));
        EXPECT_EQ(enlarged.width(), large.width());
        // Back to the small form: inside still.
        EXPECT_TRUE(r.area.contains(ZhuanXieView::fittedFrame(enlarged, small, r.area)));
    }
    // No meeting window: no bound (left edge and centre kept).
    EXPECT_EQ(ZhuanXieView::fittedFrame(QRect(100, 300, 280, 206), large, QRect()), QRect(100, 300 - 197, 300, 600));
}

TEST_F(SubtitleViews, TheEnlargedPanelStaysAboveTheMeetingToolbar)
{
    SdkStandIn sdk;
    // Joining as host shows the bottom bar, which the table's bottom edge is measured against.
    ASSERT_NO_FATAL_FAILURE(sdk.startAsHost());
    ZhuanXieView *panel = new ZhuanXieView;
    const QRect area(200, 136, 960, 600 - 36 - 72);
    panel->setArea([area] { return area; });
    KQWindow window(panel);
    window.setFixedSize(ZhuanXieView::kWidth, ZhuanXieView::kHeight);
    window.setGeometry(ZhuanXieView::openingFrame(window.size(), area));
    window.runNormal();
    panel->fangdaHandler();
    EXPECT_TRUE(area.contains(window.geometry())) << window.geometry().top() << ".." << window.geometry().bottom();
    EXPECT_EQ(window.height(), area.height());
    EXPECT_EQ(panel->size(), window.size());
    // The table ends 57 px above the bottom, leaving room for the host bar.
    EXPECT_EQ(panel->tableView()->geometry().bottom() + 1, area.height() - 57);
    panel->suoxiaoHandler();
    EXPECT_TRUE(area.contains(window.geometry()));
    EXPECT_EQ(window.size(), QSize(ZhuanXieView::kWidth, ZhuanXieView::kHeight));
}

TEST_F(SubtitleViews, PanelHostBarFormsAndTitle)
{
    SdkStandIn sdk;
    ASSERT_NO_FATAL_FAILURE(sdk.startAsHost());
    auto m = sdk.helper.meetingInfo();
    ASSERT_TRUE(m);
    // With the summary open, the title shows. The summary switch-off below hides it.
    m->SubtitleAndSummary.OpenSummary = true;
    ZhuanXieView *panel = new ZhuanXieView;
    KQWindow window(panel);
    window.setFixedSize(ZhuanXieView::kWidth, ZhuanXieView::kHeight);
    window.setGeometry(100, 300, ZhuanXieView::kWidth, ZhuanXieView::kHeight);
    window.runNormal();

    EXPECT_FALSE(panel->titleLbl()->isHidden());
    EXPECT_FALSE(panel->bottomView()->isHidden());
    EXPECT_EQ(panel->smallView()->geometry().bottom() + 1, ZhuanXieView::kHeight - 57);
    const QImage host(TestSupport::renderToPng(panel, QStringLiteral("panel_small_host")));
    EXPECT_TRUE(pixelIs(host, panel->bottomView()->geometry().topLeft() + QPoint(8, 16), QColor(0x03, 0x5B, 0xED), 20));

    postSwitch("summarySwitchHandler", false);
    EXPECT_TRUE(panel->titleLbl()->isHidden());

    // Enlarge: left edge and vertical centre kept; the window's fixed size follows.
    const QRect before = window.geometry();
    panel->fangdaHandler();
    EXPECT_TRUE(panel->isLarge());
    // The enlarged window keeps its left edge and vertical centre, as traced for the 197 px shift
    // in the test above.
    EXPECT_EQ(window.geometry(), QRect(before.x(), before.y() - 197, 300, 600));
    EXPECT_EQ(window.minimumSize(), QSize(300, 600));
    EXPECT_FALSE(panel->tableView()->isHidden());
    EXPECT_EQ(panel->tableView()->geometry().bottom() + 1, 600 - 57);
    for (int i = 0; i < 3; ++i)
        m->summaryArr << row(QStringLiteral("u%1").arg(i), QStringLiteral("transcribed line %1").arg(i), QStringLiteral("Speaker %1").arg(i));
    // The rows added to the record show only after a reload.
    panel->tableView()->reload();
    {
        // As host: the blue bar along the bottom, the rows' dark text on white above it.
        const QImage img(TestSupport::renderToPng(panel, QStringLiteral("panel_large_host")));
        EXPECT_TRUE(pixelIs(img, panel->bottomView()->geometry().topLeft() + QPoint(8, 16), QColor(0x03, 0x5B, 0xED), 20));
        EXPECT_GT(pixelsNear(img, panel->tableView()->geometry(), QColor(0x20, 0x20, 0x20), 40), 20);
    }

    // The host role moves: no bar, the lists end 15 and 23 above the bottom.
    ASSERT_TRUE(sdk.driver.takeHost(sdk.driver.addParticipant(QStringLiteral("Bob"))));
    TestSupport::scheduler().advance(1000);
    ASSERT_FALSE(TRVSDKHelper::myselfIsHost());
    // The panel relayouts on the host-change notification.
    NotificationCenter::defaultCenter().post(QString::fromLatin1(TRVSDKHelper::kHostChangeHandle));
    EXPECT_TRUE(panel->bottomView()->isHidden());
    // Without the bar, the large list ends 15 px above the bottom. The small one ends 23 px above
    // it, as checked after closing.
    EXPECT_EQ(panel->tableView()->geometry().bottom() + 1, 600 - 15);
    // Waits out the list's reload after resizing, so the render shows rows laid out at the new
    // size.
    TestSupport::scheduler().advance(SubtitlesListView::kResizeReloadMs);
    {
        // Not host: no bar; where it was, white.
        const QImage img(TestSupport::renderToPng(panel, QStringLiteral("panel_large_participant")));
        EXPECT_TRUE(pixelIs(img, QPoint(40, 600 - 44), Qt::white, 6));
        EXPECT_EQ(pixelsNear(img, QRect(0, 600 - 57, 300, 40), QColor(0x03, 0x5B, 0xED), 20), 0);
        EXPECT_GT(pixelsNear(img, panel->tableView()->geometry(), QColor(0x20, 0x20, 0x20), 40), 20);
    }

    // Closing while large reopens small.
    panel->closeHandler();
    EXPECT_FALSE(panel->isLarge());
    EXPECT_EQ(panel->size(), QSize(280, 206));
    EXPECT_EQ(panel->smallView()->geometry().bottom() + 1, 206 - 23);

    // "Start transcribing" only shows its toast.
    panel->zhuanxieHandler();
    EXPECT_EQ(toasts(), QStringList{TRVLocalized(QStringLiteral("Mac does not support this feature, please transfer the host"))});

    // The small form shows the newest line, once a frame.
    postRow("transcriptionReceiveHandler", row(QStringLiteral("u"), QStringLiteral("<b>new</b>"), QStringLiteral("Ann")));
    frame();
    EXPECT_EQ(panel->smallView()->userNameLbl()->text(), QStringLiteral("Ann   10:00:00"));
    EXPECT_EQ(panel->smallView()->textView()->toPlainText(), QStringLiteral("<b>new</b>"));
}

TEST_F(SubtitleViews, ListPausesWhileTheUserScrolls)
{
    for (int i = 0; i < 200; ++i)
        meeting->summaryArr << row(QStringLiteral("u"), QStringLiteral("line %1 with some words to wrap over the column").arg(i));
    SubtitlesListView list([this] { return &meeting->summaryArr; });
    list.resize(300, 400);
    list.show();
    // A reload scrolls to the bottom, so new rows stay in view.
    list.reload();
    QScrollBar *bar = list.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_FALSE(list.isScrolling());
    // Lets the resize's deferred reload finish, so the reload count below is stable.
    TestSupport::scheduler().advance(SubtitlesListView::kResizeReloadMs);
    const int reloads = list.reloads();

    // Scrolling by hand pauses the list. Row changes then cause no reload and leave the scroll
    // position alone.
    bar->setValue(bar->maximum() / 2);
    EXPECT_TRUE(list.isScrolling());
    for (int i = 0; i < 5; ++i)
        list.rowsChanged();
    frame();
    EXPECT_EQ(list.reloads(), reloads);
    EXPECT_EQ(bar->value(), bar->maximum() / 2);
    // After kScrollPauseMs with no scrolling, the pause ends. Two changes within one frame then
    // give a single reload that returns to the bottom.
    TestSupport::scheduler().advance(SubtitlesListView::kScrollPauseMs);
    EXPECT_FALSE(list.isScrolling());
    list.rowsChanged();
    list.rowsChanged();
    frame();
    EXPECT_EQ(list.reloads(), reloads + 1);
    EXPECT_EQ(bar->value(), bar->maximum());

    // A list that loses its record shows nothing and keeps working.
    SubtitlesListView empty([]() -> const QList<SubtitlesMessageModel> * { return nullptr; });
    empty.reload();
    EXPECT_EQ(empty.rowCount(), 0);
}

// A full list whose rows move on (the oldest goes, a new one comes each frame) lays out only the new
// row's text however long the meeting runs: turning the height cache over never measures all the
// rows shown again in one frame.
TEST_F(SubtitleViews, ListMeasuresOnlyNewRowsAsTheCacheTurnsOver)
{
    for (int i = 0; i < 300; ++i)
        meeting->summaryArr << row(QStringLiteral("u"), QStringLiteral("line %1 with some words to wrap over the column").arg(i));
    SubtitlesListView list([this] { return &meeting->summaryArr; });
    list.resize(300, 400);
    list.show();
    TestSupport::scheduler().advance(SubtitlesListView::kResizeReloadMs);
    list.reload();
    // The first reload measures each of the 300 rows at least once.
    const int first = list.measures();
    EXPECT_GE(first, 300);
    int most = 0;
    // Three full generations of the height cache, each step dropping the oldest row and adding
    // one.
    for (int i = 300; i < 300 + 3 * SubtitlesListView::kHeightGeneration; ++i) {
        meeting->summaryArr.removeFirst();
        meeting->summaryArr << row(QStringLiteral("u"), QStringLiteral("line %1 with some words to wrap over the column").arg(i));
        const int before = list.measures();
        list.reload();
        most = std::max(most, list.measures() - before);
    }
    // No reload measures more than the one new row, even as the cache turns over.
    EXPECT_EQ(most, 1);
    EXPECT_EQ(list.measures(), first + 3 * SubtitlesListView::kHeightGeneration);
}

TEST_F(SubtitleViews, ExportWritesTheTranscriptAndReportsFailures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Holds each request's parameters and its completion, so the test decides when and how each
    // request finishes.
    struct Call { QVariantMap params; std::function<void(bool, const QString &, const std::optional<RequestModel> &)> done; };
    std::vector<Call> calls;
    QStringList proposed;
    QString chosen;
    // Requests are recorded instead of sent.
    ZhuanXieView::request() = [&](const QVariantMap &p, auto done) { calls.push_back({p, std::move(done)}); };
    // The dialog answers at once with chosen. An empty path stands for a cancelled dialog.
    ZhuanXieView::saveDialog() = [&](QWidget *, const QString &name, std::function<void(const QString &)> done) {
        proposed << name;
        done(chosen);
    };
    // A success reply, Code 0, with the given Data.
    auto reply = [](const QVariant &data) {
        RequestModel r;
        r.Code = 0;
        r.Data = data;
        return std::optional<RequestModel>(r);
    };
    auto panel = std::make_unique<ZhuanXieView>();

    // No meeting id: "" is sent. A text Data is written in UTF-8 to the chosen path.
    chosen = dir.filePath(QStringLiteral("out.txt"));
    panel->daochuHandler();
    ASSERT_EQ(calls.size(), 1u);
    // With no meeting id set, MeetingId is sent as an empty string.
    EXPECT_EQ(calls[0].params, (QVariantMap{{QStringLiteral("MeetingId"), QString()}}));
    calls[0].done(true, QString(), reply(QStringLiteral("Ann: 你好\nBob: hi")));
    ASSERT_EQ(proposed.size(), 1);
    EXPECT_TRUE(proposed[0].endsWith(QLatin1String(".txt")));
    QFile f(chosen);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("Ann: 你好\nBob: hi"));
    EXPECT_TRUE(toasts().isEmpty());

    meeting->setMeetingId(QStringLiteral("m-9"));
    // An error code is left to the service to show, with no toast and no dialog. No reply, or Data
    // that is not text, gives a toast without a dialog. A failed write opens the dialog and then
    // toasts. A cancelled dialog writes nothing and shows no toast.
    const struct
    {
        const char *what;
        bool flag;
        std::optional<RequestModel> model;
        QString path;
        bool toast;
        bool dialog;
    } rows[] = {
        {"an error reply (the service shows it)", false, [] { RequestModel r; r.Code = 5; return std::optional<RequestModel>(r); }(), chosen, false, false},
        {"no reply (transport, malformed, time-out)", false, std::nullopt, chosen, true, false},
        {"Data that is not text", true, reply(QVariantMap{{QStringLiteral("a"), 1}}), chosen, true, false},
        {"a write that fails", true, reply(QStringLiteral("x")), dir.filePath(QStringLiteral("missing/dir/out.txt")), true, true},
        {"cancelled", true, reply(QStringLiteral("x")), QString(), false, true},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        calls.clear();
        proposed.clear();
        // Toasts from earlier rows are removed, so each row sees only its own.
        qDeleteAll(TestSupport::toastWidgets());
        chosen = r.path;
        panel->daochuHandler();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].params.value(QStringLiteral("MeetingId")).toString(), QStringLiteral("m-9"));
        // Completes the pending request with the row's flag, model and a message.
        calls[0].done(r.flag, QStringLiteral("Network error"), r.model);
        EXPECT_EQ(!toasts().isEmpty(), r.toast);
        EXPECT_EQ(!proposed.isEmpty(), r.dialog);
    }
    // The file written before is untouched by the failures.
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("Ann: 你好\nBob: hi"));

    // A reply after the panel is gone is dropped.
    calls.clear();
    proposed.clear();
    panel->daochuHandler();
    // The panel is destroyed while its request is pending. Completing the request afterwards must
    // open no dialog.
    panel.reset();
    calls[0].done(true, QString(), reply(QStringLiteral("late")));
    EXPECT_TRUE(proposed.isEmpty());

    // Clears the hooks, so later tests use the real request and dialog.
    ZhuanXieView::request() = nullptr;
    ZhuanXieView::saveDialog() = nullptr;
}

TEST(ZhuanXieSaveDialogTest, OpensInTheDocumentsFolderWithItsTitleAndName)
{
    // Started from elsewhere, the dialog still opens in the user's Documents folder.
    QTemporaryDir elsewhere;
    const QString before = QDir::currentPath();
    // The working directory is changed only while the dialog is built, to show it does not open
    // there.
    QDir::setCurrent(elsewhere.path());
    QFileDialog *dialog = ZhuanXieView::makeSaveDialog(nullptr, QStringLiteral("Weekly sync_20260101.txt"));
    QDir::setCurrent(before);
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(Paths::documentsDir()).canonicalPath());
    EXPECT_NE(QDir(dialog->directory()).canonicalPath(), QDir(elsewhere.path()).canonicalPath());
    // The fixed title, unaffected by the English set in other tests.
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("保存"));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    ASSERT_EQ(dialog->selectedFiles().size(), 1);
    EXPECT_EQ(QFileInfo(dialog->selectedFiles().first()).fileName(), QStringLiteral("Weekly sync_20260101.txt"));
    // The proposed name is placed inside the Documents folder.
    EXPECT_EQ(QFileInfo(dialog->selectedFiles().first()).absolutePath(), QDir(Paths::documentsDir()).absolutePath());
    delete dialog;
}

// ---- pop-up list -----------------------------------------------------------------------------------

TEST_F(SubtitleViews, PopUpListNoticesAndMerge)
{
    // On with no rows shows the listening label. On with rows shows no notice. Off with no rows
    // shows not-turned-on. Off with rows shows the 36 px stop banner, which is 0 high when hidden.
    const struct
    {
        const char *what;
        bool on;
        int rows;
        bool stop, notOpen, empty;
    } created[] = {
        {"on, no rows", true, 0, false, false, true},
        {"on, rows", true, 2, false, false, false},
        {"off, no rows", false, 0, false, true, false},
        {"off, rows", false, 2, true, false, false},
    };
    for (const auto &c : created) {
        SCOPED_TRACE(c.what);
        meeting->SubtitleAndSummary.OpenSubtitle = c.on;
        meeting->subTitlesArr.clear();
        for (int i = 0; i < c.rows; ++i)
            meeting->subTitlesArr << row(QStringLiteral("u"), QStringLiteral("r%1").arg(i));
        SubtitlesPopView v;
        EXPECT_EQ(!v.stopLbl()->isHidden(), c.stop);
        EXPECT_EQ(v.stopLbl()->height(), c.stop ? 36 : 0);
        EXPECT_EQ(!v.notOpenLbl()->isHidden(), c.notOpen);
        EXPECT_EQ(!v.emptyLbl()->isHidden(), c.empty);
        if (c.stop) {
            const QImage img(TestSupport::renderToPng(&v, QStringLiteral("popup_stopped")));
            // The banner's light grey background near its corner.
            EXPECT_TRUE(pixelIs(img, v.stopLbl()->geometry().topLeft() + QPoint(3, 3), QColor(0xf4, 0xf4, 0xf4)));
            EXPECT_GT(pixelsNear(img, v.stopLbl()->geometry(), QColor(0x99, 0x99, 0x99), 30), 10);  // its text
        }
        if (c.notOpen) {
            // The picture and the dark title under it, on white.
            const QImage img(TestSupport::renderToPng(&v, QStringLiteral("popup_not_open")));
            const QRect label = v.notOpenLbl()->geometry();
            // The lower half of the label holds the dark title. Not every pixel is white, because
            // the picture is drawn above the title.
            EXPECT_GT(pixelsNear(img, label.adjusted(0, label.height() / 2, 0, 0), QColor(0x20, 0x20, 0x20), 40), 10);
            EXPECT_LT(pixelsNear(img, label, Qt::white, 6), label.width() * label.height());
            EXPECT_TRUE(pixelIs(img, QPoint(5, v.height() - 5), Qt::white));
        }
        if (c.empty) {
            // "Listening" in its grey-violet.
            const QImage img(TestSupport::renderToPng(&v, QStringLiteral("popup_listening")));
            EXPECT_GT(pixelsNear(img, v.emptyLbl()->geometry(), QColor(0x84, 0x84, 0xA4), 30), 10);
        }
    }
    // Switch events: off with rows shows the banner; on removes it.
    SubtitlesPopView v;
    postSwitch("subtitlesSwitchHandler", true);
    EXPECT_TRUE(v.stopLbl()->isHidden());
    EXPECT_TRUE(v.emptyLbl()->isHidden());
    postSwitch("subtitlesSwitchHandler", false);
    EXPECT_FALSE(v.stopLbl()->isHidden());
    EXPECT_TRUE(v.notOpenLbl()->isHidden());
    // The rows are cleared before switching on, so the listening label shows.
    meeting->subTitlesArr.clear();
    postSwitch("subtitlesSwitchHandler", true);
    EXPECT_FALSE(v.emptyLbl()->isHidden());
    // A row hides the listening label at once, without waiting for a frame.
    postRow("subtitlesReceiveHandler", row(QStringLiteral("u"), QStringLiteral("x")));
    EXPECT_TRUE(v.emptyLbl()->isHidden());

    // Merge: nothing without a block; with one it runs, then isPop is stored false.
    SubtitlesStateModel prefs;
    prefs.isPop = true;
    prefs.save();
    // With no mergeBlock, merging leaves isPop stored as it was.
    v.mergeHandler();
    EXPECT_TRUE(SubtitlesStateModel::get().isPop);
    int merges = 0;
    v.mergeBlock = [&] { ++merges; };
    v.mergeHandler();
    EXPECT_EQ(merges, 1);
    EXPECT_FALSE(SubtitlesStateModel::get().isPop);
    meeting->isShowSubtitles = true;
    // Closing the pop-up writes isShowSubtitles false into the record.
    v.closeHandler();
    EXPECT_FALSE(meeting->isShowSubtitles);
}

// ---- end notice ------------------------------------------------------------------------------------

TEST(ZhuanxieEndViewTest, ConfirmClosesItsWindow)
{
    auto *window = new KQWindow(new ZhuanxieEndView);
    QPointer<KQWindow> alive(window);
    // With delete-on-close set, closing the window deletes it, and the QPointer becomes null.
    window->setAttribute(Qt::WA_DeleteOnClose, true);
    window->runNormal();
    auto *view = static_cast<ZhuanxieEndView *>(window->alertContentView());
    // The notice has a fixed size of 350 × 150.
    EXPECT_EQ(view->size(), QSize(350, 150));
    const QImage img(TestSupport::renderToPng(view, QStringLiteral("transcription_end_notice")));
    EXPECT_TRUE(pixelIs(img, view->confirmBtn()->geometry().topLeft() + QPoint(6, 4), QColor(0x03, 0x5B, 0xED), 20));
    view->closeWindow();
    TestSupport::processEvents();
    // Deletion is deferred, so it is run explicitly before checking the pointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
}
