// The real back end through ALSA into a private PipeWire server of the test's own: a recording of
// its 440 Hz test source at real pace, and a playback into its test sink, recorded with pw-record.
#include "support/SoundServers.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <poll.h>

namespace tv::mci::test {
namespace {

    // Runs recording and playback commands against a sound server started anew for each test, and
    // judges them by the samples that come out as well as by the replies. SetUp starts the server,
    // points ALSA at it and then switches to real audio; TearDown closes the devices while the
    // server still lives. The recording test saves a take and reads it back. The playback test
    // forks a recorder onto the sink, and the helpers before the tests poll that process's links
    // and its growing raw file to tell when it hears the sink and when the tone has passed.
    class PipeWireTest : public testing::Test {
    protected:
        void SetUp() override
        {
            // An empty answer means the server runs; any other text is the reason for the skip.
            // GoogleTest still calls TearDown after a skip in SetUp.
            if (std::string why = server.start(folder.path()); !why.empty())
                GTEST_SKIP() << why;
            ::setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
            server.useAsAlsaDefault(folder.path());
            useRealAudio();
        }
        void TearDown() override { run("close all"); }

        // Declared before the server, so it is destroyed after it: the server's files outlive the
        // server.
        TempFolder folder;
        PipeWireServer server;
    };

    WavContents after(const WavContents& wav, double seconds)
    {
        WavContents rest = wav;
        // Counts whole frames before multiplying by the channels, so the cut never splits a frame:
        // 0.3 s at 44100 Hz stereo is 13230 frames, 26460 samples.
        const auto skip = static_cast<std::size_t>(seconds * wav.rate) * static_cast<std::size_t>(wav.channels);
        // The clamp gives an empty result for a recording shorter than the cut, where the iterator
        // would otherwise pass the end.
        rest.samples.erase(rest.samples.begin(), rest.samples.begin() + std::min(skip, rest.samples.size()));
        return rest;
    }

    // What the server's links are, as pw-link lists them.
    std::string linksOf(const PipeWireServer& server)
    {
        const std::string folder = server.runtimeFolder().string();
        // The variables are set for pw-link alone and leave this process's environment as it is.
        // If pw-link fails, the text stays empty, which the polling test reads as not linked yet.
        const std::string command
            = "PIPEWIRE_RUNTIME_DIR='" + folder + "' XDG_RUNTIME_DIR='" + folder + "' pw-link -l 2>/dev/null";
        std::string out;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char line[512];
            while (std::fgets(line, sizeof line, pipe))
                out += line;
            ::pclose(pipe);
        }
        return out;
    }

    std::uintmax_t sizeOf(const fs::path& file)
    {
        // With an error code file_size does not throw, so polling may begin before pw-record has
        // created the file.
        std::error_code missing;
        const std::uintmax_t size = fs::file_size(file, missing);
        return missing ? 0 : size;
    }

    // The 16-bit stereo frames pw-record has written so far.
    WavContents readRaw(const fs::path& raw)
    {
        const std::string bytes = readText(raw);
        // Four bytes make a frame of two samples, and the division drops a frame still being
        // written: 1003 bytes give 250 frames, so 500 samples.
        WavContents heard { 44100, 2, 0, std::vector<std::int16_t>(bytes.size() / 4 * 2) };
        std::memcpy(heard.samples.data(), bytes.data(), heard.samples.size() * 2);
        return heard;
    }

    bool loud(std::int16_t sample)
    {
        return std::abs(int(sample)) > 1000;
    }

    // Frames after the last loud one, when there is one.
    std::size_t quietAfterSound(const WavContents& heard)
    {
        const auto last = std::find_if(heard.samples.rbegin(), heard.samples.rend(), loud);
        // Silence throughout counts as 0, so a wait for the tail cannot succeed before the tone
        // has arrived.
        if (last == heard.samples.rend())
            return 0;
        return static_cast<std::size_t>(last - heard.samples.rbegin()) / 2;
    }

