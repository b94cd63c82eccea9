#pragma once
// Hands the heap's free memory back to the system once a burst of work that freed much of it is
// over: the pages loaded (their parsers' and scripts' scratch), a main window closed at sign-out.
// glibc keeps freed blocks in its arenas for reuse, so without this the resident set stays at the
// peak of the burst. Each ask moves the release to kQuietMs after it, so a burst of asks (four
// pages and the messaging page loading) gives one release: malloc_trim off the main thread. The web
// engine's caches are left alone: emptying them measured no gain and costs a garbage collection on
// the main thread, in a meeting too.
// Process-wide state in one holder (reset between tests).

#include <QtGlobal>

#include <functional>

class MemoryRelease
{
public:
    static constexpr qint64 kQuietMs = 3000;

    /// Asks for a release kQuietMs from now (main thread); a release already asked for moves on.
    static void soon();
    /// Releases so far (done off the main thread).
    static int releasesDone();
    /// Tests: what a release runs instead of malloc_trim (empty: malloc_trim again).
    static void setReleaseForTesting(std::function<void()> release);
};
