// A private ALSA configuration for the sound tests: the test's own file is the only one ALSA
// reads, and the global configuration is dropped so each test can swap it; and bounded waits for
// what a recording holds.
#pragma once

#include "MciTestSupport.h"

#include <alsa/asoundlib.h>
#include <chrono>
#include <functional>
#include <thread>

namespace tv::mci::test {

inline void useAlsaConfiguration(const fs::path& file, const std::string& text)
{
    writeText(file, text);
    ::setenv("ALSA_CONFIG_PATH", file.c_str(), 1);
    snd_config_update_free_global();
}

// Polls until `done` holds; false if it did not within the limit (a hang, not a speed goal).
inline bool eventually(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(30))
{
    auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The milliseconds of sound the recording "capture" holds.
inline long capturedMs()
{
    return std::stol("0" + send("status capture length").reply);
}

// Waits until the recording "capture" holds `ms` of sound or has stopped; false when neither came
// within the limit (a hang: a loaded machine takes longer than `ms`, never 20 s).
inline bool waitForCapture(long ms, std::chrono::seconds limit = std::chrono::seconds(20))
{
    return eventually([&] { return capturedMs() >= ms || send("status capture mode").reply != "recording"; }, limit);
}

} // namespace tv::mci::test
