#pragma once
// OpenSSL keeps state for each thread that uses it (its random generators, its error queue) and
// frees it from a thread-exit handler of its own. That handler runs after QThread::wait() has
// already returned (Qt wakes the waiter before the thread's exit handlers), and not at all when
// the process's exit handlers have cleaned OpenSSL up first: a process that ends right after
// joining such a thread loses the state (a leak under the sanitizers, now and then, under load).
// So every thread of ours that may use OpenSSL releases that state itself before it ends, on
// every way out: the keychain thread, the start-up warm-up, the log writers, and the background
// tasks of the Scheduler (after each task: a pooled thread's end is Qt's).

namespace OpenSslThread {

/// Frees the calling thread's OpenSSL state now; OpenSSL makes it again if the thread uses it
/// later. Cheap when the thread holds none. Any thread.
void release();

/// Releases the calling thread's OpenSSL state when the scope it is declared in ends, whichever
/// way it ends. Declare it first in the thread's function.
class ReleaseAtEnd
{
public:
    ReleaseAtEnd() = default;
    ~ReleaseAtEnd() { release(); }
    ReleaseAtEnd(const ReleaseAtEnd &) = delete;
    ReleaseAtEnd &operator=(const ReleaseAtEnd &) = delete;
};

}  // namespace OpenSslThread
