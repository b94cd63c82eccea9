#pragma once
// The application's wiring at start-up: the UI that lower layers show through their sinks
// (toasts, text hubs) installed, then the core services started. main() calls it once, after the
// configuration is read and the loggers are set up.

class AppServices
{
public:
    static void install();
};
