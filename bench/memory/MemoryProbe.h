#pragma once
// The idle-memory benchmark's reading of its own process: the resident set (VmRSS of
// /proc/self/status) and the heap in use (glibc's mallinfo2: bytes handed out by malloc, in its
// arenas and in its own mappings). Header only: the reference program links Qt only.

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace MemoryProbe {

struct Reading
{
    long rssKb = -1;
    long heapKb = -1;
};

inline Reading read()
{
    Reading r;
    if (std::FILE *f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            if (std::strncmp(line, "VmRSS:", 6) == 0) {
                r.rssKb = std::atol(line + 6);
                break;
            }
        }
        std::fclose(f);
    }
    const struct mallinfo2 m = mallinfo2();
    r.heapKb = long((m.uordblks + m.hblkhd) / 1024);
    return r;
}

/// Copies /proc/self/smaps to "<TRV_BENCH_SMAPS>.<program>" (when the variable is set), to see
/// which mappings hold the resident set.
inline void dumpMappings(const char *program)
{
    const char *dir = std::getenv("TRV_BENCH_SMAPS");
    if (!dir || !*dir)
        return;
    char path[1024];
    std::snprintf(path, sizeof path, "%s.%s", dir, program);
    std::FILE *in = std::fopen("/proc/self/smaps", "r");
    std::FILE *out = std::fopen(path, "w");
    char buf[4096];
    size_t n = 0;
    while (in && out && (n = std::fread(buf, 1, sizeof buf, in)) > 0)
        std::fwrite(buf, 1, n, out);
    if (in)
        std::fclose(in);
    if (out)
        std::fclose(out);
}

}  // namespace MemoryProbe
