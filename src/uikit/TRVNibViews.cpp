/*
 * Keeps a process-wide map from class name to view factory. registerView fills it on the main
 * thread, skips empty names or factories and replaces an earlier entry, and fetchNibView runs the
 * factory found, giving null for an unknown name.
 */
#include "uikit/TRVNibViews.h"

#include "platform/Scheduler.h"
#include "platform/Singletons.h"

#include <QHash>

namespace {
struct Registry
{
    QHash<QString, TRVNibViews::Factory> factories;
};

Registry &registry()
{
    static SingletonHolder<Registry> holder;
    return holder.get();
}
}  // namespace

void TRVNibViews::registerView(const QString &className, Factory factory)
{
    TRV_ASSERT_MAIN_THREAD();
    if (className.isEmpty() || !factory)
        return;
    registry().factories.insert(className, std::move(factory));
}

bool TRVNibViews::isRegistered(const QString &className) { return registry().factories.contains(className); }

QWidget *TRVNibViews::fetchNibView(const QString &className)
{
    TRV_ASSERT_MAIN_THREAD();
    // A copy: the factory may register views itself.
    const Factory factory = registry().factories.value(className);
    return factory ? factory() : nullptr;
}
