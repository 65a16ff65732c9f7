/*
 * Compares the data size that a WAV or RF64 header declares with the whole frames the file really
 * holds, and overwrites the size fields in place when the header counts fewer. The samples are
 * never moved or touched, and the result is true only after the new sizes were synced to disk.
 */
#include "HeaderCompletion.h"

#include "WavReader.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tv::mci {

namespace {

    bool writeAt(int fd, std::uint64_t value, unsigned bytes, std::uint64_t offset)
    {
        unsigned char field[8];
        for (unsigned i = 0; i < bytes; ++i)
            field[i] = static_cast<unsigned char>(value >> (8 * i));
        return ::pwrite(fd, field, bytes, static_cast<off_t>(offset)) == static_cast<ssize_t>(bytes);
    }

} // namespace

bool completeHeader(int fd, unsigned bytesPerFrame)
{
    struct stat status { };
    std::uint64_t start = 0;
    const std::int64_t counted = WavReader::dataChunkSize(fd, &start);
    if (bytesPerFrame == 0 || counted < 0 || ::fstat(fd, &status) != 0)
        return false;
    const auto size = static_cast<std::uint64_t>(status.st_size);
    // Integer division drops a torn last frame: 1003 bytes after the start at 4 bytes per frame
    // give 1000.
    const std::uint64_t held = (size - start) / bytesPerFrame * bytesPerFrame;
    if (held <= static_cast<std::uint64_t>(counted))
        return false;
    unsigned char kind[4];
    if (::pread(fd, kind, sizeof kind, 0) != sizeof kind)
        return false;
    bool written = false;
    if (std::memcmp(kind, "RIFF", 4) == 0) {
        // The RIFF size leaves out its own first 8 bytes: start 44 and 1000 held bytes give 1036.
        // It has only 32 bits, so a larger file is left alone.
        if (start + held - 8 > 0xFFFFFFFFu)
            return false;
        written = writeAt(fd, start + held - 8, 4, 4) && writeAt(fd, held, 4, start - 4);
    } else if (std::memcmp(kind, "RF64", 4) == 0) {
        // The ds64 chunk right after the form type: RIFF size, data size, sample count.
        unsigned char ds64[4];
        if (::pread(fd, ds64, sizeof ds64, 12) != sizeof ds64 || std::memcmp(ds64, "ds64", 4) != 0)
            return false;
        written = writeAt(fd, start + held - 8, 8, 20) && writeAt(fd, held, 8, 28)
            && writeAt(fd, held / bytesPerFrame, 8, 36);
    }
    return written && ::fdatasync(fd) == 0;
}

} // namespace tv::mci
