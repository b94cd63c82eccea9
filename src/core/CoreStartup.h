#pragma once
// The core services' part of start-up: what the core needs from other subsystems installed, and
// the user's proxy put on the client's own channels. main() calls it once, after the
// configuration is read and the loggers are set up.

class CoreStartup
{
public:
    /// Catalogue toasts through CTToast; the web views' shared network made, with the stored proxy
    /// applied to it and to the meeting SDK when "UseProxy" is on.
    static void installServices();
};
