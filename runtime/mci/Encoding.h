// Encoding a finished WAV recording into another kind of file (FLAC, Ogg Opus, Ogg Vorbis, MP3)
// through libsndfile, written to an open descriptor. Ogg Opus takes 48 kHz only: other rates are
// resampled on the way by libsamplerate's medium-quality sinc converter.
#pragma once

#include "MciError.h"
#include "SavedFormat.h"

#include <filesystem>
#include <string>

namespace tv::mci {

class Encoding {
public:
    // FileNotSaved with `reason` in words when the source cannot be read, the encoder refuses the
    // sound, writing fails, or the save was cancelled or interrupted. `out` stays open.
    [[nodiscard]] static base::Result<void, Error> encode(
        const std::filesystem::path& source, int out, SavedFormat format, std::string& reason);

    // The libsndfile major and minor format of a kind.
    static int libraryFormat(SavedFormat format);
    static constexpr int opusRate = 48000;
};

} // namespace tv::mci
