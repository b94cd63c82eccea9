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
};
