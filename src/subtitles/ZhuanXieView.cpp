/*
 * Two transcription panels fed by notifications. SmallView shows the newest transcription row
 * through a frame gate that keeps only the latest pending row. ZhuanXieView hosts SmallView and a
 * list of the meeting's summary rows, and setForm switches between the small and large forms. The
 * host status, the form and resizes all lead to relayout, and the bottom buttons show only for the
 * host. Export runs in two asynchronous steps, the summary request and then a save dialog, both
 * replaceable through request() and saveDialog(); a QPointer makes a reply that arrives after the
 * panel is gone a no-op.
 */
#include "subtitles/ZhuanXieView.h"

#include "core/TRVMeetingService.h"
#include "core/TRVUtil.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "platform/sdk/VexoSDK.h"
#include "sdkbridge/TRVSDKHelper.h"
#include "subtitles/SubtitleText.h"
#include "subtitles/SubtitlesListView.h"
#include "uikit/CTToast.h"
#include "uikit/KQButton.h"
#include "uikit/KQLabel.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVDialog.h"
#include "uikit/TRVImages.h"
#include "uikit/TRVViewHelpers.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

namespace {
const char kTranscriptionReceiveHandler[] = "transcriptionReceiveHandler";
const char kSummarySwitchHandler[] = "summarySwitchHandler";

void log(const QString &line) { TRVLogs::logLevelInfo(line, TRVLogs::TagSDK); }

QFont transcriptFont(int px)
{
    QFont f = QApplication::font();
    f.setPixelSize(px);
    return f;
}

QWidget *separator(QWidget *parent, const char *name)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    TRVView::setBackgroundColor(w, TRVColor::colorWithHex(0xebebeb));
    return w;
}

// The button takes its image's size, or 16x16 when the image is null.
KQButton *transcriptImageButton(QWidget *parent, const char *name, const char *image)
{
    auto *b = new KQButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    TRVDialog::imageButton(b, QString::fromLatin1(image));
    b->resize(b->image().isNull() ? QSize(16, 16) : b->image().size());
    return b;
}

// A payload that is not a SubtitlesMessageModel gives a default-constructed row rather than being
// dropped.
SubtitlesMessageModel rowOf(const Notification &n)
{
    return n.userInfo.value(QStringLiteral("object")).value<SubtitlesMessageModel>();
}
}  // namespace

// ---- SmallView ------------------------------------------------------------------------------------

SmallView::SmallView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("smallView"));
    TRVView::setBackgroundColor(this, Qt::white);
    m_userNameLbl = new KQLabel(this);
    m_userNameLbl->setObjectName(QStringLiteral("userNameLbl"));
    TRVDialog::styleLabel(m_userNameLbl, TRVColor::colorWithHex(0x333333), 14);
    m_userNameLbl->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_textView = new QTextEdit(this);
    m_textView->setObjectName(QStringLiteral("textView"));
    m_textView->setReadOnly(true);
    m_textView->setAcceptRichText(false);
    m_textView->setFrameShape(QFrame::NoFrame);
    m_textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->document()->setDocumentMargin(0);
    m_textView->setFont(transcriptFont(14));
    m_gate = new SubtitleFrameGate(this, [this] { flush(); });
    NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(kTranscriptionReceiveHandler),
                                                    [this](const Notification &n) { onTranscriptionReceiveHandler(rowOf(n)); }, this);
}

void SmallView::onTranscriptionReceiveHandler(const SubtitlesMessageModel &row)
{
    // Earlier rows that have not been flushed are overwritten, not queued.
    m_pending = row;
    m_gate->mark();
}

