/*
 * Installs an application-wide key filter tied to a view. Return and Enter become a click on the
 * default button, and Esc becomes the cancel call. Before either acts, answers checks the view,
 * the key's window and anything shown over the view.
 */
#include "uikit/TRVDialogKeys.h"

#include "platform/Scheduler.h"
#include "uikit/TRVPresentAnimator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

TRVDialogKeys *TRVDialogKeys::install(QWidget *view, QAbstractButton *defaultButton, std::function<void()> cancel)
{
    TRV_ASSERT_MAIN_THREAD();
    // A QPointer lets a deleted button read as null, which answers treats as having no default.
    QPointer<QAbstractButton> button(defaultButton);
    return install(view, std::function<QAbstractButton *()>([button]() -> QAbstractButton * { return button; }),
                   std::move(cancel));
}

TRVDialogKeys *TRVDialogKeys::install(QWidget *view, std::function<QAbstractButton *()> defaultButton,
                                      std::function<void()> cancel)
{
    TRV_ASSERT_MAIN_THREAD();
    if (!view)
        return nullptr;
    return new TRVDialogKeys(view, std::move(defaultButton), std::move(cancel));
}

TRVDialogKeys::TRVDialogKeys(QWidget *view, std::function<QAbstractButton *()> defaultButton, std::function<void()> cancel)
    : QObject(view), m_view(view), m_default(defaultButton), m_cancel(std::move(cancel))
{
    // The filter sees keys for every object in the application, hence the window checks in
    // answers; as a child of the view, the filter goes when the view goes.
    qApp->installEventFilter(this);
}

bool TRVDialogKeys::answers(QObject *watched, int key) const
{
    if (!m_view || !m_view->isVisible() || !watched->isWidgetType())
        return false;
    const bool isReturn = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (isReturn) {
        QAbstractButton *b = m_default ? m_default() : nullptr;
        if (!b || !b->isVisible() || !b->isEnabled())
            return false;
    } else if (key != Qt::Key_Escape || !m_cancel) {
        return false;
    }
    QWidget *window = m_view->window();
    if (static_cast<QWidget *>(watched)->window() != window)
        return false;
    // A visible direct child presented over this view takes the keys instead.
    for (QWidget *child : m_view->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisible() && TRVPresentation::presentingViewController(child) == m_view)
            return false;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != window && w->isVisible() && w->parentWidget() && w->parentWidget()->window() == window)
            return false;
    return true;
}

bool TRVDialogKeys::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(e);
    // Any modifier except the keypad one disqualifies the key, so keypad Enter passes but
    // Shift+Return does not.
    if (key->modifiers() & ~(Qt::KeypadModifier) || !answers(watched, key->key()))
        return false;
    // The override claims the key before any shortcut of the window; the press then acts.
    e->accept();
    if (e->type() == QEvent::KeyPress) {
        if (key->key() == Qt::Key_Escape) {
            // The cancel is called from a copy because it may destroy the view, and with it this
            // filter and m_cancel.
            auto cancel = m_cancel;
            cancel();
        } else {
            m_default()->click();
        }
    }
    return true;
}
