#pragma once
// The calling thread's own processor time, for the benchmarks that tell a thread's work from the
// time it waited for a core (on a busy machine the wall-time gaps include both).

#include <QtGlobal>

#include <time.h>

/// The CPU time the calling thread has used, in nanoseconds.
inline qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}