void SmallView::flush()
{
    if (!m_pending)
        return;
    const SubtitlesMessageModel row = std::move(*m_pending);
    m_pending.reset();
    m_userNameLbl->setText(SubtitleText::nameLine(row));
    // This fits the label to the new name line; the text view below is moved only on the next
    // resize.
    m_userNameLbl->adjustSize();
    m_textView->setPlainText(row.Msg);
    QTextCursor c(m_textView->document());
    c.select(QTextCursor::Document);
    QTextBlockFormat spacing;
    // Adds 8 pixels between lines across the whole document. It has to come after setPlainText,
    // which replaces the blocks along with their formats.
    spacing.setLineHeight(8, QTextBlockFormat::LineDistanceHeight);
    c.mergeBlockFormat(spacing);
    m_textView->verticalScrollBar()->setValue(m_textView->verticalScrollBar()->maximum());
}

void SmallView::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // With a 20-high label the text starts at y 35 (label bottom 29, plus 1, plus 5) and spans
    // width - 38 from x 19.
    m_userNameLbl->move(20, 10);
    if (m_userNameLbl->height() < 20)
        m_userNameLbl->resize(m_userNameLbl->width(), 20);
    const int top = m_userNameLbl->geometry().bottom() + 1 + 5;
    m_textView->setGeometry(19, top, qMax(0, width() - 38), qMax(0, height() - top));  // the text's 19-point inset
}

// ---- ZhuanXieView ---------------------------------------------------------------------------------

ZhuanXieView::Request &ZhuanXieView::request()
{
    // A function-local static gives one hook per process. The default forwards to the meeting
    // service, and because a reference is returned, callers can assign another.
    static Request r = [](const QVariantMap &params, auto done) {
        TRVMeetingService::requestInMeetingSummaryWithParams(params, std::move(done));
    };
    return r;
}

ZhuanXieView::SaveDialog &ZhuanXieView::saveDialog()
{
    static SaveDialog d = [](QWidget *parent, const QString &name, std::function<void(const QString &)> done) {
        QFileDialog *dialog = makeSaveDialog(parent, name);
        // fired stops the rejected handler from reporting a cancel after a file was chosen, so
        // done never gets an empty path after a real one.
        auto fired = std::make_shared<bool>(false);
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [done, fired](const QString &path) {
            *fired = true;
            done(path);
        });
        QObject::connect(dialog, &QFileDialog::rejected, dialog, [done, fired] {
            if (!*fired)
                done(QString());
        });
        // open() returns at once. The dialog deletes itself when closed, and the connections,
        // which use the dialog as their context, go with it.
        dialog->open();
    };
    return d;
}

QFileDialog *ZhuanXieView::makeSaveDialog(QWidget *parent, const QString &name)
{
    auto *dialog = new QFileDialog(parent, QStringLiteral("保存"));
    dialog->setAttribute(Qt::WA_DeleteOnClose, true);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setNameFilter(QStringLiteral("*.txt"));
    dialog->setDefaultSuffix(QStringLiteral("txt"));
    // The user's Documents folder, never the process's working folder.
    dialog->setDirectory(Paths::documentsDir());
    dialog->selectFile(name);
    // Window-modal over a given parent, else application-modal.
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    return dialog;
}

