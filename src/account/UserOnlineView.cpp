/*
 * Asks the signed-in-elsewhere question in a KQWindow and reports the answer. finish ends the
 * window's modal session before running the chosen block, and ignores every answer after the
 * first. askModally routes confirmBlock into a local flag, runs the window modally, tears it down,
 * and calls the caller's function only when the user confirmed. A file-wide flag turns away a
 * second question while one is open.
 */
#include "account/UserOnlineView.h"

#include "uikit/KQButton.h"
#include "uikit/KQLabel.h"
#include "uikit/KQWindow.h"
#include "uikit/TRVDialog.h"
#include "uikit/TRVColor.h"

#include "platform/Bundle.h"
#include "platform/TRVLogs.h"

#include <QPointer>

namespace {
QString text(const char *key) { return Bundle::mainBundle().localizedString(QString::fromLatin1(key)); }
// True for the whole of an askModally run, including its nested modal loop, so a call made from
// inside that loop returns at once.
bool g_questionOpen = false;
}  // namespace

UserOnlineView::UserOnlineView()
{
    setObjectName(QStringLiteral("UserOnlineView"));
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    m_text = new KQLabel(this);
    m_text->setObjectName(QStringLiteral("contentLbl"));
    m_text->setText(text("UserOnlineText"));
    TRVDialog::styleLabel(m_text, TRVColor::colorWithHex(0x202020), 14);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    // x = (350 - 305) / 2 = 22; height 170 - 48 - 70 = 52.
    m_text->setGeometry((kWidth - 305) / 2, 48, 305, kHeight - 48 - 70);

    m_confirm = new KQButton(this);
    m_confirm->setObjectName(QStringLiteral("confirmBtn"));
    m_confirm->setTitle(text("UserOnlineConfirm"));
    TRVDialog::fillButton(m_confirm, 4, 14);
    // Both buttons sit at y = 170 - 18 - 30 = 122; Cancel is at x = 350 - 72 - 92 = 186.
    m_confirm->setGeometry(72, kHeight - 18 - 30, 92, 30);

    m_cancel = new KQButton(this);
    m_cancel->setObjectName(QStringLiteral("cancelBtn"));
    m_cancel->setTitle(text("UserOnlineCancel"));
    TRVDialog::outlineButton(m_cancel, 4, 14);
    m_cancel->setTextColor(TRVColor::colorWithHex(0x202020));
    m_cancel->setGeometry(kWidth - 72 - 92, kHeight - 18 - 30, 92, 30);

    m_confirm->setTarget(this, [this](KQButton *) { finish(true); });
    m_cancel->setTarget(this, [this](KQButton *) { finish(false); });
}

QString UserOnlineView::title() const { return text("UserOnlineTitle"); }

void UserOnlineView::finish(bool confirmed)
{
    // A second click arriving before the window goes is ignored.
    if (m_answered)
        return;  // each answer once
    m_answered = true;
    // End the modal session first, then run the block.
    if (auto *w = qobject_cast<KQWindow *>(window()))
        w->stopModal();
    const std::function<void()> block = confirmed ? confirmBlock : cancelBlock;
    if (block)
        block();
}

void UserOnlineView::askModally(const std::function<void()> &confirm)
{
    if (g_questionOpen) {
        TRVLogs::logLevelInfo(QStringLiteral("signed-in-elsewhere question already open"), TRVLogs::TagUserRecord);
        return;
    }
    g_questionOpen = true;
    auto *view = new UserOnlineView;
    bool confirmed = false;
    // Confirm only sets this local flag. cancelBlock stays empty, so Cancel and the close box both
    // leave it false.
    view->confirmBlock = [&confirmed] { confirmed = true; };
    // QPointer becomes null if the window is deleted during the modal run, so the tear-down below
    // touches it only while it exists.
    QPointer<KQWindow> window = new KQWindow(view);
    window->setWindowTitle(view->title());
    window->setShowsCloseButton(true);  // a close answers as Cancel does (no callback)
    window->runModal();  // returns after stopModal or when the window is closed
    if (window) {
        window->close();
        window->deleteLater();
    }
    // Cleared before confirm runs, so confirm may open the question again.
    g_questionOpen = false;
    if (confirmed && confirm)
        confirm();
}
