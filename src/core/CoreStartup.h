#pragma once
// The core services' part of start-up: the web views' shared network made and the user's proxy put
// on the client's own channels. The application's start-up (AppServices) calls it once, after the
// configuration is read and the loggers are set up.

class CoreStartup
{
public:
    /// The web views' shared network made, with the stored proxy applied to it and to the meeting
    /// SDK when "UseProxy" is on; the unfinished download files of a killed run removed on a worker.
    static void installServices();
};