ZhuanXieView::ZhuanXieView()
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("ZhuanXieView"));
    setFixedSize(kWidth, kHeight);
    TRVView::setBackgroundColor(this, Qt::white);
    m_iconBtn = transcriptImageButton(this, "iconBtn", "zx_title");
    m_titleLbl = new KQLabel(this);
    m_titleLbl->setObjectName(QStringLiteral("titleLbl"));
    m_titleLbl->setText(TRVLocalized(QStringLiteral("Transcribing")));
    TRVDialog::styleLabel(m_titleLbl, TRVColor::colorWithHex(0x666666), 14);
    m_titleLbl->adjustSize();
    m_line = separator(this, "line");
    m_bottomView = new QWidget(this);
    m_bottomView->setObjectName(QStringLiteral("bottomView"));
    m_fangdaBtn = transcriptImageButton(this, "fangdaBtn", "zx_fangda");
    m_suoxiaoBtn = transcriptImageButton(this, "suoxiaoBtn", "zx_suoxiao");
    m_suoxiaoBtn->hide();
    m_closeBtn = transcriptImageButton(this, "closeButton", "zx_guanbi");
    m_lineBottom = separator(this, "lineBottom");
    m_smallView = new SmallView(this);
    // The callback returns the current meeting's summaryArr, or null when there is no meeting.
    m_tableView = new SubtitlesListView([]() -> const QList<SubtitlesMessageModel> * {
        const auto m = TRVSDKHelper::sharedHelper().meetingInfo();
        return m ? &m->summaryArr : nullptr;
    }, this);
    m_tableView->hide();

    m_zhuanxieBtn = new KQButton(m_bottomView);
    m_zhuanxieBtn->setObjectName(QStringLiteral("zhuanxieBtn"));
    m_zhuanxieBtn->setTitle(TRVLocalized(QStringLiteral("Start transcribing")));
    TRVDialog::fillButton(m_zhuanxieBtn, 4, 14);
    m_zhuanxieBtn->setGeometry(0, 1, 160, 32);
    m_daochuBtn = new KQButton(m_bottomView);
    m_daochuBtn->setObjectName(QStringLiteral("daochuBtn"));
    m_daochuBtn->setTitle(TRVLocalized(QStringLiteral("Export")));
    m_daochuBtn->setButtonFont(transcriptFont(14));
    m_daochuBtn->setTextColor(TRVColor::colorWithHex(0x202020));
    m_daochuBtn->setActiveTextColor(TRVColor::colorWithHex(0x202020));
    m_daochuBtn->setButtonColor(TRVColor::colorWithHex(0xEDEDEE));
    m_daochuBtn->setActiveButtonColor(TRVColor::colorWithHex(0xEDEDEE));
    m_daochuBtn->setCornerRadius(4);
    m_daochuBtn->setGeometry(244 - 64, 1, 64, 32);

    m_closeBtn->setTarget(this, [this](KQButton *) { closeHandler(); });
    m_fangdaBtn->setTarget(this, [this](KQButton *) { fangdaHandler(); });
    m_suoxiaoBtn->setTarget(this, [this](KQButton *) { suoxiaoHandler(); });
    m_zhuanxieBtn->setTarget(this, [this](KQButton *) { zhuanxieHandler(); });
    m_daochuBtn->setTarget(this, [this](KQButton *) { daochuHandler(); });

    auto &nc = NotificationCenter::defaultCenter();
    // One transcription notification updates both views: SmallView's own observer takes the row,
    // and this observer tells the list that its rows changed.
    nc.addObserver(QString::fromLatin1(kTranscriptionReceiveHandler), [this](const Notification &) { m_tableView->rowsChanged(); }, this);
    nc.addObserver(QString::fromLatin1(kSummarySwitchHandler),
                   [this](const Notification &n) { onSummarySwitchHandler(n.userInfo.value(QStringLiteral("object")).toBool()); }, this);
    nc.addObserver(QString::fromLatin1(TRVSDKHelper::kHostChangeHandle), [this](const Notification &) { onHostChangeHandle(); }, this);

    const auto m = TRVSDKHelper::sharedHelper().meetingInfo();
    m_titleLbl->setVisible(m && m->SubtitleAndSummary.OpenSummary);
    m_host = TRVSDKHelper::myselfIsHost();
    m_bottomView->setVisible(m_host);
    relayout();
}

bool ZhuanXieView::isScrolling() const { return m_tableView->isScrolling(); }

void ZhuanXieView::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    relayout();
}

