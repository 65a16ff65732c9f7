// The resident memory of this process, for the benchmarks that watch it stay flat.
#pragma once

#include <fstream>
#include <unistd.h>

namespace tv::bench {

inline long residentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace tv::bench
