/*
 * Implements the feedback input. Each textChanged of the editor runs controlTextDidChange, which
 * filters the text through kept and cuts it to kLimit units. It writes the result back only when
 * it differs, then refreshes the counter and posts the change notification. The m_applying flag is
 * the state shared between that write-back and the signal it raises again.
 */
#include "settings/TRVFeedbackView.h"

#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace {

// The kept set, as inclusive code point ranges plus CR and LF. A tab (0x09) or an emoji such as
// U+1F600 falls outside every range and is dropped.
bool kept(uint c)
{
    return (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xBE) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x80 && c <= 0x9F) || (c >= 0x2000 && c <= 0x201F) || c == '\r' || c == '\n';
}

}  // namespace

TRVFeedbackView::TRVFeedbackView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TRVFeedbackView"));
    setFixedSize(kWidth, kHeight);
    m_contentView = new QWidget(this);
    m_contentView->setObjectName(QStringLiteral("contentView"));
    m_contentView->setAttribute(Qt::WA_StyledBackground);
    m_contentView->setStyleSheet(
        QStringLiteral("#contentView{background:#FAFAFA;border:1px solid rgb(228,228,228);border-radius:8px;}"));
    m_contentView->setGeometry(16, 8, kWidth - 32, kHeight - 40);
    m_edit = new QPlainTextEdit(m_contentView);
    m_edit->setObjectName(QStringLiteral("editTextField"));
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->setStyleSheet(QStringLiteral("QPlainTextEdit{background:#FAFAFA;color:#202020;font-size:14px;}"));
    m_edit->setPlaceholderText(qtTrId("LN_feedback"));
    m_edit->setGeometry(8, 6, m_contentView->width() - 16, m_contentView->height() - 12);
    m_words = new QLabel(QStringLiteral("0 / %1").arg(kLimit), this);
    m_words->setObjectName(QStringLiteral("wordsLabel"));
    m_words->setStyleSheet(QStringLiteral("color:#999999;font-size:12px;"));
    m_words->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_words->setGeometry(16, kHeight - 28, kWidth - 32, 20);
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] { controlTextDidChange(); });
}

QString TRVFeedbackView::fetchFeedbackWords() const { return m_edit->toPlainText(); }

QString TRVFeedbackView::filtered(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // Working on UCS-4 code points means a pair outside the basic plane is tested, and dropped, as
    // one character rather than as two halves.
    const QVector<uint> points = text.toUcs4();
    for (uint c : points)
        if (kept(c))
            out.append(QString::fromUcs4(&c, 1));
    return out;
}

QString TRVFeedbackView::cutAtCharacter(const QString &text, int limit)
{
    if (text.size() <= limit)
        return text;
    int n = limit;
    // Backs off one unit when the cut falls between a high and a low surrogate. With limit 200 and
    // a pair at indices 199 and 200, the result is 199 units, one short of the limit.
    if (n > 0 && text.at(n - 1).isHighSurrogate() && text.at(n).isLowSurrogate())
        --n;
    return text.left(n);
}

void TRVFeedbackView::controlTextDidChange()
{
    TRV_ASSERT_MAIN_THREAD();
    // setPlainText below emits textChanged again; the flag makes that nested call return at once
    // instead of filtering and notifying a second time.
    if (m_applying)
        return;
    const QString before = m_edit->toPlainText();
    QString text = filtered(before);
    if (text.size() > kLimit) {
        text = cutAtCharacter(text, kLimit);
        TRVLogs::logLevelInfo(QStringLiteral("feedBackWords belong %1").arg(kLimit), TRVLogs::TagPage);
    }
    if (text != before) {
        // The caret stays where it was, as far as the kept text reaches.
        const int caret = std::min<int>(m_edit->textCursor().position(), text.size());
        m_applying = true;
        m_edit->setPlainText(text);
        QTextCursor c = m_edit->textCursor();
        c.setPosition(caret);
        m_edit->setTextCursor(c);
        m_applying = false;
    }
    // Counts UTF-16 units of the kept text: pasting 250 kept characters leaves 200 and shows "200
    // / 200".
    m_words->setText(QStringLiteral("%1 / %2").arg(text.size()).arg(kLimit));
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kTextControlTextDidChangeNotification), this,
                                             {{QStringLiteral("text"), text}});
}
