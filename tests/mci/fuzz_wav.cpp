// Fuzz target: any bytes as a WAV file, through the opening path used by "open" and a read of
// every frame, plus the data chunk scan.
#include "mci/WavReader.h"

#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int fd = ::memfd_create("tonvale-wav-fuzz", 0);
    if (fd < 0)
        std::abort();
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();
    std::int64_t dataSize = tv::mci::WavReader::dataChunkSize(fd);
    if (dataSize > static_cast<std::int64_t>(size))
        std::abort();
    auto reader = tv::mci::WavReader::open("/proc/self/fd/" + std::to_string(fd));
    if (!reader)
        return 0;
    const auto& format = (*reader)->format();
    if (format.channels == 0 || format.sampleRate == 0 || (*reader)->dataBytes() > size)
        std::abort();
    std::vector<std::int16_t> samples(256 * format.channels);
    for (int guard = 0; guard < 100000; ++guard)
        if ((*reader)->read(samples.data(), 256) <= 0)
            break;
    return 0;
}
