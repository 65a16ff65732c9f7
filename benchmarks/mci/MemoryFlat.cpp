// Resident memory during a long recording: ten simulated minutes recorded at full speed into the
// real WAV writer; prints the growth of the resident set from minute 1 to minute 10.
#include "mci/Mci.h"
#include "mci/SimulatedAudio.h"

#include "support/ResidentMemory.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main()
{
    using tv::bench::residentKiB;
    std::string folder = (std::filesystem::temp_directory_path() / "tonvale-mci-memory-XXXXXX").string();
    if (!::mkdtemp(folder.data()))
        return 1;
    ::setenv("XDG_CACHE_HOME", folder.c_str(), 1);
    auto audio = tv::mci::useSimulatedAudio();
    tv::mci::mciSendString("open new type waveaudio alias capture", nullptr, 0);
    tv::mci::mciSendString("record capture", nullptr, 0);
    long atMinuteOne = 0;
    for (int second = 1; second <= 600; ++second) {
        audio->advance(std::chrono::seconds(1));
        if (second == 60)
            atMinuteOne = residentKiB();
    }
    long atMinuteTen = residentKiB();
    char length[32] = "";
    tv::mci::mciSendString("status capture length", length, sizeof length);
    tv::mci::mciSendString("close capture", nullptr, 0);
    std::filesystem::remove_all(folder);
    long growth = atMinuteTen - atMinuteOne;
    std::printf("recorded %s ms; resident at minute 1: %ld KiB, at minute 10: %ld KiB, growth %ld KiB (goal < 2048)\n",
        length, atMinuteOne, atMinuteTen, growth);
    return growth < 2048 ? 0 : 1;
}
