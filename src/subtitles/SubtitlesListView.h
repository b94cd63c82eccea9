#pragma once
// The list of a meeting's subtitle or transcription rows (the transcription panel's large form,
// the subtitle pop-up list). It keeps no copy of the rows: each count, row and height is read
// from the current meeting record through `rows` at the moment of use. Rows are painted like
// SubtitlesCell and measured by their wrapped text; layouts (with the height) are cached by the
// row's name and text and the column width (rows change text and move up as the oldest go, so a
// row number is no key), and painting uses the cached one. Reloads come at most once a frame; a user scroll away from the end pauses them for 3 s;
// a resize reloads 0.1 s later. Rows are never shown selected. Main thread only.

#include "core/SubtitlesMessageModel.h"
#include "subtitles/SubtitlesCell.h"

#include <QHash>
#include <QList>
#include <QListView>

#include <functional>

class SubtitleFrameGate;
class SubtitlesListModel;

class SubtitlesListView : public QListView
{
    Q_OBJECT
public:
    static constexpr qint64 kScrollPauseMs = 3000;
    static constexpr qint64 kResizeReloadMs = 100;
    /// Row heights one generation of the height cache holds: twice the rows a list can hold.
    static constexpr int kHeightGeneration = 600;
    /// The rows to show; null when there is no meeting record.
    using Rows = std::function<const QList<SubtitlesMessageModel> *()>;

    explicit SubtitlesListView(Rows rows, QWidget *parent = nullptr);

    /// Asks for a reload (and a scroll to the end) unless the user's scroll pause runs.
    void rowsChanged();
    /// Reloads now and scrolls to the end.
    void reload();

    bool isScrolling() const { return m_isScrolling; }
    int rowCount() const;
    int reloads() const { return m_reloads; }
    /// Rows measured (text laid out) so far; a cached height is no measure.
    int measures() const { return m_measures; }
    /// The measured height of `row` at the current column width (cached).
    int rowHeight(const SubtitlesMessageModel &row) const;
    /// The measured layout of `row` at the current column width (cached with its height: painting
    /// a row lays out nothing again).
    SubtitlesCell::Layout rowLayout(const SubtitlesMessageModel &row) const;
    /// Row `index` of the current rows, read in place (no copy); null when it is gone.
    const SubtitlesMessageModel *rowAt(int index) const;

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void onScrolled(int value);

    Rows m_rows;
    SubtitlesListModel *m_model = nullptr;
    SubtitleFrameGate *m_gate = nullptr;
    bool m_isScrolling = false;
    bool m_reloading = false;
    quint64 m_pauseTask = 0;
    quint64 m_resizeTask = 0;
    int m_reloads = 0;
    mutable int m_measures = 0;
    // Two generations: a full one becomes the old one and the old one goes; a row found in the old
    // one moves back. The rows still shown are never all measured again at once (a measure is a
    // text layout), and the cache stays bounded.
    mutable QHash<QString, SubtitlesCell::Layout> m_heights;
    mutable QHash<QString, SubtitlesCell::Layout> m_oldHeights;
    friend class SubtitlesRowDelegate;
};