void ZhuanXieView::relayout()
{
    const int W = width(), H = height();
    m_iconBtn->move(20, 13);
    // The top controls centre on the icon's middle: an icon at y 13 that is 16 high has its middle
    // at 21, so a 16-high close button sits at y 13.
    const int iconMid = m_iconBtn->y() + m_iconBtn->height() / 2;
    m_titleLbl->move(m_iconBtn->geometry().right() + 1 + 5, iconMid - m_titleLbl->height() / 2);
    m_closeBtn->move(W - 20 - m_closeBtn->width(), iconMid - m_closeBtn->height() / 2);
    for (KQButton *b : {m_fangdaBtn, m_suoxiaoBtn})
        b->move(m_closeBtn->x() - 13 - b->width(), iconMid - b->height() / 2);
    m_line->setGeometry(0, 48, W, 1);
    // For H 400 the bottom line is at y 343 and the 34-high button bar starts at y 354.
    m_lineBottom->setGeometry(0, H - 56 - 1, W, 1);
    m_bottomView->setGeometry((W - 244) / 2, H - 12 - 34, 244, 34);
    const int top = 49;
    // For the host both views end at the bottom line. Otherwise the small view stops 23 above the
    // bottom edge and the list 15 above it; both heights are clamped at 0.
    const int smallBottom = m_host ? m_lineBottom->y() : H - 23;
    const int bigBottom = m_host ? m_lineBottom->y() : H - 15;
    m_smallView->setGeometry(0, top, W, qMax(0, smallBottom - top));
    m_tableView->setGeometry(0, top, W, qMax(0, bigBottom - top));
}

QRect ZhuanXieView::meetingArea()
{
    QWidget *view = TRVSDKHelper::sharedHelper().confMainView();
    // An empty rect means no bound: fittedFrame then resizes and centres without clamping.
    if (!view || !view->window() || !view->window()->isVisible())
        return QRect();
    const QRect client = view->window()->geometry();
    const int top = view->mapToGlobal(QPoint(0, 0)).y();
    // The bottom is the meeting view's last pixel row, or the row just above a visible toolbar in
    // the same window, whichever is higher.
    int bottom = view->mapToGlobal(QPoint(0, view->height())).y() - 1;
    QWidget *toolbar = TRVSDKHelper::sharedHelper().confToolbarView();
    if (toolbar && toolbar->isVisible() && toolbar->window() == view->window())
        bottom = std::min(bottom, toolbar->mapToGlobal(QPoint(0, 0)).y() - 1);
    // The area spans the whole meeting window horizontally but only the meeting view vertically.
    return QRect(QPoint(client.left(), top), QPoint(client.right(), bottom));
}

QRect ZhuanXieView::fittedFrame(const QRect &from, const QSize &size, const QRect &area)
{
    // Keeps the left edge and vertical centre of from: a 400-high frame at y 100 that becomes 600
    // high starts at y 0.
    QRect r(from.x(), from.y() + (from.height() - size.height()) / 2, size.width(), size.height());
    if (area.isEmpty())
        return r;
    // The size shrinks to fit the area first, then the position is pushed inside it: for an area
    // from y 50 to 649, the 600-high frame at y 0 moves to y 50.
    r.setHeight(std::min(r.height(), area.height()));
    r.setWidth(std::min(r.width(), area.width()));
    r.moveLeft(std::max(area.left(), std::min(r.left(), area.right() + 1 - r.width())));
    r.moveTop(std::max(area.top(), std::min(r.top(), area.bottom() + 1 - r.height())));
    return r;
}

QRect ZhuanXieView::openingFrame(const QSize &size, const QRect &area)
{
    // Starts flush with the area's right edge and centred vertically; fittedFrame then clamps it
    // to the area.
    const QRect at(area.right() + 1 - size.width(), area.top() + (area.height() - size.height()) / 2, size.width(),
                   size.height());
    return fittedFrame(at, size, area);
}

void ZhuanXieView::setForm(bool large)
{
    m_large = large;
    m_fangdaBtn->setVisible(!large);
    m_suoxiaoBtn->setVisible(large);
    QSize size = large ? QSize(kLargeWidth, kLargeHeight) : QSize(kWidth, kHeight);
    QWidget *w = window();
    // Only a panel hosted in another window resizes that window; a top-level panel just takes the
    // form's size.
    if (w && w != this) {
        // The hosting window's fixed size follows the form; its left edge and vertical centre stay,
        // and it keeps inside the meeting window above the toolbar (a short window gets a shorter
        // large form, never one over the toolbar's buttons).
        const QRect area = m_area ? m_area() : QRect();
        const QRect g = fittedFrame(w->geometry(), size, area);
        w->setFixedSize(g.size());
        w->setGeometry(g);
        size = g.size();
    }
    setFixedSize(size);
    relayout();  // now: a hidden panel gets its resize event only when shown
    m_smallView->setVisible(!large);
    m_tableView->setVisible(large);
    // The list reloads each time the large form is shown.
    if (large)
        m_tableView->reload();
}