    TEST_F(PipeWireTest, RecordingHoldsTheSourcesToneForAsLongAsItRan)
    {
        ASSERT_EQ(run("open new type waveaudio alias capture"), 0u);
        // Read before the record command and again after the stop, so the measured time covers the
        // whole capture and bounds its length from above.
        const auto started = std::chrono::steady_clock::now();
        ASSERT_EQ(run("record capture"), 0u);
        const bool arrived = waitForCapture(1500);
        EXPECT_EQ(send("status capture mode").reply, "recording") << send("status capture error").reply;
        EXPECT_EQ(run("stop capture"), 0u);
        const auto ran
            = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
        const long recorded = capturedMs();
        ASSERT_TRUE(arrived) << "recorded " << recorded << " ms in " << ran << " ms";
        // Real pace: never more than the time it ran.
        EXPECT_LE(recorded, ran + 50) << "recorded " << recorded << " ms in " << ran << " ms";
        EXPECT_GE(recorded, 1500) << "recorded " << recorded << " ms in " << ran << " ms";
        const fs::path target = folder / "take.wav";
        ASSERT_EQ(run("save capture " + quotePath(target.string())), 0u);

        const WavContents wav = readWav(target);
        EXPECT_EQ(wav.rate, 44100);
        EXPECT_EQ(wav.channels, 2);
        EXPECT_NEAR(double(wav.frames()), recorded * 44.1, 441);
        EXPECT_GT(toneShare(after(wav, 0.3), 440), 0.9);
    }

    TEST_F(PipeWireTest, PlayedFileArrivesAtTheSinkWithItsToneAndLength)
    {
        const fs::path take = folder / "take.wav";
        // One second at a pitch other than the test source's 440 Hz, so the source cannot pass for
        // this playback.
        writeWav(take, 44100, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, sine(523.25, 44100, 2, 44100));
        const fs::path raw = folder / "sink.raw";
        const pid_t recorder = ::fork();
        ASSERT_GE(recorder, 0);
        // The child only sets its environment and becomes pw-record. Should that fail, _exit ends
        // it without running the test program's exit handlers a second time.
        if (recorder == 0) {
            ::setenv("PIPEWIRE_RUNTIME_DIR", server.runtimeFolder().c_str(), 1);
            ::setenv("XDG_RUNTIME_DIR", server.runtimeFolder().c_str(), 1);
            ::execlp("pw-record", "pw-record", "--target", "testsink", "-P", "{ stream.capture.sink = true }", "--rate",
                "44100", "--channels", "2", "--format", "s16", raw.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The recorder hears the sink once both channels are linked to it and frames flow into its file.
        std::uintmax_t linkedAt = 0;
        const bool linked = eventually(
            [&] {
                const std::string links = linksOf(server);
                return links.find("|<- testsink:monitor_FL") != std::string::npos
                    && links.find("|<- testsink:monitor_FR") != std::string::npos;
            },
            std::chrono::seconds(10));
        if (linked)
            linkedAt = sizeOf(raw);
        // Growth is measured from the size seen once the links exist, so bytes written before that
        // do not count.
        const bool recording = linked && eventually([&] { return sizeOf(raw) > linkedAt; }, std::chrono::seconds(10));

        std::uint64_t ignored = 0;
        // Drains earlier announcements so that the poll below wakes for this playback. The loop
        // relies on a descriptor that does not block when empty.
        while (::read(streamEndDescriptor(), &ignored, sizeof ignored) > 0) { }
        ASSERT_EQ(run("open " + quotePath(take.string()) + " type waveaudio alias voice1"), 0u);
        ASSERT_EQ(run("play voice1"), 0u);
        pollfd end { streamEndDescriptor(), POLLIN, 0 };
        EXPECT_EQ(::poll(&end, 1, 10000), 1) << "the end of the playback was not announced";
        EXPECT_EQ(send("status voice1 mode").reply, "stopped");
        EXPECT_EQ(run("close voice1"), 0u);
        // The whole tone has reached the file once the sink's quiet after it has.
        const bool tailHeard = recording && eventually([&] { return quietAfterSound(readRaw(raw)) >= 4410; });
        ::kill(recorder, SIGINT);
        ::waitpid(recorder, nullptr, 0);
        // Checked only once the recorder is reaped, because a fatal assertion leaves the test at
        // once.
        ASSERT_TRUE(linked) << "pw-record was not linked to the sink: " << linksOf(server);
        ASSERT_TRUE(recording) << "pw-record wrote nothing";

        const WavContents heard = readRaw(raw);
        EXPECT_TRUE(tailHeard) << "the sink's quiet after the tone never arrived";
        const auto first = std::find_if(heard.samples.begin(), heard.samples.end(), loud);
        // base() points one past the last loud sample. With no loud sample, first is the end and
        // last the beginning, so the assertion below fails.
        const auto last = std::find_if(heard.samples.rbegin(), heard.samples.rend(), loud).base();
        ASSERT_LT(first, last) << "nothing arrived at the sink";
        const double seconds = double(last - first) / 2 / 44100;
        EXPECT_NEAR(seconds, 1.0, 0.1);
        WavContents sound { 44100, 2, 0, std::vector<std::int16_t>(first, last) };
        EXPECT_GT(toneShare(sound, 523.25), 0.9);
    }

} // namespace
} // namespace tv::mci::test
