// Finding a finished WAVE file's format and data chunk, and writing the plain header over its own.
#include "PlainWavHeader.h"

#include "RiffBytes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tv::mci {

namespace {

    constexpr std::uint16_t pcmTag = 1;
    constexpr std::uint16_t extensibleTag = 0xFFFE;
    constexpr std::uint64_t plainHeaderBytes = 44;
    constexpr std::uint64_t chunkHeaderBytes = 8;

    using namespace riff;

    // What the plain header needs to know. dataOffset is where the samples start, just past the
    // data chunk's 8-byte header, and dataBytes never reaches beyond the end of the file.
    struct Layout {
        std::uint16_t channels = 0;
        std::uint32_t rate = 0;
        std::uint16_t blockAlign = 0;
        std::uint16_t bits = 0;
        std::uint64_t dataOffset = 0;
        std::uint64_t dataBytes = 0;
        std::uint64_t fileBytes = 0;
    };

    // The format and data chunk of a RIFF or RF64 WAVE file holding integer PCM; nothing else.
    std::optional<Layout> readLayout(int fd)
    {
        struct stat info { };
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
            return std::nullopt;
        Layout layout;
        layout.fileBytes = static_cast<std::uint64_t>(info.st_size);
        unsigned char header[12];
        if (!readAt(fd, header, sizeof header, 0) || std::memcmp(header + 8, "WAVE", 4) != 0)
            return std::nullopt;
        const bool rf64 = std::memcmp(header, "RF64", 4) == 0;
        if (!rf64 && std::memcmp(header, "RIFF", 4) != 0)
            return std::nullopt;
        std::uint64_t ds64DataSize = 0;
        bool pcm = false;
        std::uint64_t offset = 12;
        // Walks the chunks from just after the form type until the data chunk. A format chunk that
        // comes after the data is not seen, and such a file is refused.
        while (offset + chunkHeaderBytes <= layout.fileBytes) {
            unsigned char chunk[8];
            if (!readAt(fd, chunk, sizeof chunk, offset))
                return std::nullopt;
            std::uint64_t size = little32(chunk + 4);
            const std::uint64_t body = offset + chunkHeaderBytes;
            // The ds64 body starts with two 64-bit sizes, the RIFF size and then the data size,
            // hence the second one at offset 8.
            if (rf64 && std::memcmp(chunk, "ds64", 4) == 0 && size >= 16) {
                unsigned char sizes[16];
                if (!readAt(fd, sizes, sizeof sizes, body))
                    return std::nullopt;
                ds64DataSize = little64(sizes + 8);
            } else if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && size <= 64) {
                // The upper bound of 64 in the condition above keeps this read inside the buffer.
                unsigned char format[64];
                if (!readAt(fd, format, size, body))
                    return std::nullopt;
                const std::uint16_t tag = little16(format);
                layout.channels = little16(format + 2);
                layout.rate = little32(format + 4);
                layout.blockAlign = little16(format + 12);
                layout.bits = little16(format + 14);
                // The extensible form names its sample kind by a GUID whose first two bytes are the tag.
                const bool extensiblePcm = tag == extensibleTag && size >= 40 && little16(format + 24) == pcmTag
                    && little16(format + 18) == layout.bits;
                pcm = tag == pcmTag || extensiblePcm;
            } else if (std::memcmp(chunk, "data", 4) == 0) {
                // In RF64 this 32-bit value only says that the real size is in the ds64 chunk,
                // which must therefore come before the data.
                if (rf64 && size == 0xFFFFFFFFu)
                    size = ds64DataSize;
                layout.dataOffset = body;
                // A header may count more than the file holds, as in a truncated file; only what
                // is there is taken.
                layout.dataBytes = std::min(size, layout.fileBytes - body);
                break;
            }
            // Chunks start at even offsets, so an odd body is followed by a pad byte: a body of 5
            // bytes at 20 puts the next chunk at 26.
            offset = body + size + (size & 1);
        }
        const bool plainKind = (layout.bits == 8 || layout.bits == 16) && (layout.channels == 1 || layout.channels == 2)
            && layout.blockAlign == layout.channels * layout.bits / 8 && layout.rate > 0;
        // An offset of 0 means that no data chunk was found, since a real one starts at 20 or
        // later.
        if (!pcm || !plainKind || layout.dataOffset == 0)
            return std::nullopt;
        return layout;
    }

} // namespace

// Replaces everything before the samples with a header of exactly the same length, so the samples
// stay where they are and no audio has to be copied. Chunks that stood before the data are lost;
// those after it remain.
PlainWavHeader::Outcome PlainWavHeader::apply(int fd)
{
    const std::optional<Layout> layout = readLayout(fd);
    if (!layout)
        return Outcome::LeftAsIs;
    // The surplus over 44 bytes is filled with a JUNK chunk. Samples at 80 give a gap of 36: JUNK
    // at 36 with a body of 28, then the data header at 72. The min keeps an offset below 44 from
    // wrapping around.
    const std::uint64_t gap = layout->dataOffset - std::min(layout->dataOffset, plainHeaderBytes);
    // A gap of 1 to 7 bytes cannot hold a chunk header, and an odd one would break the even
    // alignment of chunks. Both sizes must also fit their 32-bit fields.
    const bool fits = layout->dataOffset >= plainHeaderBytes && (gap == 0 || (gap >= chunkHeaderBytes && gap % 2 == 0))
        && layout->fileBytes - chunkHeaderBytes <= largestRiffSize && layout->dataBytes <= largestRiffSize;
    if (!fits)
        return Outcome::LeftAsIs;

    std::vector<unsigned char> header(layout->dataOffset, 0);
    unsigned char* p = header.data();
    std::memcpy(p, "RIFF", 4);
    // Counts the whole file after the first 8 bytes, including chunks that follow the data.
    put32(p + 4, static_cast<std::uint32_t>(layout->fileBytes - chunkHeaderBytes));
    std::memcpy(p + 8, "WAVEfmt ", 8);
    put32(p + 16, 16);
    put16(p + 20, pcmTag);
    put16(p + 22, layout->channels);
    put32(p + 24, layout->rate);
    // Bytes per second: 44100 Hz with 4-byte frames gives 176400.
    put32(p + 28, layout->rate * layout->blockAlign);
    put16(p + 32, layout->blockAlign);
    put16(p + 34, layout->bits);
    p += 36;
    if (gap > 0) {
        std::memcpy(p, "JUNK", 4);
        put32(p + 4, static_cast<std::uint32_t>(gap - chunkHeaderBytes));
        p += gap;
    }
    std::memcpy(p, "data", 4);
    put32(p + 4, static_cast<std::uint32_t>(layout->dataBytes));

    // pwrite may write less than asked or be interrupted by a signal, so it goes on from the bytes
    // already written.
    std::size_t done = 0;
    while (done < header.size()) {
        ssize_t n = ::pwrite(fd, header.data() + done, header.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so one is supplied for a caller that reports the
            // failure from it.
            if (n == 0)
                errno = EIO;
            return Outcome::Failed;
        }
        done += static_cast<std::size_t>(n);
    }
    return Outcome::Rewritten;
}

} // namespace tv::mci
