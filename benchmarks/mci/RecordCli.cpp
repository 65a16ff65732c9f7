// tonvale-record SECONDS OUTPUT.wav: records from the PCM "default" for SECONDS and saves the
// recording, through the sound command service only. Used to compare whole-process costs.
#include "mci/Mci.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

// Sends a fixed series of text commands under the alias capture: open and record, a wait, then
// stop, save and close. The exit status is 2 for unusable arguments and 1 when a command fails.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SECONDS OUTPUT.wav\n", argv[0]);
        return 2;
    }
    const std::string output = argv[2];
    // Checked before recording starts, since the path is needed only in the save command at the
    // end.
    if (!tv::mci::isQuotablePath(output)) {
        std::fprintf(stderr, "cannot use this path: %s\n", output.c_str());
        return 2;
    }
    const char* steps[] = { "open new type waveaudio alias capture", "record capture" };
    // The first error ends the program.
    for (const char* step : steps)
        if (std::uint32_t error = tv::mci::mciSendString(step, nullptr, 0)) {
            std::fprintf(stderr, "%s: %s\n", step, tv::mci::errorLabel(error).c_str());
            return 1;
        }
    // Fractions such as 1.5 work; text that is no number counts as 0.
    std::this_thread::sleep_for(std::chrono::duration<double>(std::atof(argv[1])));
    const std::string finish[] = { "stop capture", "save capture " + tv::mci::quotePath(output), "close capture" };
    int status = 0;
    // Goes on after an error, so close is sent even when saving fails; status remembers the
    // failure.
    for (const std::string& step : finish)
        if (std::uint32_t error = tv::mci::mciSendString(step, nullptr, 0)) {
            std::fprintf(stderr, "%s: %s\n", step.c_str(), tv::mci::errorLabel(error).c_str());
            status = 1;
        }
    return status;
}
