/*
 * Builds the network detection window. It is frameless and always on top, with a title, a close
 * button, a detect button and three stacked pages (start, detecting animation, finish list), one
 * shown at a time. open keeps a single window through the SDK helper's detectionWC slot. The
 * detect button hides the current page, starts the animation and runs startDetection, which fills
 * the finish page's rows as results arrive. When the last probe reports, finishDetection swaps the
 * animation for the list and relabels the button; later clicks run the detection again on the same
 * rows.
 */
#include "settings/TRVNetworkDetectionWindowController.h"

#include "core/TRVCkeckNetWork.h"
#include "core/TRVLoginPresenter.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "settings/TRVNetworkDetectionService.h"
#include "uikit/CTBaseButton.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVDialog.h"
#include "uikit/TRVFont.h"
#include "uikit/TRVImages.h"
#include "uikit/TRVViewHelpers.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>

namespace {
// Shown for a row with no value yet and for an unknown network name.
const char kNone[] = "--";

QLabel *textField(QWidget *parent, const QString &text, quint32 hex, int px, bool bold = false)
{
    auto *l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);  // Wi-Fi names and addresses come from the system and the network
    l->setText(text);
    QFont f = TRVFont::systemFontOfSize(px);
    f.setBold(bold);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, TRVColor::colorWithHex(hex));
    l->setPalette(pal);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    return l;
}

// Every line of the tool goes to the log under the error tag.
void log(const QString &text) { TRVLogs::logLevelInfo(text, TRVLogs::TagError); }
}  // namespace

// ---- one row ----------------------------------------------------------------------------------

TRVNetworkDetectionItemView::TRVNetworkDetectionItemView(QWidget *parent) : QWidget(parent)
{
    TRVView::setBackgroundColor(this, Qt::white);
    m_titleTf = textField(this, QString::fromLatin1(kNone), 0x333333, 13);
    m_titleTf->setObjectName(QStringLiteral("titleTf"));
    m_valueTf = textField(this, QString::fromLatin1(kNone), 0x666666, 13);
    m_valueTf->setObjectName(QStringLiteral("valueTf"));
    m_valueTf->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_line = new QWidget(this);
    TRVView::setBackgroundColor(m_line, TRVColor::colorWithHex(0xF1F1F2));
    resize(420, 39);
}

void TRVNetworkDetectionItemView::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    layoutRow();
}

void TRVNetworkDetectionItemView::layoutRow()
{
    const int h = height();
    const int titleW = m_titleTf->sizeHint().width();
    m_titleTf->setGeometry(0, 0, titleW, h);
    // The title takes its natural width and the value gets the rest after an 8 px gap. max keeps
    // the value's width at 0 when the title is wider than the row.
    m_valueTf->setGeometry(titleW + 8, 0, std::max(0, width() - titleW - 8), h);
    m_line->setGeometry(0, h - 1, width(), 1);
}

void TRVNetworkDetectionItemView::setTitleStr(const QString &title)
{
    m_titleStr = title;
    m_titleTf->setText(title);
    // Lays the row out again because the title's natural width, and so where the value starts,
    // changes with the text.
    layoutRow();
}

TRVNetworkDetectionItemView::Band TRVNetworkDetectionItemView::band(const QString &value)
{
    // Only a leading integer counts, after optional blanks and a sign: "38ms" reads 38, while
    // "Timeout" or "" fail to match and fall to red.
    static const QRegularExpression lead(QStringLiteral("^\\s*([+-]?\\d+)"));
    const QRegularExpressionMatch m = lead.match(value);
    bool ok = false;
    const qlonglong n = m.hasMatch() ? m.captured(1).toLongLong(&ok) : 0;
    if (!ok)
        return Band::Red;
    // Bands are 1–100 green and 101–998 orange; everything else is red, 0 and negatives included,
    // so formatDelay's "0ms" for a probe with no success lands in red.
    if (n >= 1 && n <= 100)
        return Band::Green;
    if (n >= 101 && n <= 998)
        return Band::Orange;
    return Band::Red;
}

