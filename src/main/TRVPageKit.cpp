/*
 * Keeps the factory maker that a linked-in or loaded pages module announced, and turns it into the
 * single page factory the client uses. TRVPageModule::shared() is one instance whose load() makes
 * the factory at most once, records Ready or Failed with a reason, and then calls finish().
 * finish() runs each continuation that whenReady() queued while loading was pending. The
 * TRVPageFactory defaults for the cloud-drive window and the AI assistant only log an error, for a
 * module that does not override them.
 */
#include "main/TRVPageKit.h"

#include "platform/ModuleFile.h"
#include "platform/Scheduler.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"

namespace {
// What the linked-in or loaded module announced: a fact of the process's code, not state, so it is
// kept outside the singletons (a reset must not forget code that is mapped in).
TRVPageModule::Maker &announcedMaker()
{
    // A function-local static is initialized on its first call, so a registrar's constructor can
    // announce before any other static of this file is set up.
    static TRVPageModule::Maker maker = nullptr;
    return maker;
}
}  // namespace

QWidget *TRVPageFactory::makeCloudDriveWindow()
{
    TRVLogs::logLevelError(QStringLiteral("cloud-drive window not available"), TRVLogs::TagPage);
    return nullptr;
}

void TRVPageFactory::presentAIAssistant(QWidget *)
{
    TRVLogs::logLevelError(QStringLiteral("AI assistant not available"), TRVLogs::TagPage);
}

void TRVPageModule::announce(Maker maker) { announcedMaker() = maker; }

QString TRVPageModule::defaultPath()
{
    return ModuleFile::pathNextToExecutable(QString::fromLatin1(kFileName));
}

TRVPageModule &TRVPageModule::shared()
{
    static SingletonHolder<TRVPageModule> holder;
    return holder.get();
}

// Takes whatever maker is already announced, which is only the linked-in case; a module loaded
// later is picked up by load().
TRVPageModule::TRVPageModule() : m_maker(announcedMaker())
{
    // Linked in (tests, benchmarks): ready from the start, as if loaded before anything asked.
    if (m_maker) {
        m_factory = m_maker();
        ++m_made;
        // A maker that returns null leaves the state NotLoaded, so load() calls it again, and
        // m_made counts both calls.
        m_state = m_factory ? State::Ready : State::NotLoaded;
    }
}

TRVPageModule::~TRVPageModule() = default;

bool TRVPageModule::load(const QString &path)
{
    TRV_ASSERT_MAIN_THREAD();
    // Only the first real attempt does any work: after Ready it answers true, after Failed it
    // answers false, and in neither case does it retry or rerun continuations.
    if (m_state != State::NotLoaded)
        return m_state == State::Ready;
    // State and error are set before finish(), so the queued failure continuations see Failed and
    // get the reason.
    auto fail = [this](const QString &why) {
        m_state = State::Failed;
        m_error = why;
        TRVLogs::logLevelError(QStringLiteral("pages module: %1").arg(why), TRVLogs::TagStartup);
        finish();
        return false;
    };
    if (!m_maker) {
        const QString why = ModuleFile::load(path);
        if (!why.isEmpty())
            return fail(why);
        // Mapping the file in runs the module's registrar, which writes announcedMaker(); that is
        // why it is read again here.
        m_maker = announcedMaker();
        if (!m_maker)
            return fail(QStringLiteral("%1 did not register its pages").arg(path));
    }
    m_factory = m_maker();
    ++m_made;
    if (!m_factory)
        return fail(QStringLiteral("the pages module made no page factory"));
    m_state = State::Ready;
    TRVLogs::logLevelInfo(QStringLiteral("pages module ready"), TRVLogs::TagStartup);
    finish();
    return true;
}

void TRVPageModule::whenReady(const QObject *guard, std::function<void()> ready, std::function<void(const QString &)> failed)
{
    TRV_ASSERT_MAIN_THREAD();
    if (!guard)
        return;
    if (m_state == State::Ready) {
        if (ready)
            ready();
        return;
    }
    if (m_state == State::Failed) {
        if (failed)
            failed(m_error);
        return;
    }
    // The guard is kept as a QPointer, so finish() can tell when its object was destroyed while
    // waiting.
    m_waiting.push_back({guard, std::move(ready), std::move(failed)});
}

void TRVPageModule::finish()
{
    // Taken out first: a continuation may queue another one (it then runs at once).
    std::vector<Waiting> waiting;
    waiting.swap(m_waiting);
    for (Waiting &w : waiting) {
        if (!w.guard)
            continue;
        if (m_state == State::Ready && w.ready)
            w.ready();
        else if (m_state == State::Failed && w.failed)
            w.failed(m_error);
    }
}

// m_made and the waiting continuations are left as they are.
void TRVPageModule::unloadForTesting(bool forgetLinked)
{
    m_factory.reset();
    m_state = State::NotLoaded;
    m_error.clear();
    if (forgetLinked)
        m_maker = nullptr;
}
