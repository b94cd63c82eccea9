#pragma once
// A short written feedback: one input of at most 200 characters that keeps only a fixed set of
// characters (printable Latin and Latin-1, CJK and its punctuation, full-width forms, general
// punctuation, line breaks), a counter "n / 200" and the notification "TEXT_controlTextDidChange"
// with {"text": the text} in its user information on every change. As the custom content of a
// TRVBaseAlertController it keeps the confirm button disabled until the text holds more than
// blanks (TRVFeedbackContent). Nothing opens it today: the menu's Feedback entry shows the
// service's feedback page.
//
// Every change is filtered first, then cut to 200 characters; every kept character lies in the
// basic plane, so the cut never splits a surrogate pair. The counter and the notification follow
// every change, a cut one included. Main thread only.

#include "uikit/TRVBaseAlertController.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;

class TRVFeedbackView : public QWidget, public TRVFeedbackContent
{
    Q_OBJECT
public:
    static constexpr int kLimit = 200;
    static constexpr int kWidth = 402;
    static constexpr int kHeight = 170;

    explicit TRVFeedbackView(QWidget *parent = nullptr);

    QWidget *contentView() const { return m_contentView; }
    QPlainTextEdit *editTextField() const { return m_edit; }
    QLabel *wordsLabel() const { return m_words; }
    QString fetchFeedbackWords() const;

    /// The text rules for one change (public for the tests).
    void controlTextDidChange();

    /// `text` without the characters outside the kept set (whole code points).
    static QString filtered(const QString &text);
    /// `text` cut to at most `limit` UTF-16 units, never inside a surrogate pair.
    static QString cutAtCharacter(const QString &text, int limit);

private:
    QWidget *m_contentView = nullptr;
    QPlainTextEdit *m_edit = nullptr;
    QLabel *m_words = nullptr;
    bool m_applying = false;
};