void TRVNetworkDetectionItemView::setValueStr(const QString &value)
{
    m_valueStr = value;
    QPalette pal = m_valueTf->palette();
    if (m_isDelay) {
        const Band b = band(value);
        const quint32 hex = b == Band::Green ? 0x8EC220 : b == Band::Orange ? 0xF4941A : 0xE82D2D;
        pal.setColor(QPalette::WindowText, TRVColor::colorWithHex(hex));
        // A red delay shows the localized "Timeout" in place of its number, so "0ms" and "1200ms"
        // both read Timeout.
        m_valueTf->setText(b == Band::Red ? TRVLocalized(QStringLiteral("Timeout")) : value);
    } else {
        pal.setColor(QPalette::WindowText, TRVColor::colorWithHex(0x666666));
        // An empty value, such as the result of a failed public-address request, shows "--".
        m_valueTf->setText(value.isEmpty() ? QString::fromLatin1(kNone) : value);
    }
    m_valueTf->setPalette(pal);
}

// ---- pages ------------------------------------------------------------------------------------

TRVNetworkDetectionStartView::TRVNetworkDetectionStartView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TRVNetworkDetectionStartView"));
    auto *image = new QLabel(this);
    image->setPixmap(TRVImages::imageNamed(QStringLiteral("wangluojiance_start")));
    image->setGeometry((TRVNetworkDetectionWindowController::kWidth - 311) / 2, 15, 311, 180);
    auto *text = textField(this,
                           TRVLocalized(QStringLiteral("You can use this tool to check your network status when you "
                                                       "encounter freezes or delays in the meeting")),
                           0x333333, 14);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // bottom() + 1 is the first pixel below the image; the text starts 21 px under it.
    text->setGeometry(image->x(), image->geometry().bottom() + 1 + 21, 311, 60);
}

TRVNetworkDetectingView::TRVNetworkDetectingView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TRVNetworkDetectingView"));
    auto *image = new QLabel(this);
    image->setGeometry((TRVNetworkDetectionWindowController::kWidth - 170) / 2, 15, 170, 170);
    m_movie = new QMovie(QStringLiteral(":/images/detecting.gif"), QByteArray("gif"), this);
    m_movie->setScaledSize(QSize(170, 170));
    image->setMovie(m_movie);
    // Shows the first frame while idle; onDetectClick starts the animation and finishDetection
    // stops it.
    m_movie->jumpToFrame(0);
    auto *text = textField(this, TRVLocalized(QStringLiteral("Detecting, the whole process")), 0x333333, 14);
    text->setAlignment(Qt::AlignCenter);
    text->setGeometry(0, image->geometry().bottom() + 1 + 49, TRVNetworkDetectionWindowController::kWidth, 20);
}

TRVNetworkDetectionFinishView::TRVNetworkDetectionFinishView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TRVNetworkDetectionFinishView"));
    const int w = TRVNetworkDetectionWindowController::kWidth;
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    TRVView::setTRVScrollBars(scroll);
    scroll->setWidgetResizable(false);
    auto *doc = new QWidget;
    TRVView::setBackgroundColor(doc, Qt::white);
    doc->resize(w, 410);
    // Only the first three entries are read, for the network rows; the probe rows take their
    // titles from the probe table.
    const char *const titles[8] = {"Network name", "LAN IP", "WAN IP", nullptr, nullptr, nullptr, nullptr, nullptr};
    auto *header1 = textField(doc, TRVLocalized(QStringLiteral("Network information")), 0x333333, 14, true);
    header1->adjustSize();
    header1->move(39, 15);
    int y = header1->geometry().bottom() + 1 + 10;
    for (int i = 0; i < 3; ++i) {
        m_rows[i] = new TRVNetworkDetectionItemView(doc);
        // Rows are 39 px tall and inset 39 px on each side of the page width.
        m_rows[i]->setGeometry(39, y, w - 78, 39);
        m_rows[i]->setTitleStr(TRVLocalized(QLatin1String(titles[i])));
        y += 39;
    }
    auto *header2 = textField(doc, TRVLocalized(QStringLiteral("Connectivity")), 0x333333, 14, true);
    header2->adjustSize();
    header2->move(39, y + 19);
    y = header2->geometry().bottom() + 1 + 10;
    const auto &probes = TRVNetworkDetectionService::probes();
    // Fills the rows after the three network rows in probe order, so probe i's result goes to
    // m_rows[3 + i] through setProbeDelay.
    for (int i = 0; i < probes.size() && i < 5; ++i) {
        auto *row = new TRVNetworkDetectionItemView(doc);
        row->setIsDelay(true);
        row->setGeometry(39, y, w - 78, 39);
        row->setTitleStr(TRVLocalized(QLatin1String(probes[i].titleKey)));
        m_rows[3 + i] = row;
        y += 39;
    }
    // The document is at least 410 px high; with more rows it grows and the scroll area scrolls.
    doc->resize(w, std::max(410, y + 10));
    scroll->setWidget(doc);
    TRVView::setBackgroundColor(this, Qt::white);
    m_scroll = scroll;
}

