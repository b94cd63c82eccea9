#pragma once
// One subtitle or transcription line in a list: the speaker's name (the 11-character rule), the
// send time right after it, and the text wrapped below. The widget form (three plain-text
// KQLabels) and the lists' painter share one layout, so a row is as tall as its wrapped text:
// 10 + name height + 5 + text height. Main thread only.

#include "core/SubtitlesMessageModel.h"

#include <QFont>
#include <QRect>
#include <QTextOption>
#include <QWidget>

class KQLabel;

class SubtitlesCell : public QWidget
{
    Q_OBJECT
public:
    struct Layout
    {
        QRect name, time, content;
        int height = 0;
    };
    /// The rows' font (system, 14).
    static QFont font();
    /// The layout of `row` in a list column `width` wide (the text wraps at width - 32).
    static Layout layoutFor(const SubtitlesMessageModel &row, int width, const QFont &font = SubtitlesCell::font());
    /// How a line's text wraps: at word boundaries, and inside a word only when the word alone
    /// is longer than the line. Measuring (layoutFor) and painting use the same option.
    static QTextOption textOption();
    /// The height of `text` wrapped by textOption() at `width`.
    static int textHeight(const QString &text, const QFont &font, int width);

    explicit SubtitlesCell(QWidget *parent = nullptr);
    /// Fills the three labels from `row` (the name cut by the 11-character rule).
    void update(const SubtitlesMessageModel &row);
    /// Restyles the labels from the stored preferences (font size and text colour); no list
    /// calls it.
    void config();

    KQLabel *userNameLbl() const { return m_userNameLbl; }
    KQLabel *timeLbl() const { return m_timeLbl; }
    KQLabel *contentLbl() const { return m_contentLbl; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void relayout();
    SubtitlesMessageModel m_row;
    KQLabel *m_userNameLbl = nullptr;
    KQLabel *m_timeLbl = nullptr;
    KQLabel *m_contentLbl = nullptr;
};
