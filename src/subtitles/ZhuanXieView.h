#pragma once
// The transcription panel: a small form (280 x 206, the newest line only: SmallView) and a large
// form (300 x 600, every transcribed line: SubtitlesListView), a header (icon, "Transcribing"
// while transcription is on, enlarge or shrink, close) and, for the host only, a bar with "Start
// transcribing" (a toast) and "Export". It keeps no copy of the transcript: rows and the meeting
// id are read from the current meeting record at each use (it may be gone: the panel is kept,
// hidden, until the meeting is left). Enlarging keeps the window's left edge and vertical
// centre (the window's fixed size follows the form); closing returns it to small.
//
// Export: "Summary/GetInMeetingSummary" {"MeetingId" (or "")}, then a save dialog ("保存", the
// topic and the time, ".txt", "/" and control characters in the name replaced by "_"); the
// reply's Data is written in UTF-8 through QSaveFile. A failed request, a Data that is not text
// and a failed write each show a toast (an error reply's toast is the service's); a reply after
// the panel is gone is dropped and logged. Main thread only.

#include "core/RequestModel.h"
#include "core/SubtitlesMessageModel.h"

#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

class KQButton;
class KQLabel;
class QTextEdit;
class QFileDialog;
class SubtitleFrameGate;
class SubtitlesListView;

/// The small form's content: the newest transcribed line (name line and text, spacing 8).
class SmallView : public QWidget
{
    Q_OBJECT
public:
    explicit SmallView(QWidget *parent = nullptr);
    void onTranscriptionReceiveHandler(const SubtitlesMessageModel &row);
    KQLabel *userNameLbl() const { return m_userNameLbl; }
    QTextEdit *textView() const { return m_textView; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void flush();
    KQLabel *m_userNameLbl = nullptr;
    QTextEdit *m_textView = nullptr;
    SubtitleFrameGate *m_gate = nullptr;
    std::optional<SubtitlesMessageModel> m_pending;
};

class ZhuanXieView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 280;
    static constexpr int kHeight = 206;
    static constexpr int kLargeWidth = 300;
    static constexpr int kLargeHeight = 600;

    /// The export's request (the meeting service by default) and save dialog (a window-modal
    /// file dialog by default; answers the chosen path, or "" when cancelled). Tests replace them.
    using Request = std::function<void(const QVariantMap &params,
                                       std::function<void(bool flag, const QString &message, const std::optional<RequestModel> &model)>)>;
    using SaveDialog = std::function<void(QWidget *parent, const QString &proposedName, std::function<void(const QString &path)>)>;
    static Request &request();
    static SaveDialog &saveDialog();
    /// The default save dialog's window (not yet open): title "保存", a text file named
    /// `proposedName` in the user's Documents folder.
    static QFileDialog *makeSaveDialog(QWidget *parent, const QString &proposedName);

    ZhuanXieView();

    /// The room the panel's window keeps to, in global coordinates: the meeting window's width,
    /// from the meeting view's top down to the SDK toolbar's top (the toolbar and the window's top
    /// bar stay uncovered); an empty rectangle without a meeting window on screen.
    static QRect meetingArea();
    /// The frame of a panel window of `size` when it opens: on `area`'s right edge, centred
    /// vertically, inside it (`size` is cut to the area's height where it is taller).
    static QRect openingFrame(const QSize &size, const QRect &area);
    /// The frame `from` resized to `size` with its left edge and vertical centre kept, then moved
    /// inside `area` (no bound when `area` is empty).
    static QRect fittedFrame(const QRect &from, const QSize &size, const QRect &area);
    /// Replaces meetingArea() (tests).
    void setArea(std::function<QRect()> area) { m_area = std::move(area); }

    /// Run after the panel's window has closed (its own close button).
    void setCloseBlock(std::function<void()> block) { m_closeBlock = std::move(block); }
    void closeWindow();

    void closeHandler();
    void fangdaHandler();
    void suoxiaoHandler();
    void zhuanxieHandler();
    void daochuHandler();
    void onHostChangeHandle();
    void onSummarySwitchHandler(bool on);

    bool isLarge() const { return m_large; }
    bool isScrolling() const;
    SmallView *smallView() const { return m_smallView; }
    SubtitlesListView *tableView() const { return m_tableView; }
    QWidget *bottomView() const { return m_bottomView; }
    KQLabel *titleLbl() const { return m_titleLbl; }
    KQButton *fangdaBtn() const { return m_fangdaBtn; }
    KQButton *suoxiaoBtn() const { return m_suoxiaoBtn; }
    KQButton *daochuBtn() const { return m_daochuBtn; }
    KQButton *zhuanxieBtn() const { return m_zhuanxieBtn; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void relayout();
    void setForm(bool large);

    std::function<void()> m_closeBlock;
    std::function<QRect()> m_area = &ZhuanXieView::meetingArea;
    bool m_large = false;
    bool m_host = false;
    KQButton *m_iconBtn = nullptr;
    KQLabel *m_titleLbl = nullptr;
    QWidget *m_line = nullptr;
    QWidget *m_lineBottom = nullptr;
    QWidget *m_bottomView = nullptr;
    KQButton *m_fangdaBtn = nullptr;
    KQButton *m_suoxiaoBtn = nullptr;
    KQButton *m_closeBtn = nullptr;
    KQButton *m_zhuanxieBtn = nullptr;
    KQButton *m_daochuBtn = nullptr;
    SmallView *m_smallView = nullptr;
    SubtitlesListView *m_tableView = nullptr;
};
