// Recordings at real pace through the private PulseAudio daemon of the test run
// (TONVALE_TEST_PULSE_SERVER): one lasts as long as it ran, and one from the source at the
// daemon's default latency (TONVALE_TEST_PULSE_DEFAULT_SOURCE), which delivers in blocks of about
// two seconds, records a whole minute.
#include "support/AlsaTestConfig.h"

#include <gtest/gtest.h>

namespace tv::mci::test {
namespace {

    // Records through ALSA's pulse plug-in and compares the recorded length with the time that
    // passed on the steady clock. Each test takes the daemon from the environment and skips
    // without it, then sets PULSE_SERVER and an ALSA configuration of its own before opening the
    // device. After the stop, the reported length is compared with the clock and then with the
    // frames of the saved file, so a loss in capturing and a loss in saving show up separately.
    TEST(PulseTest, RecordingLastsTheTimeItRan)
    {
        const char* server = std::getenv("TONVALE_TEST_PULSE_SERVER");
        if (!server || !*server)
            GTEST_SKIP() << "TONVALE_TEST_PULSE_SERVER is not set (no private PulseAudio daemon)";
        TempFolder folder;
        ::setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
        ::setenv("PULSE_SERVER", server, 1);
        useRealAudio();
        useAlsaConfiguration(folder / "asound.conf", "pcm.default { type pulse }\n");

        ASSERT_EQ(run("open new type waveaudio alias capture"), 0u);
        auto started = std::chrono::steady_clock::now();
        ASSERT_EQ(run("record capture"), 0u);
        // Kept instead of asserted here, so that the recording is stopped first and the message
        // can give both times.
        const bool arrived = waitForCapture(1500);
        EXPECT_EQ(send("status capture mode").reply, "recording") << send("status capture error").reply;
        EXPECT_EQ(run("stop capture"), 0u);
        auto ran = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        long recorded = capturedMs();
        ASSERT_TRUE(arrived) << "recorded " << recorded << " ms in " << ran.count() << " ms";
        EXPECT_NEAR(recorded, ran.count(), 300) << "recorded " << recorded << " ms in " << ran.count() << " ms";
        fs::path target = folder / "take.wav";
        ASSERT_EQ(run("save capture " + quotePath(target.string())), 0u);
        EXPECT_EQ(run("close capture"), 0u);
        // 441 / 10 is 44.1 frames per millisecond in whole numbers: 1500 ms expect 66150 frames,
        // give or take 10 ms.
        EXPECT_NEAR(readWav(target).frames(), recorded * 441 / 10, 441);
    }

    TEST(PulseTest, SourceAtDefaultLatencyRecordsAMinuteWhole)
    {
        const char* server = std::getenv("TONVALE_TEST_PULSE_SERVER");
        const char* source = std::getenv("TONVALE_TEST_PULSE_DEFAULT_SOURCE");
        if (!server || !*server || !source || !*source)
            GTEST_SKIP() << "TONVALE_TEST_PULSE_SERVER or TONVALE_TEST_PULSE_DEFAULT_SOURCE is not set";
        TempFolder folder;
        ::setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
        ::setenv("PULSE_SERVER", server, 1);
        useRealAudio();
        // Names the source as the plug-in's device, where the other test leaves the choice to the
        // daemon.
        useAlsaConfiguration(folder / "asound.conf", std::string("pcm.default { type pulse device ") + source + " }\n");

        ASSERT_EQ(run("open new type waveaudio alias capture"), 0u);
        const auto started = std::chrono::steady_clock::now();
        ASSERT_EQ(run("record capture"), 0u);
        // The leading 0 keeps stol from throwing on an empty reply and changes no number, since it
        // reads base 10.
        const auto length = [] { return std::stol("0" + send("status capture length").reply); };
        // A recording that ends early also ends the wait, instead of using up the 90 s; the mode
        // check that follows tells the two outcomes apart.
        EXPECT_TRUE(eventually([&] { return length() >= 60000 || send("status capture mode").reply != "recording"; },
            std::chrono::seconds(90)));
        EXPECT_EQ(send("status capture mode").reply, "recording") << send("status capture error").reply;
        EXPECT_EQ(run("stop capture"), 0u);
        const auto ran
            = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        const long recorded = capturedMs();
        // The lower bound stands by itself, because the tolerance against the clock below would
        // let a shorter recording pass.
        EXPECT_GE(recorded, 60000);
        // What the daemon had not yet handed over at the stop is at most one of its blocks.
        EXPECT_NEAR(recorded, ran.count(), 2500) << "recorded " << recorded << " ms in " << ran.count() << " ms";
        const fs::path target = folder / "minute.wav";
        ASSERT_EQ(run("save capture " + quotePath(target.string())), 0u);
        EXPECT_EQ(run("close capture"), 0u);
        EXPECT_NEAR(readWav(target).frames(), recorded * 441 / 10, 441);
    }

} // namespace
} // namespace tv::mci::test
