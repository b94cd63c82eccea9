#pragma once
// The application's wiring at start-up: the UI that lower layers show through their sinks
// (toasts, text hubs) installed, the core services started, and the factories of the two
// top-level windows given to the application delegate. main() calls it once, after the
// delegate's start-up sequence (configuration, loggers) and before the first window.

class AppServices
{
public:
    static void install();
    /// The main window and sign-in window factories of AppDelegate.
    static void installWindowFactories();
    /// The messaging session's pages (from the pages module, once it is ready).
    static void installMessaging();
    /// The way out, after the event loop and before the application object goes, in this order:
    /// the window controllers (open or closing) and their windows, newest first; the scheduler's
    /// pending tasks; every process-wide holder (the delegate's tray and windows among them),
    /// newest first; the deferred deletions these posted. Nothing the application owns is left
    /// for QApplication's own tear-down, which deletes leftover posted events inside a lock that a
    /// widget's destructor takes again.
    static void shutdown();
};
