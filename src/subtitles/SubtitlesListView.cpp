/*
 * Backs the subtitle list with a model that reads rows through the Rows callback on demand, and a
 * delegate that paints each row from a cached layout. rowsChanged marks the frame gate, and its
 * flush reloads unless a scroll pause runs. reload resets the model and scrolls to the end, and
 * m_reloading marks that span so the list's own scroll does not start a pause. A user scroll away
 * from the end starts or restarts a 3-second pause, and each resize restarts a 100 ms reload
 * timer. rowLayout caches layouts in two generations keyed by width and row content.
 */
#include "subtitles/SubtitlesListView.h"

#include "platform/Scheduler.h"
#include "subtitles/SubtitleText.h"
#include "subtitles/SubtitlesCell.h"
#include "uikit/TRVColor.h"

#include <QAbstractListModel>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

class SubtitlesListModel : public QAbstractListModel
{
public:
    // The model holds the same callback as the view, not the rows themselves.
    SubtitlesListModel(SubtitlesListView::Rows rows, QObject *parent) : QAbstractListModel(parent), m_rows(std::move(rows)) {}
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        if (parent.isValid())
            return 0;
        // A null callback or a null meeting record both count as zero rows.
        const auto *rows = m_rows ? m_rows() : nullptr;
        return rows ? rows->size() : 0;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        const auto *rows = m_rows ? m_rows() : nullptr;
        // A row that is gone (the list changed before the reload) reads as an empty line.
        if (!rows || index.row() < 0 || index.row() >= rows->size())
            return QVariant::fromValue(SubtitlesMessageModel());
        return QVariant::fromValue(rows->at(index.row()));
    }
    void reset()
    {
        // With nothing changed between begin and end, the reset only makes the view forget its
        // items and ask again for the count and each size hint. The rows live outside the model.
        beginResetModel();
        endResetModel();
    }

private:
    SubtitlesListView::Rows m_rows;
};

class SubtitlesRowDelegate : public QStyledItemDelegate
{
public:
    explicit SubtitlesRowDelegate(SubtitlesListView *list) : QStyledItemDelegate(list), m_list(list) {}
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The row in place and its measured layout (the row's width is the viewport's).
        static const SubtitlesMessageModel gone;
        const SubtitlesMessageModel *at = m_list->rowAt(index.row());
        const SubtitlesMessageModel &row = at ? *at : gone;
        const QFont font = SubtitlesCell::font();
        // The layout comes from the list's cache under the same width and content key the size
        // hint used, so painting normally measures nothing.
        const SubtitlesCell::Layout l = m_list->rowLayout(row);
        p->save();
        p->fillRect(option.rect, Qt::white);
        // The layout's rectangles are relative to the row, starting at (10, 10), so the painter is
        // moved to the row's top-left after the white fill.
        p->translate(option.rect.topLeft());
        p->setFont(font);
        p->setPen(TRVColor::colorWithHex(0x333333));
        p->drawText(l.name, Qt::AlignLeft | Qt::AlignTop, SubtitleText::displayName(row.UserName));
        p->setPen(TRVColor::colorWithHex(0x999999));
        p->drawText(l.time, Qt::AlignLeft | Qt::AlignTop, row.SendTime);
        p->setPen(TRVColor::colorWithHex(0x202020));
        // Uses the same wrap option as textHeight, so the painted lines break exactly where the
        // measured height expected.
        p->drawText(QRectF(l.content), row.Msg, SubtitlesCell::textOption());
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        static const SubtitlesMessageModel gone;
        const SubtitlesMessageModel *row = m_list->rowAt(index.row());
        // The row is as wide as the viewport. Its height comes from the same cached layout that
        // painting uses.
        return QSize(m_list->viewport()->width(), m_list->rowHeight(row ? *row : gone));
    }

private:
    SubtitlesListView *m_list;
};

