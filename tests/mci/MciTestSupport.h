// Helpers for the sound service tests: a temporary folder, sending a command and getting
// its result and reply, writing and reading WAV files, and a Goertzel tone detector.
#pragma once

#include "mci/Mci.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sndfile.h>
#include <string>
#include <vector>

namespace tv::mci::test {

namespace fs = std::filesystem;

// Turns command texts into results and replies, and makes or inspects the files those commands
// work on. A test generates a tone, writes it as a WAV file inside its own folder, sends commands
// naming that file, then reads back what was saved and measures it. Samples are 16-bit and
// interleaved throughout, so a frame holds one value per channel. The folder lives as long as its
// object and takes its contents with it.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string of its own.
        std::string pattern = (fs::temp_directory_path() / "tonvale-mci-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~TempFolder()
    {
        // The overload taking an error code does not throw, which matters because this runs in a
        // destructor.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }
    fs::path operator/(const std::string& name) const { return m_path / name; }

private:
    fs::path m_path;
};

struct Sent {
    std::uint32_t result;
    std::string reply;
};

inline Sent send(const std::string& command)
{
    // Filled beforehand so that a command which leaves the buffer untouched shows up as "stale"
    // instead of passing for an empty reply.
    char reply[256] = "stale";
    std::uint32_t result = mciSendString(command, reply, sizeof reply);
    return { result, reply };
}

inline std::uint32_t run(const std::string& command)
{
    return mciSendString(command, nullptr, 0);
}

struct WavContents {
    int rate = 0;
    int channels = 0;
    int format = 0;
    std::vector<std::int16_t> samples;
    // Contents of a file that could not be opened keep zero channels, and the test here avoids
    // dividing by them.
    sf_count_t frames() const { return channels ? static_cast<sf_count_t>(samples.size()) / channels : 0; }
};

inline WavContents readWav(const fs::path& path)
{
    WavContents contents;
    SF_INFO info {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return contents;
    contents.rate = info.samplerate;
    contents.channels = info.channels;
    contents.format = info.format;
    contents.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_short(file, contents.samples.data(), info.frames);
    sf_close(file);
    return contents;
}

inline void writeWav(const fs::path& path, int rate, int channels, int format, const std::vector<std::int16_t>& samples)
{
    SF_INFO info {};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    sf_writef_short(file, samples.data(), static_cast<sf_count_t>(samples.size() / channels));
    sf_close(file);
}

inline std::vector<std::int16_t> sine(double hz, int rate, int channels, std::size_t frames, double amplitude = 0.5)
{
    std::vector<std::int16_t> samples;
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples.push_back(static_cast<std::int16_t>(
                std::lround(amplitude * 32767 * std::sin(2 * std::numbers::pi * hz * double(i) / rate))));
    return samples;
}

// Share of the first channel's power at `hz` (about 1 for a pure tone at that frequency).
inline double toneShare(const WavContents& wav, double hz)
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
    // A full-length sine of amplitude A over N frames has energy A*A*N/2 and power (A*N/2)
    // squared, so the quotient comes to 1. Silence has no energy and gives 0 instead of a division
    // by zero.
    return energy > 0 ? 2 * power / (energy * double(frames)) : 0;
}

inline std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace tv::mci::test
