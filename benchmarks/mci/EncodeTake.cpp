// Encoding a 20-minute take (44.1 kHz, 16-bit, stereo) into each kind a recording can be saved
// as, against the command-line encoder people use on the same file (flac, opusenc, sox for
// Vorbis, lame for MP3): wall time and CPU time of ours, of theirs, and ours as a ratio of theirs.
// Run as `mci_encode_take [DIR]`; the take and the files go to a scratch folder in DIR.
#include "mci/RecordingFile.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

namespace {

struct Cost {
    double wallSeconds = 0;
    double cpuSeconds = 0;
};

double cpuOf(int who)
{
    rusage usage {};
    ::getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

template<typename Work> Cost measure(int who, Work work)
{
    const double cpuBefore = cpuOf(who);
    const auto start = std::chrono::steady_clock::now();
    if (!work())
        return { -1, -1 };
    return { std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), cpuOf(who) - cpuBefore };
}

} // namespace

int main(int argc, char** argv)
{
    const std::string base = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string();
    std::string folder = (std::filesystem::path(base) / "tonvale-encode-XXXXXX").string();
    if (!::mkdtemp(folder.data()))
        return 1;
    ::setenv("XDG_CACHE_HOME", folder.c_str(), 1);
    const std::filesystem::path dir(folder);
    int status = 0;
    {
        auto file = tv::mci::RecordingFile::create({ 44100, 2 });
        if (!file)
            return 1;
        // Speech-like sound: a gliding tone with a little noise, so that no encoder finds it trivial.
        std::vector<std::int16_t> second(44100 * 2);
        unsigned noise = 1;
        for (int minute = 0; minute < 20; ++minute)
            for (int s = 0; s < 60; ++s) {
                for (int i = 0; i < 44100; ++i) {
                    noise = noise * 1103515245u + 12345u;
                    const double t = (s * 44100 + i) / 44100.0;
                    const double v = 0.3 * std::sin(2 * M_PI * (300 + 200 * std::sin(t / 3)) * t)
                        + 0.02 * (double(noise >> 16) / 32768.0 - 1);
                    second[2 * i] = second[2 * i + 1] = std::int16_t(v * 32767);
                }
                if (!(*file)->append(second.data(), 44100))
                    return 1;
            }
        // The plain WAV the reference encoders read.
        if (!(*file)->saveTo(dir / "take.wav"))
            return 1;
        const std::string wav = (dir / "take.wav").string();
        struct Row {
            const char* kind;
            const char* ending;
            std::string theirs;
        };
        const Row rows[] = {
            { "FLAC", ".flac", "flac --silent -f -o '" + folder + "/ref.flac' '" + wav + "'" },
            { "Ogg Opus", ".opus", "opusenc --quiet '" + wav + "' '" + folder + "/ref.opus'" },
            { "Ogg Vorbis", ".ogg", "sox '" + wav + "' '" + folder + "/ref.ogg'" },
            { "MP3", ".mp3", "lame --quiet '" + wav + "' '" + folder + "/ref.mp3'" },
        };
        std::printf(
            "20-minute take, 44.1 kHz 16-bit stereo (%.0f MB)\n", double(std::filesystem::file_size(wav)) / 1e6);
        for (const Row& row : rows) {
            const Cost ours = measure(
                RUSAGE_SELF, [&] { return (*file)->saveTo(dir / (std::string("ours") + row.ending)).has_value(); });
            const Cost theirs = measure(RUSAGE_CHILDREN, [&] { return std::system(row.theirs.c_str()) == 0; });
            if (ours.wallSeconds < 0 || theirs.wallSeconds < 0) {
                std::printf("%s: failed\n", row.kind);
                status = 1;
                continue;
            }
            std::printf("%s: ours %.2f s wall, %.2f s CPU, %.1f MB; %s %.2f s wall, %.2f s CPU; ratio wall: %.2f, CPU: "
                        "%.2f\n",
                row.kind, ours.wallSeconds, ours.cpuSeconds,
                double(std::filesystem::file_size(dir / (std::string("ours") + row.ending))) / 1e6,
                row.theirs.substr(0, row.theirs.find(' ')).c_str(), theirs.wallSeconds, theirs.cpuSeconds,
                ours.wallSeconds / theirs.wallSeconds, ours.cpuSeconds / theirs.cpuSeconds);
        }
        (*file)->discard();
    }
    std::filesystem::remove_all(folder);
    return status;
}
