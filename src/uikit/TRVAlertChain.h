#pragma once
// Chain-style setters for the platform alert (QMessageBox), and the code of its last modal run.
//
//     TRVAlertChain::newAlter().cl_MessageText(title).cl_InformativeText(text)
//         .cl_AddButtonWithTitle(ok).cl_AddButtonWithTitle(cancel).cl_RunModal()
//         .onClick([](qint64 code) { ... });   // 1000 for the first button, 1001 the second...
//
// The chain holds the box weakly; the box belongs to the caller (deleteAlert() or a parent).

#include <QMessageBox>
#include <QPixmap>
#include <QPointer>

#include <functional>

class TRVAlertChain
{
public:
    static constexpr qint64 kFirstButtonReturn = 1000;

    explicit TRVAlertChain(QMessageBox *box) : m_box(box) {}
    /// A new platform alert.
    static TRVAlertChain newAlter();

    QMessageBox *get() const { return m_box; }
    operator QMessageBox *() const { return m_box; }

    TRVAlertChain &cl_MessageText(const QString &text);
    TRVAlertChain &cl_InformativeText(const QString &text);
    TRVAlertChain &cl_AddButtonWithTitle(const QString &title);
    TRVAlertChain &cl_Icon(const QPixmap &icon);
    /// 0 warning, 1 informational, 2 critical.
    TRVAlertChain &cl_AlertStyle(quint64 style);
    /// Runs the alert modally and keeps the response as "alertCode" ("%ld" text).
    TRVAlertChain &cl_RunModal();
    /// Calls `block` with alertCode read as an integer; an empty block is ignored.
    TRVAlertChain &onClick(const std::function<void(qint64)> &block);

    /// The response of the last modal run, as text (empty before any run).
    QString alertCode() const;
    void setAlertCode(const QString &code);

private:
    QPointer<QMessageBox> m_box;
};
