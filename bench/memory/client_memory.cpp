// Idle-memory benchmark, the client's side: the executable's start-up (the same services, window
// factories and pages module loaded after the first window as src/app/main.cpp), signed in to the
// service with the demo account through the sign-in page's own fields and button, then left idle
// with its main window, its tab pages and the messaging page online. Prints the resident set and
// the heap in use at the signed-in idle point, then after each sign-out/sign-in cycle (the account
// menu's sign-out, the sign-in window, the sign-in page again).
//
// Usage: bench_memory_client [cycles]   (default 3), with TALVORINE_INFO naming a devservice's
// info.json, a fresh HOME and an unlocked keyring (bench/memory.sh sets all of it up).
// Output lines: "pages <meeting> <schedule> <contacts> <file> <messaging>" (the pages' addresses,
// which the reference loads), then
// "<label> rss_kb=<n> heap_kb=<n>": "signed-in", "contacts-shown" (its tab shown once), then
// "cycle-<i>" (the main tab shown, as after every sign-in).

#include "MemoryProbe.h"

#include "app/AppServices.h"
#include "core/TRVLoginManager.h"
#include "login/TRVLoginPages.h"
#include "login/TRVPwdLoginController.h"
#include "account/TermsAndPolicyView.h"
#include "main/AppDelegate.h"
#include "main/TRVMainViewController.h"
#include "main/TRVPageAddress.h"
#include "main/TRVPageKit.h"
#include "messaging/TRVIMManager.h"
#include "platform/Bundle.h"
#include "platform/FileLogger.h"
#include "platform/NotificationCenter.h"
#include "uikit/CTBaseButton.h"
#include "uikit/TRVBaseWindowController.h"
#include "uikit/TRVAnswerButton.h"

#include <QApplication>
#include <QPixmapCache>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QKeyEvent>
#include <QMouseEvent>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <functional>

namespace {

const QString kMobile = QStringLiteral("13800000001");
const QString kPassword = QStringLiteral("Demo-1234");
/// How long a sign-in may take (TRV_BENCH_WAIT_MS overrides it: under a heap profiler the pages
/// come up many times slower).
const int kWaitMs = qEnvironmentVariableIsSet("TRV_BENCH_WAIT_MS") ? qEnvironmentVariableIntValue("TRV_BENCH_WAIT_MS") : 60000;
/// Idle time before each reading: the pages' scripts and the messaging page's first poll settle.
constexpr int kIdleMs = 6000;

bool spinUntil(const std::function<bool()> &done, int ms = kWaitMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

void idle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TRVPwdLoginController *signInPage()
{
    QWidget *w = AppDelegate::shared().currentWindow();
    return w && w->isVisible() ? w->findChild<TRVPwdLoginController *>() : nullptr;
}

TRVMainViewController *mainView()
{
    QWidget *w = AppDelegate::shared().currentWindow();
    return w && TRVLoginPages::isMainWindow(w) && w->isVisible() ? w->findChild<TRVMainViewController *>() : nullptr;
}

/// Types `text` into `field` as key presses (the page's own checks see them as typed). The
/// benchmark sends the events itself: Qt's test library would add its own pages to the reading.
void typeInto(QWidget *field, const QString &text)
{
    field->setFocus();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &press);
        QCoreApplication::sendEvent(field, &release);
    }
}

void click(QWidget *button)
{
    const QPointF at = QRectF(button->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at.toPoint()), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, button->mapToGlobal(at.toPoint()), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &press);
    QCoreApplication::sendEvent(button, &release);
}

/// Signs in through the page and waits for the main window, its pages and the messaging page online.
bool signIn(int *online)
{
    TRVPwdLoginController *page = nullptr;
    if (!spinUntil([&] { return (page = signInPage()) != nullptr; })) {
        std::fprintf(stderr, "no sign-in page\n");
        return false;
    }
    page->TAPView()->setAgreed(true);
    typeInto(page->accountTextField(), kMobile);
    typeInto(page->pwdTextField(), kPassword);
    if (!spinUntil([&] { return page->loginBtn()->enabled(); }, 5000)) {
        std::fprintf(stderr, "sign-in button stays disabled\n");
        return false;
    }
    const int before = *online;
    click(page->loginBtn());
    TRVMainViewController *view = nullptr;
    if (!spinUntil([&] { return (view = mainView()) && view->hasPages() && *online > before; })) {
        std::fprintf(stderr, "not signed in: main view %d, pages %d, messaging online %d\n", int(mainView() != nullptr),
                     int(mainView() && mainView()->hasPages()), int(*online > before));
        return false;
    }
    return true;
}

// TRV_BENCH_GC=1: the web engine collects its garbage (and empties its memory caches) 4 s before
// each reading, so that a reading after a cycle tells what stays from what the engine's collector
// has not reached yet (it runs on allocation, not on a clock: an idle client keeps its garbage).
// The engine is reached through its library, which the pages module loaded: this program does not
// link it.
void collectWebGarbage()
{
    void *engine = dlopen("libQt5WebKit.so.5", RTLD_NOW | RTLD_NOLOAD);
    auto clearMemoryCaches = engine ? reinterpret_cast<void (*)()>(dlsym(engine, "_ZN12QWebSettings17clearMemoryCachesEv"))
                                    : nullptr;
    if (!clearMemoryCaches) {
        std::fprintf(stderr, "TRV_BENCH_GC: the web engine's library is not loaded\n");
        return;
    }
    clearMemoryCaches();
    dlclose(engine);
    idle(4000);
}