void TRVNetworkDetectionFinishView::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The scroll area fills the page but for a clear band at its bottom: the page ends at the
    // button's top, and a list running to that edge read as running under the button.
    m_scroll->setGeometry(0, 0, width(), std::max(0, height() - kListBottomGap));
}

void TRVNetworkDetectionFinishView::setWorkNameDelay(const QString &v) { m_rows[0]->setValueStr(v); }
void TRVNetworkDetectionFinishView::setIntranetIPDelay(const QString &v) { m_rows[1]->setValueStr(v); }
void TRVNetworkDetectionFinishView::setExtranetIPDelay(const QString &v) { m_rows[2]->setValueStr(v); }
void TRVNetworkDetectionFinishView::setProbeDelay(int index, const QString &v)
{
    // Indexes outside 0–4 are ignored.
    if (index >= 0 && index < 5)
        m_rows[3 + index]->setValueStr(v);
}

// ---- the window -------------------------------------------------------------------------------

TRVNetworkDetectionWindowController::TRVNetworkDetectionWindowController() : QWidget(nullptr)
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("TRVNetworkDetectionWindowController"));
    setWindowTitle(TRVLocalized(QStringLiteral("Network detection tool")));
    // Floating above normal windows, no system title bar (the content has its own close button),
    // not resizable.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Closing deletes the window, so a later open builds a fresh one.
    setAttribute(Qt::WA_DeleteOnClose, true);
    setFixedSize(kWidth, kHeight);
    TRVView::setBackgroundColor(this, Qt::white);
    setupUI();
    // No system frame: the kit's border and shadow, or the white window melts into a white one.
    TRVDialog::installWindowEdge(this);
}

