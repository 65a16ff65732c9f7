// A sound file opened for playback. Any WAV flavour libsndfile reads (RIFF, WAVE_FORMAT_EXTENSIBLE,
// RF64; PCM of any width, float, ADPCM ...) is accepted, and the kinds a recording can be saved
// as (FLAC, Ogg Opus and Vorbis, MP3); other containers are refused. Frames come out as 16-bit
// interleaved samples at the file's own rate and channel count.
#pragma once

#include "AudioBackend.h"

#include <cstdint>
#include <filesystem>
#include <memory>

typedef struct sf_private_tag SNDFILE;

namespace tv::mci {

class WavReader {
public:
    // FileNotFound, FileRead (exists but cannot be read, or is not a regular file) or
    // InvalidFile (not a sound file of those kinds, or a broken one).
    [[nodiscard]] static base::Result<std::unique_ptr<WavReader>, Error> open(const std::filesystem::path& path);
    ~WavReader();
    WavReader(const WavReader&) = delete;
    WavReader& operator=(const WavReader&) = delete;

    const AudioFormat& format() const { return m_format; }
    std::uint64_t frames() const { return m_frames; }
    // The size of the data chunk, as far as the file really holds it; an encoded file's size.
    std::uint64_t dataBytes() const { return m_dataBytes; }
    // A WAV file, not an encoded one.
    bool isWave() const { return m_wave; }
    unsigned bitsPerSample() const { return m_bitsPerSample; }

    // Returns the frames read (0 at the end) or -1 for a read error.
    std::ptrdiff_t read(std::int16_t* samples, std::size_t frames);
    bool seek(std::uint64_t frame);

    // Size of the "data" chunk of a RIFF, RIFX or RF64 WAVE image, clamped to the bytes present;
    // -1 when there is none. Reads only the chunk headers; `start`, when given, receives where
    // the chunk's data begins.
    static std::int64_t dataChunkSize(int fd, std::uint64_t* start = nullptr);

private:
    WavReader(SNDFILE* file, const AudioFormat& format, std::uint64_t frames);
    SNDFILE* m_file;
    AudioFormat m_format;
    std::uint64_t m_frames;
    std::uint64_t m_dataBytes = 0;
    unsigned m_bitsPerSample = 16;
    bool m_wave = true;
};

} // namespace tv::mci