SubtitlesListView::SubtitlesListView(Rows rows, QWidget *parent) : QListView(parent), m_rows(std::move(rows))
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("tableView"));
    m_model = new SubtitlesListModel(m_rows, this);
    setModel(m_model);
    setItemDelegate(new SubtitlesRowDelegate(this));
    // No selection and no focus keep rows from ever showing as selected. Per-pixel scrolling and
    // Adjust let rows of different heights scroll smoothly and lay out again on resize.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setResizeMode(QListView::Adjust);
    setWordWrap(true);
    // The gate's flush reloads only while no scroll pause runs.
    m_gate = new SubtitleFrameGate(this, [this] {
        if (!m_isScrolling)
            reload();
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &SubtitlesListView::onScrolled);
}

int SubtitlesListView::rowCount() const { return m_model->rowCount(); }

void SubtitlesListView::rowsChanged()
{
    // During a pause no mark is made at all.
    if (m_isScrolling)
        return;
    m_gate->mark();
}

void SubtitlesListView::reload()
{
    TRV_ASSERT_MAIN_THREAD();
    // The flag covers both the reset and the scroll to the end, so the scroll bar changes they
    // cause are not taken as a user scroll.
    m_reloading = true;
    m_model->reset();
    scrollToBottom();
    ++m_reloads;
    m_reloading = false;
}

const SubtitlesMessageModel *SubtitlesListView::rowAt(int index) const
{
    const QList<SubtitlesMessageModel> *rows = m_rows ? m_rows() : nullptr;
    // A row that is gone (the list changed before the reload) reads as nothing.
    if (!rows || index < 0 || index >= rows->size())
        return nullptr;
    return &rows->at(index);
}

int SubtitlesListView::rowHeight(const SubtitlesMessageModel &row) const { return rowLayout(row).height; }

SubtitlesCell::Layout SubtitlesListView::rowLayout(const SubtitlesMessageModel &row) const
{
    const int width = viewport()->width();
    // Width, name, time and text are joined with the 0x1f separator so that neighbouring fields
    // cannot run together. The same row at a new width gets a new key.
    const QString key = QString::number(width) + QChar(0x1f) + row.UserName + QChar(0x1f) + row.SendTime + QChar(0x1f) + row.Msg;
    const auto it = m_heights.constFind(key);
    if (it != m_heights.constEnd())
        return *it;
    // Once the current generation holds 600 layouts it becomes the old one and the previous old
    // one is dropped. This keeps about 1200 layouts at most.
    if (m_heights.size() >= kHeightGeneration) {
        m_oldHeights.swap(m_heights);
        m_heights.clear();
    }
    const auto old = m_oldHeights.constFind(key);
    // A hit in the old generation is copied forward, so a row still on screen survives the next
    // swap without being measured again.
    if (old != m_oldHeights.constEnd()) {
        m_heights.insert(key, *old);
        return *old;
    }
    // Measured with the default row font, which is the font the delegate paints with.
    const SubtitlesCell::Layout l = SubtitlesCell::layoutFor(row, width);
    ++m_measures;
    m_heights.insert(key, l);
    return l;
}

void SubtitlesListView::resizeEvent(QResizeEvent *e)
{
    QListView::resizeEvent(e);
    // Each resize cancels the pending reload and schedules a new one, so a drag reloads once, 100
    // ms after its last resize event.
    Scheduler::instance().cancel(m_resizeTask);
    m_resizeTask = Scheduler::instance().after(kResizeReloadMs, this, [this] {
        m_resizeTask = 0;
        reload();
    });
}

void SubtitlesListView::onScrolled(int value)
{
    // Scroll changes caused by reload itself never start a pause.
    if (m_reloading)
        return;
    // At (or past) the end the list follows the arriving rows.
    if (value >= verticalScrollBar()->maximum())
        return;
    // Each further scroll away from the end restarts the 3-second pause. When it runs out the flag
    // clears, and the next rowsChanged reloads again.
    m_isScrolling = true;
    Scheduler::instance().cancel(m_pauseTask);
    m_pauseTask = Scheduler::instance().after(kScrollPauseMs, this, [this] {
        m_pauseTask = 0;
        m_isScrolling = false;
    });
}
