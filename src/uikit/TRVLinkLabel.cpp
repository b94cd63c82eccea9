/*
 * Turns a looked-up sentence into one rich-text span where chosen sub-texts become coloured,
 * underlined anchors. setLinkedText and setColors store their inputs and call refresh. refresh
 * looks every key up again, builds the markup through linkedHtml and logs the sub-texts left
 * unplaced. A click goes to TRVTask::openWebAddress, with the label's name for logging.
 */
#include "uikit/TRVLinkLabel.h"

#include "core/StringValidate.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "uikit/DialogHelpers.h"

#include <algorithm>

namespace {
// Rich text would fold a newline into a space, so each one becomes <br> after escaping.
QString escaped(const QString &s)
{
    QString out = s.toHtmlEscaped();
    out.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return out;
}

// Only #rrggbb, so any alpha in the colour is lost.
QString css(const QColor &c) { return c.name(QColor::HexRgb); }

// A placed link: its UTF-16 start and length in the sentence, and its address.
struct Range
{
    int from;
    int length;
    QString address;
};
}  // namespace

TRVLinkLabel::TRVLinkLabel(const QString &what, QWidget *parent) : KQLabel(parent), m_what(what)
{
    setTextFormat(Qt::RichText);
    // Qt then leaves the link unopened, and linkActivated reaches the handler below.
    setOpenExternalLinks(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    connect(this, &QLabel::linkActivated, this,
            [this](const QString &address) { TRVTask::openWebAddress(address, m_what); });
}

void TRVLinkLabel::setLinkedText(const QString &sentenceKey, const QList<Link> &links)
{
    TRV_ASSERT_MAIN_THREAD();
    m_sentenceKey = sentenceKey;
    m_links = links;
    refresh();
}

void TRVLinkLabel::setColors(const QColor &text, const QColor &link)
{
    m_text = text;
    m_link = link;
    refresh();
}

void TRVLinkLabel::refresh()
{
    QList<Link> looked;
    for (const Link &l : m_links)
        looked.append({localizedString(l.key), l.address});
    QStringList missing;
    // Cleared before each rebuild, so placedLinks reflects only the latest text.
    m_placed.clear();
    setText(linkedHtml(localizedString(m_sentenceKey), looked, m_text, m_link, &missing, &m_placed));
    for (const QString &m : missing)
        TRVLogs::logLevelError(QStringLiteral("%1: no link for \"%2\" (not in the text)").arg(m_what, m), TRVLogs::TagError);
}

QString TRVLinkLabel::linkedHtml(const QString &sentence, const QList<Link> &links, const QColor &text,
                                 const QColor &link, QStringList *missing, QList<QPair<QString, QString>> *placed)
{
    std::vector<Range> ranges;
    for (const Link &l : links) {
        // An empty key is counted as missing, since indexOf of an empty string would match at 0.
        const int at = l.key.isEmpty() ? -1 : sentence.indexOf(l.key);
        // Half-open spans: an earlier link at [4,10) and a key at 8 of length 5, [8,13), overlap
        // because 8<10 and 4<13.
        const bool overlaps = at >= 0 && std::any_of(ranges.begin(), ranges.end(), [&](const Range &r) {
            return at < r.from + r.length && r.from < at + l.key.size();
        });
        if (at < 0 || overlaps) {
            if (missing)
                missing->append(l.key);
            continue;
        }
        ranges.push_back({at, int(l.key.size()), l.address});
        if (placed)
            placed->append({l.key, l.address});
    }
    // Sorting by start lets one left-to-right pass emit the text; the ranges never overlap, so pos
    // never moves back.
    std::sort(ranges.begin(), ranges.end(), [](const Range &a, const Range &b) { return a.from < b.from; });

    QString html = QStringLiteral("<span style=\"color:%1\">").arg(css(text));
    int pos = 0;
    for (const Range &r : ranges) {
        html += escaped(sentence.mid(pos, r.from - pos));
        // The address is escaped too, so a quote in it cannot end the href attribute.
        html += QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration: underline;\">%3</a>")
                    .arg(r.address.toHtmlEscaped(), css(link), escaped(sentence.mid(r.from, r.length)));
        pos = r.from + r.length;
    }
    html += escaped(sentence.mid(pos));
    html += QStringLiteral("</span>");
    return html;
}
