// The header a saved WAV file gets: the plain PCM form every reader knows (format tag 1, a
// 16-byte "fmt " chunk) whenever the file fits a RIFF size, written over the finished file's own
// header in place. The data stays where it is; the bytes freed before it become a "JUNK" chunk.
// A file past 4 GiB keeps its RF64 header, and anything that is not 8- or 16-bit PCM in one or
// two channels is left as it is.
#pragma once

#include <cstdint>

namespace tv::mci {

class PlainWavHeader {
public:
    enum class Outcome {
        Rewritten,
        // Not a WAVE file, not such PCM, or too large for a RIFF header.
        LeftAsIs,
        // The write failed; errno says why.
        Failed,
    };

    // `fd` is open for reading and writing.
    static Outcome apply(int fd);

    // The largest RIFF size field: a file longer than this plus 8 bytes stays RF64.
    static constexpr std::uint64_t largestRiffSize = 0xFFFFFFFFu;
};

} // namespace tv::mci
