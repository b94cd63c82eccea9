#pragma once
// Hands the heap's free memory back to the system once a burst of work that freed much of it is
// over: the pages loaded (their parsers' and scripts' scratch), a main window closed at sign-out.
// glibc keeps freed blocks in its arenas for reuse, so without this the resident set stays at the
// peak of the burst. Each ask moves the release to kQuietMs after it, so a burst of asks (four
// pages and the messaging page loading) gives one release. A release first runs the caches'
// release on the main thread (the pages module installs the web engine's: its memory caches,
// compiled scripts and its own allocator's free memory), then malloc_trim off the main thread.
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
    /// What a release runs first, on the main thread (empty: nothing).
    static void setCacheRelease(std::function<void()> release);
    /// Tests: what a release runs instead of malloc_trim (empty: malloc_trim again).
    static void setReleaseForTesting(std::function<void()> release);
};
