#pragma once
// The line the start-up benchmark reads when a process has painted its first frame: the time on the steady clock
// and the peak resident memory so far. Header-only, so that the benchmark's bare window shares it without
// linking the app.
#include <chrono>
#include <cstdio>

namespace FirstFrameReport {
// The process's peak resident memory so far (VmHWM), in KiB; 0 when it cannot be read.
inline long peakKib()
{
    long kib = 0;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1)
                break;
        std::fclose(status);
    }
    return kib;
}

inline void print()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("first-frame-ns %lld peak-kib %ld\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()), peakKib());
    std::fflush(stdout);
}
}
