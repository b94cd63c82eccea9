/*
 * Lays out and shows one subtitle row. layoutFor turns font metrics into the name, time and
 * content rectangles, and textHeight measures the wrapped text with the same QTextOption the list
 * painter uses. The widget form places its three labels from that layout after each update, config
 * and resize. m_row keeps the last row so relayout can measure again when only the width or font
 * changes.
 */
#include "subtitles/SubtitlesCell.h"

#include "platform/Scheduler.h"
#include "subtitles/SubtitleText.h"
#include "subtitles/SubtitlesStateModel.h"
#include "uikit/KQLabel.h"
#include "uikit/TRVColor.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTextLayout>
#include <QtMath>

QFont SubtitlesCell::font()
{
    QFont f = QApplication::font();
    f.setPixelSize(14);
    return f;
}

SubtitlesCell::Layout SubtitlesCell::layoutFor(const SubtitlesMessageModel &row, int width, const QFont &font)
{
    const QFontMetrics fm(font);
    Layout l;
    const QString name = SubtitleText::displayName(row.UserName);
    const int lineH = fm.height();
    l.name = QRect(10, 10, fm.horizontalAdvance(name), lineH);
    // The time after a gap as wide as three spaces (the small form's "name   time"): touching, the
    // two read as one word ("Ann Lee08:41:58").
    l.time = QRect(l.name.right() + 1 + fm.horizontalAdvance(QStringLiteral("   ")), 10, fm.horizontalAdvance(row.SendTime), lineH);
    // The text starts at x 10 and ends 22 pixels short of the right edge. qMax keeps the wrap
    // width at 1 or more, so a zero or narrow width still gives a layout.
    const int wrap = qMax(1, width - 32);
    // An empty message still reserves one line, and a short one never gets less than one line
    // height.
    const int textH = row.Msg.isEmpty() ? lineH : qMax(lineH, textHeight(row.Msg, font, wrap));
    l.content = QRect(10, l.name.bottom() + 1 + 5, wrap, textH);
    // For example, a 17-pixel line and two wrapped lines (34) give 10 + 17 + 5 + 34 = 66. No
    // bottom margin is added.
    l.height = 10 + lineH + 5 + textH;
    return l;
}

QTextOption SubtitlesCell::textOption()
{
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

int SubtitlesCell::textHeight(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(text, font);
    layout.setTextOption(textOption());
    const QFontMetricsF metrics(font);
    qreal y = 0;
    layout.beginLayout();
    // Each line gets the full wrap width and is stacked under the previous one. The fractional
    // heights add up in y and are rounded up once at the end, so the last line is never clipped.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return int(qCeil(y));
}

SubtitlesCell::SubtitlesCell(QWidget *parent) : QWidget(parent)
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("SubtitlesCell"));
    // Each label gets the shared row font and a fixed text colour through its palette. Its
    // top-left alignment matches the painter's drawText flags.
    auto label = [this](const char *name, quint64 colour, const QString &text) {
        auto *l = new KQLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(font());
        l->setText(text);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, TRVColor::colorWithHex(colour));
        l->setPalette(p);
        return l;
    };
    m_userNameLbl = label("userNameLbl", 0x333333, QString());
    m_timeLbl = label("timeLbl", 0x999999, QStringLiteral("12:00"));
    m_contentLbl = label("contentLbl", 0x202020, QString());
    m_contentLbl->setWordWrap(true);
    // The content label fills its own background white, like the list painter's white row fill.
    m_contentLbl->setAutoFillBackground(true);
    QPalette p = m_contentLbl->palette();
    p.setColor(QPalette::Window, Qt::white);
    m_contentLbl->setPalette(p);
    // The placeholder time is also put into m_row, so the first layout measures the same "12:00"
    // the time label shows.
    m_row.SendTime = QStringLiteral("12:00");
    relayout();
}

void SubtitlesCell::update(const SubtitlesMessageModel &row)
{
    // The row is kept so later relayouts, after a resize or config, measure this row.
    m_row = row;
    m_userNameLbl->setText(SubtitleText::displayName(row.UserName));
    m_timeLbl->setText(row.SendTime);
    m_contentLbl->setText(row.Msg);
    relayout();
}

void SubtitlesCell::config()
{
    const SubtitlesStateModel prefs = SubtitlesStateModel::get();
    QFont f = font();
    // The preferred size is applied in points and replaces the pixel size from font(). A zero or
    // unset size falls back to 14.
    f.setPointSizeF(prefs.fontSize > 0 ? prefs.fontSize : 14);
    for (KQLabel *l : {m_userNameLbl, m_timeLbl, m_contentLbl}) {
        l->setFont(f);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, SubtitleText::color(prefs.textColor));
        l->setPalette(p);
    }
    relayout();
}

void SubtitlesCell::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    relayout();
}

void SubtitlesCell::relayout()
{
    // Measures with the content label's current font, so after config() the rectangles follow the
    // preferred size rather than the default 14-pixel font.
    const Layout l = layoutFor(m_row, width(), m_contentLbl->font());
    m_userNameLbl->setGeometry(l.name);
    m_timeLbl->setGeometry(l.time);
    m_contentLbl->setGeometry(l.content);
}
