// Memory figures of a benchmark process from /proc: the peak of a step is read after starting
// the peak again from what is resident before the step.
#pragma once

#include <fstream>
#include <string>

namespace bench {

/// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); 0 when it cannot be read.
inline long StatusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    }
    return 0;
}

/// The peak resident memory of the process so far, in MB.
inline double PeakMegabytes()
{
    return double(StatusKb("VmHWM")) / 1024.0;
}

/// Starts a new peak: the kernel sets VmHWM back to the present resident size.
inline void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace bench
