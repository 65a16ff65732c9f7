// Bringing the header of a recording file up to date with the frames it holds, for a file whose
// recorder ended (killed, crashed) after writing frames its last header update did not count.
#pragma once

#include <cstdint>

namespace tv::mci {

// Makes the data chunk of the 16-bit WAV or RF64 image open read-write on `fd` count every whole
// frame of `bytesPerFrame` bytes that follows the chunk's start, when it counts fewer; the chunk
// must be the file's last. True when the header was rewritten.
bool completeHeader(int fd, unsigned bytesPerFrame);

} // namespace tv::mci
