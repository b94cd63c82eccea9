#pragma once
// The font configuration, read on a thread of its own while the client starts.
//
// Qt's font database reads fontconfig's configuration (its XML files and font caches) when the
// first widget asks for a font: about 10 ms of one core, inside the first window's construction.
// Nothing in it depends on Qt, and fontconfig's default configuration is made once per process,
// thread-safely, by whichever thread asks first. So the client asks for it on another thread at
// its very start; Qt's own request then finds it made. The first window waits for the thread
// before it is built, so that the two never read the configuration twice at the same time.

namespace TRVFontWarmup {

/// Starts the thread (once per process; a later call does nothing).
void start();
/// Waits until the configuration has been read; at once when start() was never called. Main
/// thread.
void wait();

}  // namespace TRVFontWarmup
