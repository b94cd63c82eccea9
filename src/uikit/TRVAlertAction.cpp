/*
 * Creates shared alert actions and runs their handlers. The handler is copied before the call, so
 * the call still completes if the handler replaces itself while running.
 */
#include "uikit/TRVAlertAction.h"

std::shared_ptr<TRVAlertAction> TRVAlertAction::actionWithTitle(const QString &title, qint64 style, Handler handler)
{
    auto a = std::make_shared<TRVAlertAction>();
    a->m_title = title;
    a->m_style = style;
    a->m_actionBlock = std::move(handler);
    return a;
}

void TRVAlertAction::doTRVActionBlock()
{
    if (m_actionBlock) {
        const Handler h = m_actionBlock;  // the handler may replace itself
        h(this);
    }
}
