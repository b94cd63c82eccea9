#pragma once
// A label showing a looked-up sentence in which looked-up sub-texts are links (agreements,
// privacy notices, About).
//
// Each link goes on the first literal occurrence of its sub-text in the sentence. A sub-text
// that does not occur, or that would overlap an earlier link, gets no link (a log line says which)
// and the sentence still shows whole. Every text is HTML-escaped, so "<", "&" and quotes show as
// they stand; line breaks stay line breaks. A click opens the address in the desktop's browser
// through TRVTask::openWebAddress (http and https only). Main thread only.

#include "uikit/KQLabel.h"

#include <QColor>
#include <QList>
#include <QString>

class TRVLinkLabel : public KQLabel
{
    Q_OBJECT
public:
    struct Link
    {
        QString key;      // looked up through localizedString
        QString address;
    };

    /// `what` names the label in the log lines of refused or missing links.
    explicit TRVLinkLabel(const QString &what, QWidget *parent = nullptr);

    /// Looks up `sentenceKey` and each link's key, and shows the result.
    void setLinkedText(const QString &sentenceKey, const QList<Link> &links);
    void setColors(const QColor &text, const QColor &link);

    /// The looked-up texts as shown: (sub-text, address) per link that was placed.
    QList<QPair<QString, QString>> placedLinks() const { return m_placed; }

    /// The label's markup for an already looked-up sentence and sub-texts (Link::key holding the
    /// sub-text itself); `missing` receives the sub-texts left without a link.
    static QString linkedHtml(const QString &sentence, const QList<Link> &links, const QColor &text,
                              const QColor &link, QStringList *missing = nullptr,
                              QList<QPair<QString, QString>> *placed = nullptr);

private:
    void refresh();

    QString m_what;
    QString m_sentenceKey;
    QList<Link> m_links;
    QColor m_text{0x20, 0x20, 0x20};
    QColor m_link{0x03, 0x5B, 0xED};
    QList<QPair<QString, QString>> m_placed;
};
