#pragma once
// First-use set-ups the start-up needs, done on a thread of their own while the client starts.
//
// Two pieces of set-up sit on the main thread's path to the first window and depend on nothing of
// ours: OpenSSL's (its configuration file, providers and method cache: the configuration's key
// and the log cipher are its first users, a few steps after the application object), and
// fontconfig's (its XML configuration and font caches, about 10 ms of one core, which Qt's font
// database reads when the first widget asks for a font). Both libraries set these up once per
// process, thread-safely, for whichever thread asks first, so the client asks on another thread at
// its very start, in the order the main thread will need them; the main thread then finds them
// done. The first window waits for the thread before it is built, so that Qt never reads the font
// configuration a second time beside it.

namespace TRVStartupWarmup {

/// Starts the thread (once per process; a later call does nothing).
void start();
/// Waits until the set-ups are done; at once when start() was never called. Main thread.
void wait();

/// Joins the thread on the way out of `main`, whichever way it leaves (a launch that hands its link
/// over ends within milliseconds), before the application object goes: Qt's font database drops
/// fontconfig's configuration with it (making one first if there is none yet), and the libraries'
/// exit handlers (OpenSSL's clean-up) come after; neither may run while the thread is inside
/// them. Declare it right after the application object.
class JoinAtExit
{
public:
    JoinAtExit() = default;
    ~JoinAtExit();
    JoinAtExit(const JoinAtExit &) = delete;
    JoinAtExit &operator=(const JoinAtExit &) = delete;
};

}  // namespace TRVStartupWarmup
