// The real back end through libasound, on a private configuration: "default" is an asym of a
// file-fed capture (a raw 440 Hz sine) and a playback into a WAV file, both over null PCMs, so
// they run as fast as they are driven.
#include "support/AlsaTestConfig.h"

#include <gtest/gtest.h>

namespace tv::mci::test {
namespace {

    // Runs the command service against libasound while files stand in for the microphone and the
    // speaker. The set-up writes a two second tone, then a configuration whose capture side reads
    // that tone and whose playback side writes a WAV file. The tests drive recording and playback
    // by command and compare samples or bytes with what went in. The last one swaps in a
    // configuration without a usable device.
    class AlsaTest : public testing::Test {
    protected:
        void SetUp() override
        {
            ::setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
            useRealAudio();
            toneSamples = sine(440, 44100, 2, 88200);
            // The raw file has no header: 88200 stereo frames are 176400 samples of two bytes,
            // 352800 bytes in all.
            writeText(folder / "tone.raw",
                std::string(reinterpret_cast<const char*>(toneSamples.data()), toneSamples.size() * 2));
            useAlsaConfiguration(folder / "asound.conf",
                "pcm.default { type asym capture.pcm \"tone\" playback.pcm \"sink\" }\n"
                "pcm.tone { type file slave.pcm \"silent\" file \""
                    + (folder / "captured.raw").string() + "\" infile \"" + (folder / "tone.raw").string()
                    + "\" format \"raw\" }\n"
                      "pcm.sink { type file slave.pcm \"silent\" file \""
                    + (folder / "played.wav").string()
                    + "\" format \"wav\" }\n"
                      "pcm.silent { type null }\n");
        }
        // Runs before the fixture's members are destroyed, so the devices are closed while their
        // folder still exists.
        void TearDown() override { run("close all"); }

        TempFolder folder;
        std::vector<std::int16_t> toneSamples;
    };

    TEST_F(AlsaTest, RecordingHoldsTheCapturedTone)
    {
        ASSERT_EQ(run("open new type waveaudio alias capture"), 0u);
        ASSERT_EQ(run("record capture"), 0u);
        // The leading zero keeps std::stoul from throwing on an empty reply, and leaves "2000" as
        // 2000. Two seconds at 44100 Hz are the 88200 frames asked for below.
        EXPECT_TRUE(eventually([] { return std::stoul("0" + send("status capture length").reply) >= 2000; }));
        EXPECT_EQ(run("stop capture"), 0u);
        fs::path target = folder / "take 1.wav";
        ASSERT_EQ(run("save capture " + quotePath(target.string())), 0u);
        EXPECT_EQ(run("close capture"), 0u);

        WavContents wav = readWav(target);
        ASSERT_GE(wav.frames(), 88200);
        EXPECT_EQ(wav.rate, 44100);
        EXPECT_EQ(wav.channels, 2);
        // The capture holds the file's tone from its first frame; after the file's end comes
        // the null PCM's own data.
        EXPECT_TRUE(std::equal(toneSamples.begin(), toneSamples.end(), wav.samples.begin()));
        // Cuts off what was captured after the tone, which would otherwise lower its share of the
        // power.
        wav.samples.resize(toneSamples.size());
        EXPECT_GT(toneShare(wav, 440), 0.9);
    }

    TEST_F(AlsaTest, PlayedFileArrivesByteExactAtTheSink)
    {
        std::vector<std::int16_t> samples = sine(523.25, 22050, 1, 11025);
        // Breaks up the smooth sine so that resampling, scaling or a shift would show. The product
        // wraps to 16 bits: at i = 1064 it is 32984, stored as -32552.
        for (std::size_t i = 0; i < samples.size(); i += 7)
            samples[i] = static_cast<std::int16_t>(i * 31);
        fs::path source = folder / "my take.wav";
        writeWav(source, 22050, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, samples);

        ASSERT_EQ(run("open " + quotePath(source.string()) + " type waveaudio alias voice1"), 0u);
        // 11025 frames at 22050 Hz last 500 ms.
        EXPECT_EQ(send("status voice1 length").reply, "500");
        ASSERT_EQ(run("play voice1"), 0u);
        EXPECT_TRUE(eventually([] { return send("status voice1 mode").reply != "playing"; }));
        EXPECT_EQ(send("status voice1 mode").reply, "stopped");
        EXPECT_EQ(send("status voice1 position").reply, "500");
        EXPECT_EQ(run("close voice1"), 0u);

        std::string played = readText(folder / "played.wav");
        std::string expected(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
        // The samples start after a 44 byte WAV header; the sink may hold more than was played,
        // but not less.
        ASSERT_GE(played.size(), 44 + expected.size());
        EXPECT_EQ(played.substr(44, expected.size()), expected);
        // Whatever follows is the silence that fills the last period.
        EXPECT_EQ(played.find_first_not_of('\0', 44 + expected.size()), std::string::npos);
    }

    TEST_F(AlsaTest, MissingDevicesAreReportedByRecordAndPlay)
    {
        fs::path source = folder / "short.wav";
        writeWav(source, 44100, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, sine(440, 44100, 2, 441));
        // The test counts on there being no card 97. Opening an alias still succeeds, and the
        // device error comes from record or play.
        useAlsaConfiguration(folder / "absent.conf", "pcm.default { type hw card 97 device 0 }\n");
        ASSERT_EQ(run("open new type waveaudio alias capture"), 0u);
        EXPECT_EQ(run("record capture"), MCIERR_WAVE_INPUTSUNSUITABLE);
        EXPECT_EQ(send("status capture mode").reply, "stopped");
        ASSERT_EQ(run("open " + quotePath(source.string()) + " type waveaudio alias voice1"), 0u);
        EXPECT_EQ(run("play voice1"), MCIERR_WAVE_OUTPUTSUNSUITABLE);
        EXPECT_EQ(send("status voice1 mode").reply, "stopped");
    }

} // namespace
} // namespace tv::mci::test
