// WAV files of tests through libsndfile and by hand.
#include "WavFiles.h"

#include <QFile>
#include <QtEndian>
#include <cmath>
#include <numbers>

namespace tonvale::test {

WavContents readWav(const std::filesystem::path& path)
{
    WavContents contents;
    SF_INFO info {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return contents;
    contents.rate = info.samplerate;
    contents.channels = info.channels;
    contents.format = info.format;
    // Sized by the header's frame count and filled with zeros, so a file holding less than it
    // claims ends in silence here; readWavFacts is the one that tells the difference.
    contents.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_short(file, contents.samples.data(), info.frames);
    sf_close(file);
    return contents;
}

// `format` is libsndfile's combined value for container and sample encoding; libsndfile converts
// the 16-bit samples to it.
void writeWav(
    const std::filesystem::path& path, int rate, int channels, int format, const std::vector<std::int16_t>& samples)
{
    SF_INFO info {};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // Counts whole frames, so leftover values are not written: 5 samples in 2 channels make 2
    // frames.
    sf_writef_short(file, samples.data(), static_cast<sf_count_t>(samples.size() / channels));
    sf_close(file);
}

WavFacts readWavFacts(const QString& path)
{
    SF_INFO info {};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return {};
    std::vector<short> block(4096 * std::size_t(info.channels));
    sf_count_t frames = 0;
    // Reads up to 4096 frames at a time until nothing more comes, which counts the frames really
    // present without holding the recording in memory.
    while (const sf_count_t got = sf_readf_short(file, block.data(), 4096))
        frames += got;
    sf_close(file);
    return { frames == info.frames, info.samplerate, info.channels, frames, info.frames };
}

QByteArray pcmWav(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits, const QByteArray& samples)
{
    QByteArray bytes("RIFF");
    const auto u32 = [&](std::uint32_t v) {
        const auto le = qToLittleEndian(v);
        bytes.append(reinterpret_cast<const char*>(&le), 4);
    };
    const auto u16 = [&](std::uint16_t v) {
        const auto le = qToLittleEndian(v);
        bytes.append(reinterpret_cast<const char*>(&le), 2);
    };
    // Bytes in one frame: 2 channels of 16 bits give 4, and at 44100 Hz a byte rate of 176400.
    const auto blockAlign = std::uint16_t(channels * bits / 8);
    // The RIFF size leaves out its own 8 leading bytes: 4 for "WAVE", 24 for the format chunk and
    // 8 for the data chunk's head make 36, so 1000 sample bytes give 1036.
    u32(36 + std::uint32_t(samples.size()));
    bytes.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    u32(rate * blockAlign);
    u16(blockAlign);
    u16(bits);
    bytes.append("data");
    u32(std::uint32_t(samples.size()));
    return bytes + samples;
}

// Interleaves the same value into every channel, starting at phase zero. The amplitude is a share
// of full scale, so 0.5 peaks near 16384; beyond 1 the values no longer fit 16 bits.
std::vector<std::int16_t> sine(double hz, int rate, int channels, std::size_t frames, double amplitude)
{
    std::vector<std::int16_t> samples;
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples.push_back(static_cast<std::int16_t>(
                std::lround(amplitude * 32767 * std::sin(2 * std::numbers::pi * hz * double(i) / rate))));
    return samples;
}

// Goertzel's algorithm: a two-value recurrence that yields the power at one frequency without a
// full transform.
double toneShare(const WavContents& wav, double hz)
{
    const std::size_t frames = static_cast<std::size_t>(wav.frames());
    if (frames == 0)
        return 0;
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * hz / wav.rate);
    double previous = 0, beforePrevious = 0, energy = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        double x = wav.samples[i * static_cast<std::size_t>(wav.channels)];
        energy += x * x;
        double current = x + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    double power = previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    // A tone of amplitude A over N frames has power near (A*N/2)^2 and energy near A^2*N/2, so
    // this ratio comes to about 1. Silence gives 0 instead of a division by zero.
    return energy > 0 ? 2 * power / (energy * double(frames)) : 0;
}

} // namespace tonvale::test
