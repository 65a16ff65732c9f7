// Reading and writing the WAV files of tests: the samples of a file through libsndfile, the
// facts of a recording as a player would find them, the bytes of a PCM file built by hand, and a
// sine tone with a detector for it.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <sndfile.h>
#include <vector>

namespace tonvale::test {

struct WavContents {
    int rate = 0;
    int channels = 0;
    int format = 0;
    std::vector<std::int16_t> samples;
    sf_count_t frames() const { return channels ? static_cast<sf_count_t>(samples.size()) / channels : 0; }
};

// Every sample as 16-bit; empty contents when the file cannot be opened.
WavContents readWav(const std::filesystem::path& path);
void writeWav(
    const std::filesystem::path& path, int rate, int channels, int format, const std::vector<std::int16_t>& samples);

struct WavFacts {
    // Every frame the header claims can be read.
    bool valid = false;
    int rate = 0;
    int channels = 0;
    // What can really be read, not only what the header claims.
    sf_count_t frames = 0;
    // What the header claims; -1 when the file cannot be opened.
    sf_count_t headerFrames = -1;
};

WavFacts readWavFacts(const QString& path);

// The bytes of a PCM WAV file: the 44-byte RIFF header for `samples`, then the samples as given.
QByteArray pcmWav(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits, const QByteArray& samples);

std::vector<std::int16_t> sine(double hz, int rate, int channels, std::size_t frames, double amplitude = 0.5);
// Share of the first channel's power at `hz` (about 1 for a pure tone at that frequency).
double toneShare(const WavContents& wav, double hz);

} // namespace tonvale::test
