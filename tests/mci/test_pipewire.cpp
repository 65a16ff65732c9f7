// The real back end through ALSA into a private PipeWire server of the test's own: a recording of
// its 440 Hz test source at real pace, and a playback into its test sink, recorded with pw-record.
#include "support/SoundServers.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <poll.h>

namespace tv::mci::test {
namespace {

    // Sends sound through a private PipeWire server in both directions and measures what arrives.
    // The fixture starts the server in a temporary folder, makes it the ALSA default and switches
    // the service to real audio; when the server cannot start, the test is skipped. The recording
    // test compares the reported length with the clock and with the saved file. The playback test
    // lets a forked pw-record listen at the sink, waits for the end of the playback to be
    // announced and then cuts the sound out of the raw samples.
    class PipeWireTest : public testing::Test {
    protected:
        void SetUp() override
        {
            // start() gives an empty string on success and otherwise the reason, which becomes the
            // skip message.
            if (std::string why = server.start(folder.path()); !why.empty())
                GTEST_SKIP() << why;
            ::setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
            server.useAsAlsaDefault(folder.path());
            useRealAudio();
        }
        // Runs after a failed ASSERT as well, so an alias left open by one test does not meet the
        // next one.
        void TearDown() override { run("close all"); }

        // Declared before the server, so it is destroyed after it: the server's folder outlasts
        // the server.
        TempFolder folder;
        PipeWireServer server;
    };

    // Works on a copy and drops whole frames, so the channels stay in step: 0.3 s at 44100 Hz
    // stereo is 13230 frames or 26460 samples. A recording shorter than that comes back empty.
    WavContents after(const WavContents& wav, double seconds)
    {
        WavContents rest = wav;
        const auto skip = static_cast<std::size_t>(seconds * wav.rate) * static_cast<std::size_t>(wav.channels);
        rest.samples.erase(rest.samples.begin(), rest.samples.begin() + std::min(skip, rest.samples.size()));
        return rest;
    }

    TEST_F(PipeWireTest, RecordingHoldsTheSourcesToneForAsLongAsItRan)
    {
        ASSERT_EQ(run("open new type waveaudio alias capture"), 0u);
        const auto started = std::chrono::steady_clock::now();
        ASSERT_EQ(run("record capture"), 0u);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        EXPECT_EQ(send("status capture mode").reply, "recording");
        EXPECT_EQ(run("stop capture"), 0u);
        // The clock starts before the record command and is read after stop has returned, so `ran`
        // spans the whole recording and can serve as its upper bound.
        const auto ran
            = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
        // The leading "0" turns an empty reply into 0 instead of an exception from stol; "1480"
        // still reads as 1480.
        const long recorded = std::stol("0" + send("status capture length").reply);
        // Real pace: never more than the time it ran, and all of it but the server's start-up, which
        // takes longer on a loaded machine.
        EXPECT_LE(recorded, ran + 50) << "recorded " << recorded << " ms in " << ran << " ms";
        EXPECT_GE(recorded, 1500 - 400) << "recorded " << recorded << " ms in " << ran << " ms";
        const fs::path target = folder / "take.wav";
        ASSERT_EQ(run("save capture " + quotePath(target.string())), 0u);

        const WavContents wav = readWav(target);
        EXPECT_EQ(wav.rate, 44100);
        EXPECT_EQ(wav.channels, 2);
        // 44.1 frames a millisecond, so 1200 ms should be 52920 frames. The tolerance of 441
        // frames is 10 ms.
        EXPECT_NEAR(double(wav.frames()), recorded * 44.1, 441);
        // The first 0.3 s are left out, so that the start of the stream does not weigh on the
        // tone.
        EXPECT_GT(toneShare(after(wav, 0.3), 440), 0.9);
    }

    TEST_F(PipeWireTest, PlayedFileArrivesAtTheSinkWithItsToneAndLength)
    {
        const fs::path take = folder / "take.wav";
        writeWav(take, 44100, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, sine(523.25, 44100, 2, 44100));
        const fs::path raw = folder / "sink.raw";
        const pid_t recorder = ::fork();
        ASSERT_GE(recorder, 0);
        // The variables are set in the child alone: pw-record reaches the private server while the
        // test keeps its own environment.
        if (recorder == 0) {
            ::setenv("PIPEWIRE_RUNTIME_DIR", server.runtimeFolder().c_str(), 1);
            ::setenv("XDG_RUNTIME_DIR", server.runtimeFolder().c_str(), 1);
            ::execlp("pw-record", "pw-record", "--target", "testsink", "-P", "{ stream.capture.sink = true }", "--rate",
                "44100", "--channels", "2", "--format", "s16", raw.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Kept in a variable and asserted after the recorder has been killed and reaped, so that a
        // failed start leaves no child behind.
        const bool recording = eventually([&] { return fs::exists(raw); }, std::chrono::seconds(5));
        // What the recorder hears only once it is linked to the sink.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));

        std::uint64_t ignored = 0;
        // Empties the descriptor of earlier announcements; a leftover one would make the poll
        // below return before this playback ended.
        while (::read(streamEndDescriptor(), &ignored, sizeof ignored) > 0) { }
        ASSERT_EQ(run("open " + quotePath(take.string()) + " type waveaudio alias voice1"), 0u);
        ASSERT_EQ(run("play voice1"), 0u);
        pollfd end { streamEndDescriptor(), POLLIN, 0 };
        EXPECT_EQ(::poll(&end, 1, 10000), 1) << "the end of the playback was not announced";
        EXPECT_EQ(send("status voice1 mode").reply, "stopped");
        EXPECT_EQ(run("close voice1"), 0u);
        // Gives the last sound time to reach the recorder before SIGINT ends it.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::kill(recorder, SIGINT);
        ::waitpid(recorder, nullptr, 0);
        ASSERT_TRUE(recording) << "pw-record did not start";

        const std::string bytes = readText(raw);
        // Raw s16 data without a header: two bytes a sample, so the byte count is halved.
        WavContents heard { 44100, 2, 0, std::vector<std::int16_t>(bytes.size() / 2) };
        std::memcpy(heard.samples.data(), bytes.data(), heard.samples.size() * 2);
        const auto loud = [](std::int16_t sample) { return std::abs(int(sample)) > 1000; };
        const auto first = std::find_if(heard.samples.begin(), heard.samples.end(), loud);
        // base() of a reverse iterator points one past the sample found, which makes first to last
        // a half-open range. If nothing is loud, first is the end and last the beginning, and the
        // assertion below fails.
        const auto last = std::find_if(heard.samples.rbegin(), heard.samples.rend(), loud).base();
        ASSERT_LT(first, last) << "nothing arrived at the sink";
        // Both channels are counted, so 88200 samples / 2 / 44100 is the one second that was
        // played.
        const double seconds = double(last - first) / 2 / 44100;
        EXPECT_NEAR(seconds, 1.0, 0.1);
        WavContents sound { 44100, 2, 0, std::vector<std::int16_t>(first, last) };
        EXPECT_GT(toneShare(sound, 523.25), 0.9);
    }

} // namespace
} // namespace tv::mci::test
