#pragma once
// The live-subtitle strip over the meeting SDK's meeting view: a band 100 high across it, just
// above the toolbar (position 101) or at the top edge (any other position), with the speaker's
// name and time, the text being spoken, and fold, close and settings buttons. It follows the
// meeting view's size and the toolbar's visibility (event filters on QPointers: either may go
// first), shows the newest subtitle row as it changes (at most one repaint per frame), and the
// not-turned-on text, the listening label or the text by the meeting's subtitle switch. It
// keeps no meeting data: the record is read at each use and may be gone. Main thread only.
//
// Placement in the meeting view's top-down coordinates: the bottom line is the meeting view's
// height when the toolbar is hidden or missing (a strip never sits above the view), else the
// toolbar's top; position 101 puts the strip's bottom on it. The children's frames mirror the
// design's upward table into top-down coordinates (childFrames).
//
// This header also brings the other subtitle views that the main view opens.

#include "core/SubtitlesMessageModel.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>

class KQButton;
class KQLabel;
class QTextEdit;
class SubtitleFrameGate;
struct Notification;

class SubtitlesView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 100;

    /// The children's frames in the strip (W x H) for a position (101 bottom, else top).
    struct Frames
    {
        QRect userNameLbl, scrollView, foldingBtn, closeBtn, settingBtn, unfoldBtn;
    };
    static Frames childFrames(int W, int H, qint64 position);
    /// The strip's frame in a meeting view of `viewSize` for a toolbar whose top is `toolbarTop`
    /// (nothing when the toolbar is hidden or missing).
    static QRect stripFrame(const QSize &viewSize, std::optional<int> toolbarTop, qint64 position);

    /// Builds the strip over the SDK bridge's meeting view and toolbar (when they exist).
    explicit SubtitlesView(const QRect &frame, QWidget *parent = nullptr);
    /// As above over the given views (tests).
    SubtitlesView(const QRect &frame, QWidget *meetingView, QWidget *toolbarView, QWidget *parent = nullptr);
    ~SubtitlesView() override;

    /// Run by the settings button.
    std::function<void()> settingBlock;
    /// Run by the close button; then the strip hides. Without it the button does nothing.
    std::function<void()> closeBlock;

    void foldingHandler();
    void unfoldHandler();
    void closeHandler();
    void settingHandler();
    void refreshFont();
    void refreshColor();
    void refreshPosition();
    void onSubtitlesSwitchHandler(bool on);
    void onSubtitlesReceiveHandler(const SubtitlesMessageModel &row);

    QWidget *contentView() const { return m_contentView; }
    KQLabel *userNameLbl() const { return m_userNameLbl; }
    QTextEdit *textView() const { return m_textView; }
    KQLabel *notOpenLbl() const { return m_notOpenLbl; }
    KQButton *emptyLbl() const { return m_emptyLbl; }
    KQButton *foldingBtn() const { return m_foldingBtn; }
    KQButton *unfoldBtn() const { return m_unfoldBtn; }
    KQButton *settingButton() const { return m_settingBtn; }
    KQButton *closeButton() const { return m_closeBtn; }
    QColor backdropColor() const { return m_backdrop; }
    int repaints() const;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void build();
    void layoutChildren();
    void followMeetingView(bool relayout);
    std::optional<int> toolbarTop() const;
    void flushRow();

    QPointer<QWidget> m_meetingView;
    QPointer<QWidget> m_toolbarView;
    QWidget *m_contentView = nullptr;
    KQLabel *m_userNameLbl = nullptr;
    QTextEdit *m_textView = nullptr;
    KQButton *m_foldingBtn = nullptr;
    KQButton *m_closeBtn = nullptr;
    KQButton *m_settingBtn = nullptr;
    KQLabel *m_notOpenLbl = nullptr;
    KQButton *m_emptyLbl = nullptr;
    KQButton *m_unfoldBtn = nullptr;
    QColor m_backdrop;
    qint64 m_position = 101;
    SubtitleFrameGate *m_gate = nullptr;
    std::optional<SubtitlesMessageModel> m_pendingRow;
};

#include "subtitles/SubtitleSettingView.h"
#include "subtitles/ZhuanXieView.h"
#include "subtitles/ZhuanxieEndView.h"
