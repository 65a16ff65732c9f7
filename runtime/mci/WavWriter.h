// A WAV file being written, 16-bit PCM. It is RF64 while it grows, so it stays valid past
// 4 GiB, and comes out as a RIFF WAVE when it stays smaller (the save then gives it the plain
// header). Its header is rewritten only when asked (updateHeader) and at the close: between two
// updates the file is still a readable WAV, whose header counts the frames up to the last update.
#pragma once

#include "AudioBackend.h"

#include <cstdint>
#include <filesystem>

typedef struct sf_private_tag SNDFILE;

namespace tv::mci {

class WavWriter {
public:
    // What the file holds besides its frames once it has any.
    static constexpr std::uint64_t headerBytes = 112;

    // Takes over `fd` (an open, empty, writable file).
    [[nodiscard]] static base::Result<WavWriter, Error> fromDescriptor(int fd, const AudioFormat& format);
    [[nodiscard]] static base::Result<WavWriter, Error> create(
        const std::filesystem::path& path, const AudioFormat& format);

    WavWriter(WavWriter&& other) noexcept;
    WavWriter& operator=(WavWriter&& other) noexcept;
    ~WavWriter();

    bool write(const std::int16_t* samples, std::size_t frames);
    // Rewrites the header for every frame written so far; false when that failed.
    bool updateHeader();
    // Writes the final header and closes the file; false when that failed.
    bool close();
    bool isOpen() const { return m_file != nullptr; }

private:
    WavWriter(SNDFILE* file, const AudioFormat& format);
    SNDFILE* m_file = nullptr;
    AudioFormat m_format;
};

} // namespace tv::mci