void ZhuanXieView::fangdaHandler() { setForm(true); }
void ZhuanXieView::suoxiaoHandler() { setForm(false); }

void ZhuanXieView::closeWindow() { TRVDialog::closeWindow(this); }

void ZhuanXieView::closeHandler()
{
    // The window closes first, then the form returns to small so the next opening starts small,
    // and m_closeBlock runs last.
    closeWindow();
    suoxiaoHandler();
    if (m_closeBlock)
        m_closeBlock();
}

void ZhuanXieView::zhuanxieHandler()
{
    // This handler only shows a notice.
    CTToast::toast(TRVLocalized(QStringLiteral("Mac does not support this feature, please transfer the host")));
}

void ZhuanXieView::onHostChangeHandle()
{
    m_host = TRVSDKHelper::myselfIsHost();
    m_bottomView->setVisible(m_host);
    relayout();
    // After relayout changes its height, the small view's text is scrolled back to its end.
    m_smallView->textView()->verticalScrollBar()->setValue(m_smallView->textView()->verticalScrollBar()->maximum());
}

void ZhuanXieView::onSummarySwitchHandler(bool on) { m_titleLbl->setVisible(on); }

void ZhuanXieView::daochuHandler()
{
    const auto m = TRVSDKHelper::sharedHelper().meetingInfo();
    // Without a meeting, the request is sent with an empty MeetingId.
    const QVariantMap params{{QStringLiteral("MeetingId"), m ? m->MeetingId() : QString()}};
    QPointer<ZhuanXieView> self(this);
    log(QStringLiteral("ZhuanXieView export: requested"));
    request()(params, [self](bool flag, const QString &message, const std::optional<RequestModel> &model) {
        if (!self) {
            log(QStringLiteral("ZhuanXieView export: the reply came after the panel was gone, dropped"));
            return;
        }
        if (!flag) {
            // An error reply was already shown by the service; a failure without a reply was not.
            if (!model)
                CTToast::toast(message.isEmpty() ? TRVMeetingService::networkErrorText() : message);
            log(QStringLiteral("ZhuanXieView export: failed"));
            return;
        }
        // Success needs a model whose Data is a string; anything else shows the failure notice and
        // writes nothing.
        if (!model || model->Data.type() != QVariant::String) {
            CTToast::toast(TRVLocalized(QStringLiteral("Export failed")));
            log(QStringLiteral("ZhuanXieView export: the reply's Data is not text"));
            return;
        }
        const QByteArray text = model->Data.toString().toUtf8();
        // The topic comes from the meeting service when there is one; otherwise it is empty.
        const QString topic = VexoSDK::sharedSDK().getMeetingService()
                                  ? VexoSDK::sharedSDK().getMeetingService()->getMeetingProperty(0)
                                  : QString();
        const QString name = SubtitleText::exportFileName(topic, TRVUtil::getSystemTime());
        // The dialog is parented only to a visible window; otherwise it opens without a parent and
        // is application-modal.
        QWidget *parent = self->window() && self->window()->isVisible() ? self->window() : nullptr;
        // The text is captured by value, so the write does not depend on the reply still existing.
        saveDialog()(parent, name, [self, text](const QString &path) {
            // An empty path is the cancel case: nothing is written and no notice is shown.
            if (path.isEmpty())
                return;
            QSaveFile file(path);
            // QSaveFile writes to a temporary file and replaces the target only on commit, so a
            // failed or short write leaves any existing file as it was.
            if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
                CTToast::toast(TRVLocalized(QStringLiteral("Export failed")));
                log(QStringLiteral("ZhuanXieView export: writing failed: %1").arg(file.errorString()));
                return;
            }
            log(QStringLiteral("ZhuanXieView export: written"));
        });
    });
}