void TRVNetworkDetectionWindowController::setupUI()
{
    // The 13 px close button sits 16 px from the right edge and 15 px from the top.
    m_closeBtn = new CTBaseButton(QRect(kWidth - 16 - 13, 15, 13, 13), this);
    m_closeBtn->setObjectName(QStringLiteral("closeBtn"));
    m_closeBtn->setDefaultImage(TRVImages::imageNamed(QStringLiteral("window_close")).scaled(13, 13, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_closeBtn->setSenderBlock([this](CTBaseButton *) { onCloseClick(); });

    m_title = textField(this, TRVLocalized(QStringLiteral("Network detection tool")), 0x202020, 14);
    m_title->adjustSize();
    // Centres the title horizontally and vertically on the close button's middle line (15 + 13 /
    // 2).
    m_title->move((kWidth - m_title->width()) / 2, 15 + 13 / 2 - m_title->height() / 2);

    m_detectBtn = new CTBaseButton(QRect((kWidth - 260) / 2, kHeight - 24 - 40, 260, 40), this);
    m_detectBtn->setObjectName(QStringLiteral("detectBtn"));
    m_detectBtn->setDefaultTitle(TRVLocalized(QStringLiteral("Start detection")));
    m_detectBtn->setDefaultTitleColor(Qt::white);
    m_detectBtn->setDefaultFont(TRVFont::systemFontOfSize(14));
    m_detectBtn->setDefaultBackgroundColor(TRVColor::mainThemeColor());
    m_detectBtn->setRectCorners(-1);
    m_detectBtn->setRadius(6);
    // The button's block holds a guarded pointer, so a click that arrives after the window is gone
    // does nothing.
    QPointer<TRVNetworkDetectionWindowController> self(this);
    m_detectBtn->setSenderBlock([self](CTBaseButton *) {
        if (self)
            self->onDetectClick();
    });

    // The page area runs from 13 px below the title to the detect button's top; the three pages
    // share that rectangle and are shown one at a time.
    const int top = m_title->geometry().bottom() + 1 + 13;
    m_detectionBackView = new QWidget(this);
    m_detectionBackView->setObjectName(QStringLiteral("detectionBackView"));
    m_detectionBackView->setGeometry(0, top, kWidth, m_detectBtn->y() - top);
    const QRect fill(QPoint(0, 0), m_detectionBackView->size());
    m_startView = new TRVNetworkDetectionStartView(m_detectionBackView);
    m_startView->setGeometry(fill);
    m_detectingView = new TRVNetworkDetectingView(m_detectionBackView);
    m_detectingView->setGeometry(fill);
    m_detectingView->hide();
    m_finishView = new TRVNetworkDetectionFinishView(m_detectionBackView);
    m_finishView->setGeometry(fill);
    m_finishView->hide();
}

bool TRVNetworkDetectionWindowController::open()
{
    TRV_ASSERT_MAIN_THREAD();
    TRVSDKHelper &helper = TRVSDKHelper::sharedHelper();
    // At most one window exists through open: while the helper holds one, open returns false and
    // leaves that window as it is.
    if (helper.detectionWC())
        return false;
    auto *wc = new TRVNetworkDetectionWindowController;
    if (QScreen *screen = QGuiApplication::primaryScreen())
        wc->move(screen->availableGeometry().center() - QPoint(kWidth / 2, kHeight / 2));
    wc->show();
    wc->raise();
    wc->activateWindow();
    helper.setDetectionWC(wc);
    return true;
}

void TRVNetworkDetectionWindowController::onCloseClick()
{
    // Clears the helper's slot before closing so that open can make a new window afterwards.
    TRVSDKHelper::sharedHelper().setDetectionWC(nullptr);
    close();
}

void TRVNetworkDetectionWindowController::onDetectClick()
{
    m_detectBtn->hide();
    // m_detectionType is nonzero after a finished run, so a second click hides the finish page
    // instead of the start page.
    if (m_detectionType != 0)
        m_finishView->hide();
    else
        m_startView->hide();
    m_detectingView->show();
    m_detectingView->movie()->start();
    startDetection();
}

void TRVNetworkDetectionWindowController::startDetection()
{
    TRV_ASSERT_MAIN_THREAD();
    log(QStringLiteral("TRVNetworkDetectionWindowController startDetection"));
    // The network's name from the shared reachability monitor: unknown or unreachable "--",
    // Wi-Fi or wired its Wi-Fi name or "Wired connection"; a mobile network leaves the row.
    const int status = TRVReachabilityMonitor::shared().status();
    // Each run gets a new number. A Wi-Fi name that arrives after another run has started is
    // dropped, so it cannot overwrite the newer run's row.
    const quint64 run = ++m_runNumber;
    if (status <= 0) {
        m_finishView->setWorkNameDelay(QString::fromLatin1(kNone));
    } else if (status == 2) {
        // The Wi-Fi name runs a tool (up to 2 s): read on a worker, its row filled when it comes.
        auto wifi = std::make_shared<std::optional<QString>>();
        Scheduler::instance().background(
            this, [wifi] { *wifi = TRVCkeckNetWork::getWiFiName(); },
            [this, wifi, run] {
                if (run != m_runNumber)
                    return;
                // An empty or missing Wi-Fi name shows "Wired connection".
                m_finishView->setWorkNameDelay(*wifi && !(*wifi)->isEmpty() ? **wifi
                                                                            : TRVLocalized(QStringLiteral("Wired connection")));
            });
    }
    // The LAN address is read synchronously and filled at once.
    m_finishView->setIntranetIPDelay(TRVCkeckNetWork::deviceIPAddress());

    // The public address is not waited for: it fills its row whenever it comes.
    QPointer<TRVNetworkDetectionWindowController> self(this);
    TRVNetworkDetectionService::requestExtranetIP([self](const QString &ip) {
        if (self)
            self->m_finishView->setExtranetIPDelay(ip);
    });

    const auto &probes = TRVNetworkDetectionService::probes();
    // Counts the probes still out; each probe's completion decrements it, and the one that brings
    // it to zero ends the detection.
    m_pending = probes.size();
    for (int i = 0; i < probes.size(); ++i) {
        // Captures the guarded pointer and the row index, so results can arrive in any order and a
        // probe finishing after the window is gone is ignored.
        TRVNetworkDetectionService::runProbe(probes[i], [self, i](double meanMs) {
            if (!self)
                return;
            self->m_finishView->setProbeDelay(i, TRVNetworkDetectionService::formatDelay(meanMs));
            if (--self->m_pending == 0)
                self->finishDetection();
        });
    }
}

void TRVNetworkDetectionWindowController::finishDetection()
{
    log(QStringLiteral("finishDetection"));
    // Stops the animation so it does not keep running behind the hidden page.
    m_detectingView->movie()->stop();
    m_detectingView->hide();
    m_finishView->show();
    m_detectBtn->setDefaultTitle(TRVLocalized(QStringLiteral("Detect again")));
    m_detectBtn->show();
    // Marks a finished run so the next click hides the finish page (see onDetectClick).
    m_detectionType = 2;
}