void report(const char *label)
{
    if (qEnvironmentVariableIsSet("TRV_BENCH_GC"))
        collectWebGarbage();
    // TRV_BENCH_PIXMAPS=1: the style's pixmap cache (form controls the pages drew, bounded by
    // QPixmapCache::cacheLimit()) is emptied before each reading, to tell its share of a growth.
    if (qEnvironmentVariableIsSet("TRV_BENCH_PIXMAPS"))
        QPixmapCache::clear();
    const MemoryProbe::Reading r = MemoryProbe::read();
    std::printf("%s rss_kb=%ld heap_kb=%ld\n", label, r.rssKb, r.heapKb);
    MemoryProbe::dumpMappings(QByteArray("client.").append(label).constData());
    if (qEnvironmentVariableIsSet("TRV_BENCH_WINDOWS"))
        std::printf("window-count %s top-level=%d controllers=%d\n", label, int(QApplication::topLevelWidgets().size()),
                    TRVBaseWindowController::retainedCount());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv)
{
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 3;
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Talvorine"));
    app.setQuitOnLastWindowClosed(false);
    if (!Bundle::mainBundle().infoError().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(Bundle::mainBundle().infoError()));
        return 78;
    }
    AppDelegate &delegate = AppDelegate::shared();
    delegate.applicationWillFinishLaunching();
    AppServices::install();
    delegate.applicationDidFinishLaunching();

    int online = 0;
    NotificationCenter::defaultCenter().addObserver(QStringLiteral("TRVIMStatus"), [&online](const Notification &n) {
        if (n.userInfo.value(QStringLiteral("type")).toInt() == 1)
            ++online;
    }, &app);

    int status = 0;
    if (!signIn(&online)) {
        status = 1;
    } else {
        // The reference program loads the same pages (the first two; all of them for the breakdown).
        std::printf("pages %s %s %s %s %s\n", qPrintable(TRVPageAddress::pageUrl(QStringLiteral("meeting"))),
                    qPrintable(TRVPageAddress::pageUrl(QStringLiteral("schedule"))),
                    qPrintable(TRVPageAddress::pageUrl(QStringLiteral("contact"))),
                    qPrintable(TRVPageAddress::pageUrl(QStringLiteral("file"))),
                    qPrintable(TRVIMManager::sharedManager().pageAddress().toString(QUrl::FullyEncoded)));
        idle(kIdleMs);
        report("signed-in");
        if (qEnvironmentVariableIsSet("TRV_BENCH_WINDOWS"))
            for (QWidget *w : QApplication::topLevelWidgets())
                std::printf("window %s %s visible=%d children=%d\n", w->metaObject()->className(), qPrintable(w->objectName()),
                            int(w->isVisible()), int(w->findChildren<QObject *>().size()));
        if (qEnvironmentVariableIsSet("TRV_BENCH_TRIM")) {
            malloc_trim(0);
            report("trimmed");
        }
        // TRV_BENCH_IDLE_READS=N: N more readings 10 s apart, signed in and idle (growth with time
        // rather than with sign-ins).
        for (int i = 1; i <= qEnvironmentVariableIntValue("TRV_BENCH_IDLE_READS"); ++i) {
            idle(10000);
            report(QStringLiteral("idle-%1").arg(i).toLatin1().constData());
        }
        // What the contacts page costs once shown (it is built at its first showing).
        mainView()->tabButton(1)->click();
        idle(kIdleMs);
        report("contacts-shown");
        mainView()->tabButton(0)->click();
        for (int i = 1; i <= cycles && status == 0; ++i) {
            TRVLoginManager::sharedManager().logoutAndClearLogin();
            if (!spinUntil([] { return signInPage() && !mainView(); })) {
                std::fprintf(stderr, "no sign-in window after the sign-out\n");
                status = 1;
                break;
            }
            idle(1000);
            if (!signIn(&online)) {
                status = 1;
                break;
            }
            idle(kIdleMs);
            report(QStringLiteral("cycle-%1").arg(i).toLatin1().constData());
        }
    }
    // TRV_BENCH_IDLE_AFTER=N: N more readings 10 s apart after the cycles (what the connection
    // caches, kept 2 minutes after their last use, and the style's pixmap cache give back).
    for (int i = 1; status == 0 && i <= qEnvironmentVariableIntValue("TRV_BENCH_IDLE_AFTER"); ++i) {
        idle(10000);
        report(QStringLiteral("after-%1").arg(i).toLatin1().constData());
    }
    // TRV_BENCH_QUICK_EXIT: leave without the shut-down, so that a heap profiler's "leaked" list is
    // what was live at the last reading.
    if (qEnvironmentVariableIsSet("TRV_BENCH_QUICK_EXIT")) {
        std::fflush(stdout);
        std::_Exit(status);
    }
    LogHub::flush();
    AppServices::shutdown();
    LogHub::flush();
    LogHub::removeAllLoggers();
    return status;
}
