// The command table on the simulated back end: the recording and playback cycles, their
// replies, the recording's level, and every refusal by its error number.
#include "mci/SimulatedAudio.h"
#include "support/MciTestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace tv::mci::test {
namespace {

    // Simulated time moves only when a test calls advance(), or per command once
    // advanceAfterEveryCommand() is set, so lengths, positions and ends can be checked to the
    // millisecond without waiting or sound hardware.
    class CommandTest : public testing::Test {
    protected:
        // The cache variable is set before the first command, so that the working files of
        // recordings land in this test's own folder, where cacheFiles() counts them.
        void SetUp() override
        {
            ::setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
            audio = useSimulatedAudio();
        }
        // Some tests end with devices still open, one of them while recording. TearDown() runs
        // before the members are destroyed, so the back end is replaced while the folder still
        // exists.
        void TearDown() override { useSimulatedAudio(); }

        // Makes a sound file by a full recording cycle and returns its path. The alias "capture"
        // is free again afterwards, so a test can open it anew. The simulated clock has moved on
        // by `length`, which counts wherever a test checks now().
        fs::path record(std::chrono::milliseconds length, const std::string& name)
        {
            EXPECT_EQ(run("open new type waveaudio alias capture"), 0u);
            EXPECT_EQ(run("record capture"), 0u);
            audio->advance(length);
            EXPECT_EQ(run("stop capture"), 0u);
            fs::path path = folder / name;
            EXPECT_EQ(run("save capture " + quotePath(path.string())), 0u);
            EXPECT_EQ(run("close capture"), 0u);
            return path;
        }

        // Counts the working files of recordings. When the cache folder does not exist, the error
        // code overload gives an end iterator instead of throwing, and the count is 0.
        std::size_t cacheFiles() const
        {
            std::error_code ignored;
            auto entries = fs::directory_iterator(folder / "cache" / "tonvale", ignored);
            return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
        }

        // Declared before `audio`, so it is destroyed after it.
        TempFolder folder;
        std::shared_ptr<SimulatedAudio> audio;
    };

    struct LevelCase {
        const char* name;
        SimulatedAudio::Signal signal;
        // The largest sample value expected, regardless of sign, on the 16-bit scale that ends at
        // 32767.
        std::uint32_t peak;
        // Of the 2 x 44100 samples of one second.
        std::uint32_t clipped;
    };

    // WithParamInterface rather than TestWithParam, because CommandTest already derives from
    // testing::Test and a second copy of that base would be ambiguous.
    class LevelTest : public CommandTest, public testing::WithParamInterface<LevelCase> { };

    // The level is of what was written, restarts each time it is read, and is 0 once stopped.
    TEST_P(LevelTest, PeakAndFullScaleSamplesSinceLastAsked)
    {
        // Chosen before the recording starts, so that the whole second holds the one signal.
        audio->setCaptureSignal(GetParam().signal);
        ASSERT_EQ(run("open new type waveaudio alias capture"), 0u);
        EXPECT_EQ(send("status capture level").reply, "0");
        ASSERT_EQ(run("record capture"), 0u);
        audio->advance(1000ms);
        EXPECT_EQ(send("status capture level").reply, std::to_string(GetParam().peak));
        // Reading the level has not cleared this count: asked one by one, the two items restart
        // separately.
        EXPECT_EQ(send("status capture clipped").reply, std::to_string(GetParam().clipped));
        // No time has passed since the last reading, so there are no new samples and both items
        // are back at 0.
        EXPECT_EQ(send("status capture level").reply, "0");
        EXPECT_EQ(send("status capture clipped").reply, "0");
        EXPECT_EQ(send("status capture idle").reply, "0");
        audio->advance(500ms);
        EXPECT_EQ(send("status capture level").reply, std::to_string(GetParam().peak));
        // Half a second is 22050 frames of 2 samples, half the count for one second. For the
        // square wave that is 44100 of 88200.
        EXPECT_EQ(send("status capture clipped").reply, std::to_string(GetParam().clipped / 2));
        // One item answers all three, and restarts the same counts.
        audio->advance(1000ms);
        // The reply holds peak, clipped and idle in this order, parted by single spaces. The
        // second of sound just recorded gives the full figures again, since the readings before it
        // restarted the counts.
        EXPECT_EQ(send("status capture meter").reply,
            std::to_string(GetParam().peak) + " " + std::to_string(GetParam().clipped) + " 0");
        EXPECT_EQ(send("status capture meter").reply, "0 0 0");
        // The single items read 0 too, which shows that they share their counts with "meter".
        EXPECT_EQ(send("status capture level").reply, "0");
        EXPECT_EQ(send("status capture clipped").reply, "0");
        EXPECT_EQ(run("stop capture"), 0u);
        // Time goes on after the stop, but nothing more is written, so there is nothing to
        // measure.
        audio->advance(500ms);
        EXPECT_EQ(send("status capture level").reply, "0");
        EXPECT_EQ(send("status capture meter").reply, "0 0 0");
        EXPECT_EQ(run("close capture"), 0u);
    }

    // The case name becomes part of the test name, so it may hold only letters, digits and
    // underscores and must differ from the others.
    INSTANTIATE_TEST_SUITE_P(Signals, LevelTest,
        testing::Values(LevelCase { "sine", SimulatedAudio::Signal::Sine, 16383, 0 },
            LevelCase { "silence", SimulatedAudio::Signal::Silence, 0, 0 },
            LevelCase { "square", SimulatedAudio::Signal::FullScaleSquare, 32767, 2 * 44100 }),
        [](const auto& info) { return std::string(info.param.name); });

    TEST_F(CommandTest, RecordingCycleSavesTheToneAndCleansUp)
    {
        ASSERT_EQ(run("open new type waveaudio alias capture"), 0u);
        EXPECT_EQ(send("status capture mode").reply, "stopped");
        ASSERT_EQ(run("record capture"), 0u);
        EXPECT_EQ(send("status capture mode").reply, "recording");
        // Two steps, so that the length has to add up over separate advances: 1000 + 500 = 1500
        // ms.
        audio->advance(1000ms);
        audio->advance(500ms);
        EXPECT_EQ(send("status capture length").reply, "1500");
        // The unit may change while recording. One second is 44100 frames x 2 channels x 2 bytes =
        // 176400 bytes, so 1.5 s is 264600.
        EXPECT_EQ(run("set capture time format bytes"), 0u);
        EXPECT_EQ(send("status capture length").reply, "264600");
        EXPECT_EQ(run("stop capture"), 0u);
        // A stopped recording must not grow: after another second the length is still 264600
        // bytes.
        audio->advance(1000ms);
        EXPECT_EQ(send("status capture mode").reply, "stopped");
        EXPECT_EQ(send("status capture length").reply, "264600");

        // The spaces in the folder and file name check that a quoted path reaches the save as one
        // word.
        fs::path target = folder / "My Recordings" / "take 1.wav";
        // The folder has to exist first, as a save into a missing one is refused (see
        // FailedSaveKeepsTheRecordingForASaveElsewhere).
        fs::create_directories(target.parent_path());
        EXPECT_EQ(run("save capture " + quotePath(target.string())), 0u);
        // Saving leaves the working file in the cache, so that recording can go on or be saved
        // again. Only the close removes it.
        EXPECT_EQ(cacheFiles(), 1u);
        EXPECT_EQ(run("close capture"), 0u);
        EXPECT_EQ(cacheFiles(), 0u);

        WavContents wav = readWav(target);
        EXPECT_EQ(wav.rate, 44100);
        EXPECT_EQ(wav.channels, 2);
        // Under 4 GiB the saved file has the plain PCM header (format tag 1).
        EXPECT_EQ(wav.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        // 1.5 s x 44100 frames. Frames count once for both channels, so this is a quarter of the
        // 264600 bytes.
        EXPECT_EQ(wav.frames(), 66150);
        // The right length alone could be silence or noise. Nearly all of the sound must be at 440
        // Hz and almost none at 1000 Hz.
        EXPECT_GT(toneShare(wav, 440), 0.9);
        EXPECT_LT(toneShare(wav, 1000), 0.01);
        EXPECT_EQ(readText(target).substr(0, 4), "RIFF");
    }

    // Both formats give the same figures in bytes, so a length worked out from frames or from a
    // fixed sample size would fail in one of the two rounds.
    TEST_F(CommandTest, PlaybackMeasuresAndPlaysUntilTimeHasPassedItsEnd)
    {
        // 2.5 s at 8000 bytes per second, once as 8-bit 8 kHz and once as 16-bit 4 kHz.
        for (auto [rate, format] : { std::pair { 8000, SF_FORMAT_PCM_U8 }, std::pair { 4000, SF_FORMAT_PCM_16 } }) {
            fs::path path = folder / ("take " + std::to_string(rate) + ".wav");
            // Multiplying before dividing keeps the half second: 8000 * 5 / 2 = 20000 frames,
            // while 5 / 2 taken first would be 2.
            writeWav(path, rate, 1, SF_FORMAT_WAV | format, sine(440, rate, 1, static_cast<std::size_t>(rate) * 5 / 2));
            ASSERT_EQ(run("open " + quotePath(path.string()) + " type waveaudio alias voice1"), 0u);
            EXPECT_EQ(run("set voice1 time format ms"), 0u);
            EXPECT_EQ(send("status voice1 length").reply, "2500");
            EXPECT_EQ(run("set voice1 time format bytes"), 0u);
            EXPECT_EQ(send("status voice1 length").reply, "20000");
            EXPECT_EQ(send("status voice1 mode").reply, "stopped");
            EXPECT_EQ(run("play voice1"), 0u);
            EXPECT_EQ(send("status voice1 mode").reply, "playing");
            audio->advance(1000ms);
            // One of the 2.5 seconds has been played, and the position follows the time format set
            // above, so it is 8000 bytes and not 1000 ms.
            EXPECT_EQ(send("status voice1 position").reply, "8000");
            audio->advance(1500ms);
            // At exactly 2500 ms the playback still counts as playing. It takes one more
            // millisecond to be past the end and stopped.
            EXPECT_EQ(send("status voice1 mode").reply, "playing");
            audio->advance(1ms);
            EXPECT_EQ(send("status voice1 mode").reply, "stopped");
            // The close also frees the alias for the second round of the loop.
            EXPECT_EQ(run("close voice1"), 0u);
            EXPECT_EQ(send("status voice1 mode").result, MCIERR_INVALID_DEVICE_NAME);
        }
    }

    TEST_F(CommandTest, StopEndsPlaybackAndASecondOpenOfTheAliasIsRefused)
    {
        fs::path path = record(2000ms, "take.wav");
        ASSERT_EQ(run("open " + quotePath(path.string()) + " type waveaudio alias voice1"), 0u);
        // Aliases are compared without regard to case, so VOICE1 is already taken by voice1.
        EXPECT_EQ(run("open " + quotePath(path.string()) + " type waveaudio alias VOICE1"), MCIERR_DUPLICATE_ALIAS);
        EXPECT_EQ(run("play voice1"), 0u);
        audio->advance(100ms);
        EXPECT_EQ(run("stop voice1"), 0u);
        EXPECT_EQ(send("status voice1 mode").reply, "stopped");
        EXPECT_EQ(run("close voice1"), 0u);
        EXPECT_EQ(run("close voice1"), MCIERR_INVALID_DEVICE_NAME);
    }

    // A save must hand over a copy: the second second of sound goes to the working file and must
    // not reach first.wav.
    TEST_F(CommandTest, RecordingOnAfterASaveLeavesTheSavedFileAsItWas)
    {
        ASSERT_EQ(run("open new type waveaudio alias capture"), 0u);
        ASSERT_EQ(run("record capture"), 0u);
        audio->advance(1000ms);
        fs::path first = folder / "first.wav";
        ASSERT_EQ(run("save capture " + quotePath(first.string())), 0u);
        // The save was sent while recording, and it ends the recording by itself.
        EXPECT_EQ(send("status capture mode").reply, "stopped");
        // Recording again adds to what is there instead of starting over, so the second file holds
        // both seconds: 2 x 44100 = 88200 frames.
        ASSERT_EQ(run("record capture"), 0u);
        audio->advance(1000ms);
        fs::path second = folder / "second.wav";
        ASSERT_EQ(run("save capture " + quotePath(second.string())), 0u);
        EXPECT_EQ(run("close capture"), 0u);
        EXPECT_EQ(readWav(first).frames(), 44100);
        EXPECT_EQ(readWav(second).frames(), 88200);
    }

    // Three targets that cannot be written are tried first, then one that can. The last save must
    // still hold the whole recording and replace the file already there.
    TEST_F(CommandTest, FailedSaveKeepsTheRecordingForASaveElsewhere)
    {
        fs::path regularFile = folder / "notes.txt";
        writeText(regularFile, "not a folder");
        fs::path existing = folder / "existing.wav";
        writeText(existing, "old contents");

        ASSERT_EQ(run("open new type waveaudio alias capture"), 0u);
        ASSERT_EQ(run("record capture"), 0u);
        audio->advance(750ms);
        EXPECT_EQ(run("stop capture"), 0u);
        // In turn: the parent folder is missing, the parent is a regular file, and the target is
        // itself a folder.
        for (fs::path refused : { folder / "no such folder" / "take.wav", regularFile / "take.wav", folder.path() })
            EXPECT_EQ(run("save capture " + quotePath(refused.string())), MCIERR_FILE_NOT_SAVED) << refused;
        EXPECT_EQ(readText(regularFile), "not a folder");
        EXPECT_EQ(run("save capture " + quotePath(existing.string())), 0u);
        EXPECT_EQ(run("close capture"), 0u);
        // 0.75 s x 44100 = 33075 frames, so the refused saves have cost no sound.
        EXPECT_EQ(readWav(existing).frames(), 33075);
        // Nothing but the files the test made is left in the folder.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.path()))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives names in no set order, so they are sorted before the
        // comparison. A partly written file left by a refused save would show up as an extra name.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string> { "cache", "existing.wav", "notes.txt" }));
    }

    // Failing to open the input and failing to start it have different error numbers. One switch
    // is turned off before the other is turned on, so each error has a single cause.
    TEST_F(CommandTest, InputThatCannotOpenOrStartIsReported)
    {
        ASSERT_EQ(run("open new type waveaudio alias capture"), 0u);
        audio->failInputOpen(true);
        EXPECT_EQ(run("record capture"), MCIERR_WAVE_INPUTSUNSUITABLE);
        audio->failInputOpen(false);
        audio->failInputStart(true);
        EXPECT_EQ(run("record capture"), MCIERR_HARDWARE);
        EXPECT_EQ(send("status capture mode").reply, "stopped");
        audio->failInputStart(false);
        // The same device records once the fault is gone, without being closed and opened again.
        EXPECT_EQ(run("record capture"), 0u);
        EXPECT_EQ(send("status capture mode").reply, "recording");
    }

    TEST_F(CommandTest, DeviceFailingMidRecordingKeepsWhatWasRecorded)
    {
        ASSERT_EQ(run("open new type waveaudio alias capture"), 0u);
        ASSERT_EQ(run("record capture"), 0u);
        audio->advance(1200ms);
        audio->failRunningCaptures();
        // Time passing after the failure adds nothing: the length stays at the 1200 ms recorded
        // before it.
        audio->advance(5000ms);
        EXPECT_EQ(send("status capture mode").reply, "not ready");
        EXPECT_EQ(send("status capture length").reply, "1200");
        // The stop reports the failure, yet still takes the device from "not ready" to "stopped",
        // after which the save works.
        EXPECT_EQ(run("stop capture"), MCIERR_HARDWARE);
        EXPECT_EQ(send("status capture mode").reply, "stopped");
        fs::path target = folder / "rescued.wav";
        EXPECT_EQ(run("save capture " + quotePath(target.string())), 0u);
        // 1.2 s x 44100 = 52920 frames.
        EXPECT_EQ(readWav(target).frames(), 52920);
    }

    TEST_F(CommandTest, PlaybackOutputThatCannotOpenIsReported)
    {
        fs::path path = record(500ms, "short.wav");
        ASSERT_EQ(run("open " + quotePath(path.string()) + " type waveaudio alias voice1"), 0u);
        audio->failOutputOpen(true);
        EXPECT_EQ(run("play voice1"), MCIERR_WAVE_OUTPUTSUNSUITABLE);
        // A play that was refused must not leave the device in the playing mode.
        EXPECT_EQ(send("status voice1 mode").reply, "stopped");
    }

    TEST_F(CommandTest, PollingLoopEndsWhenTimeMovesOnAfterEveryCommand)
    {
        fs::path path = record(1000ms, "take.wav");
        // Set only after record(), whose own commands would otherwise move the clock as well.
        audio->advanceAfterEveryCommand(10ms);
        ASSERT_EQ(run("open " + quotePath(path.string()) + " type waveaudio alias voice1"), 0u);
        ASSERT_EQ(run("play voice1"), 0u);
        int queries = 1;
        while (send("status voice1 mode").reply == "playing")
            ASSERT_LT(++queries, 1000);
        // The play command itself moves time by 10 ms, so query n sees position 10n ms. Query 100
        // sees 1000 ms, exactly the end and still playing; query 101 sees 1010 ms and gets
        // "stopped".
        EXPECT_EQ(queries, 101);
        // 1000 ms from record(), then 10 ms for each query and for the open and the play: 1000 +
        // 10 x 103 = 2030 ms.
        EXPECT_EQ(audio->now(), 1000ms + 10ms * (queries + 2));
    }

    TEST_F(CommandTest, CommandLogHoldsTheExactTextsAndResults)
    {
        audio->clearCommandLog();
        run("open new type waveaudio alias capture");
        // The extra spaces are deliberate: the log must keep the text as it was sent, not as it
        // was split into words.
        run("record   capture");
        run("status voice1 mode");
        EXPECT_EQ(audio->commands(),
            (std::vector<std::string> {
                "open new type waveaudio alias capture", "record   capture", "status voice1 mode" }));
        auto log = audio->commandLog();
        ASSERT_EQ(log.size(), 3u);
        EXPECT_EQ(log[0].result, 0u);
        EXPECT_EQ(log[2].result, MCIERR_INVALID_DEVICE_NAME);
    }

    TEST_F(CommandTest, CommandLogKeepsOnlyTheLatestCommands)
    {
        audio->clearCommandLog();
        // Five more than the log holds, so device0 to device4 drop out and device5 is the oldest
        // one left.
        const std::size_t sent = SimulatedAudio::logLimit + 5;
        for (std::size_t i = 0; i < sent; ++i)
            run("status device" + std::to_string(i) + " mode");
        const auto texts = audio->commands();
        ASSERT_EQ(texts.size(), SimulatedAudio::logLimit);
        EXPECT_EQ(texts.front(), "status device5 mode");
        EXPECT_EQ(texts.back(), "status device" + std::to_string(sent - 1) + " mode");
        EXPECT_EQ(audio->commandLog().back().result, MCIERR_INVALID_DEVICE_NAME);
    }

    // Tells whether an end was announced since the last call, and uses the announcement up by
    // reading its 8-byte count. The poll with a timeout of 0 comes first, so the call returns at
    // once when there is nothing to read.
    bool takeStreamEnd()
    {
        pollfd ready { streamEndDescriptor(), POLLIN, 0 };
        if (::poll(&ready, 1, 0) != 1)
            return false;
        std::uint64_t count = 0;
        return ::read(streamEndDescriptor(), &count, sizeof count) == sizeof count;
    }

    // An end asked for by a command is already known to the caller. Only a playback reaching its
    // end or an input that fails is announced.
    TEST_F(CommandTest, StreamEndIsAnnouncedWhenAStreamEndsByItselfOnly)
    {
        fs::path path = record(1000ms, "take.wav");
        struct Case {
            const char* name;
            bool playback;
            std::function<void()> act;
            bool announced;
        };
        // The 1001 ms come on top of the 500 ms already played, which takes the 1000 ms file well
        // past its end.
        const Case cases[] = {
            { "a playback stopped", true, [] { run("stop voice1"); }, false },
            { "a playback closed", true, [] { run("close voice1"); }, false },
            { "a playback at its end", true, [&] { audio->advance(1001ms); }, true },
            { "a recording stopped", false, [] { run("stop capture"); }, false },
            { "a recording whose input fails", false, [&] { audio->failRunningCaptures(); }, true },
        };
        for (const Case& c : cases) {
            ASSERT_EQ(run("open " + quotePath(path.string()) + " type waveaudio alias voice1"), 0u);
            ASSERT_EQ(run("open new type waveaudio alias capture"), 0u);
            // Uses up an announcement left from before, so that the check below sees only what
            // this case causes.
            takeStreamEnd();
            ASSERT_EQ(run(c.playback ? "play voice1" : "record capture"), 0u);
            audio->advance(500ms);
            c.act();
            EXPECT_EQ(takeStreamEnd(), c.announced) << c.name;
            // Frees both aliases for the next case, whichever of them the action has closed
            // already.
            run("close all");
        }
    }

    // The buffer is filled with '#' so that a byte written past the given length shows.
    TEST_F(CommandTest, RepliesNeverPassTheBufferAndCutRepliesAreReported)
    {
        fs::path path = record(2500ms, "take.wav");
        ASSERT_EQ(run("open " + quotePath(path.string()) + " type waveaudio alias voice1"), 0u);
        char buffer[8];
        std::fill(std::begin(buffer), std::end(buffer), '#');
        // Room for 3 bytes takes two characters and the closing null, so "2500" is cut to "25" and
        // reported as an overflow. The fourth byte must still be '#'.
        EXPECT_EQ(mciSendString("status voice1 length", buffer, 3), MCIERR_PARAM_OVERFLOW);
        // Both strings are built with an explicit length, as the null in the middle would
        // otherwise end them early.
        EXPECT_EQ(std::string(buffer, 4), std::string("25\0#", 4));
        // Five bytes are just enough for four digits and the null, so nothing is cut.
        EXPECT_EQ(mciSendString("status voice1 length", buffer, 5), 0u);
        EXPECT_STREQ(buffer, "2500");
        // With no room or no buffer the command still succeeds, and no overflow is reported. The
        // old text staying in the buffer shows that nothing was written.
        EXPECT_EQ(mciSendString("status voice1 length", buffer, 0), 0u);
        EXPECT_EQ(mciSendString("status voice1 length", nullptr, 255), 0u);
        EXPECT_STREQ(buffer, "2500");
        // A failed command leaves an empty reply, never the old text.
        EXPECT_EQ(mciSendStringA("status nothing mode", buffer, sizeof buffer, nullptr), MCIERR_INVALID_DEVICE_NAME);
        EXPECT_STREQ(buffer, "");
        EXPECT_EQ(mciSendStringA(nullptr, buffer, sizeof buffer, nullptr), 267u);
    }

    // `command` may hold DIR, which the test replaces with its private folder, because that path
    // is not known when the table is built.
    struct RefusalCase {
        std::string command;
        std::uint32_t error;
    };

    class RefusalTest : public CommandTest, public testing::WithParamInterface<RefusalCase> { };

    // Each runs with "capture" (a recording) and "voice1" (a 1 s file) open.
    TEST_P(RefusalTest, RefusesByNumberAndChangesNothing)
    {
        fs::path path = record(1000ms, "take.wav");
        // Two files that exist but cannot be opened as waveaudio: one is no sound at all, the
        // other is a proper sound in another container.
        writeText(folder / "text.wav", "RIFF? no, just words in a file named like a sound\n");
        writeWav(folder / "sound.aiff", 8000, 1, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, sine(440, 8000, 1, 800));
        ASSERT_EQ(run("open new type waveaudio alias capture"), 0u);
        ASSERT_EQ(run("open " + quotePath(path.string()) + " type waveaudio alias voice1"), 0u);

        std::string command = GetParam().command;
        // Some commands name the folder twice, so the replacement goes on until no DIR is left.
        for (auto at = command.find("DIR"); at != std::string::npos; at = command.find("DIR"))
            command.replace(at, 3, folder.path().string());
        Sent sent = send(command);
        EXPECT_EQ(sent.result, GetParam().error) << command << ": " << errorLabel(sent.result);
        EXPECT_EQ(sent.reply, "");
        // Whatever was refused, both devices must be as before: still open, stopped, and with the
        // length still given in milliseconds.
        EXPECT_EQ(send("status capture mode").reply, "stopped");
        EXPECT_EQ(send("status voice1 mode").reply, "stopped");
        EXPECT_EQ(send("status voice1 length").reply, "1000");
        // Many of the refused commands try to open the alias "other", which must not exist
        // afterwards, not even half opened.
        EXPECT_EQ(send("status other mode").result, MCIERR_INVALID_DEVICE_NAME);
        // The refused saves name evil.wav as their first path, so its absence shows that the whole
        // command is checked before anything is written.
        EXPECT_FALSE(fs::exists(folder / "evil.wav"));
    }

    // Open errors tell apart a path that is missing, a file that is not a WAV file, and a folder
    // that exists but cannot be read as a file. Commands for the wrong kind of device, such as
    // "play capture" or "record voice1", are refused as unsupported.
    INSTANTIATE_TEST_SUITE_P(Table, RefusalTest,
        testing::Values(RefusalCase { "dance capture", MCIERR_UNRECOGNIZED_COMMAND }, RefusalCase { "record", 292 },
            RefusalCase { "record other", MCIERR_INVALID_DEVICE_NAME },
            RefusalCase { "open new type waveaudio alias capture", MCIERR_DUPLICATE_ALIAS },
            RefusalCase { "open new type waveaudio alias CAPTURE", MCIERR_DUPLICATE_ALIAS },
            RefusalCase { "open new type waveaudio", MCIERR_NEW_REQUIRES_ALIAS },
            RefusalCase { "open new alias other", 287 },
            RefusalCase { "open new type cdaudio alias other", MCIERR_CANNOT_LOAD_DRIVER },
            RefusalCase { "open new type waveaudio alias other alias more", 295 },
            RefusalCase { "open new type waveaudio alias", MCIERR_MISSING_PARAMETER },
            RefusalCase { "open new type waveaudio alias other shareable", MCIERR_UNRECOGNIZED_KEYWORD },
            RefusalCase { "open \"DIR/missing.wav\" type waveaudio alias other", MCIERR_FILE_NOT_FOUND },
            RefusalCase { "open \"DIR/missing/x.wav\" type waveaudio alias other", MCIERR_FILE_NOT_FOUND },
            RefusalCase { "open \"DIR/text.wav\" type waveaudio alias other", MCIERR_INVALID_FILE },
            RefusalCase { "open \"DIR/sound.aiff\" type waveaudio alias other", MCIERR_INVALID_FILE },
            RefusalCase { "open \"DIR/sound.aiff\" alias other", 281 },
            RefusalCase { "open \"DIR\" type waveaudio alias other", MCIERR_FILE_READ },
            RefusalCase { "open \"DIR/take.wav type waveaudio alias other", MCIERR_NO_CLOSING_QUOTE },
            RefusalCase {
                "open \"DIR/take.wav\" \"DIR/take.wav\" type waveaudio alias other", MCIERR_EXTRA_CHARACTERS },
            RefusalCase { "open \"DIR/take.wav\" type waveaudio alias voice1", MCIERR_DUPLICATE_ALIAS },
            RefusalCase { "set voice1 time format furlongs", MCIERR_BAD_TIME_FORMAT },
            RefusalCase { "set voice1 time format", MCIERR_MISSING_PARAMETER },
            RefusalCase { "set voice1 time format ms now", MCIERR_EXTRA_CHARACTERS },
            RefusalCase { "set voice1 speed 2", MCIERR_UNRECOGNIZED_KEYWORD },
            RefusalCase { "status voice1", MCIERR_MISSING_PARAMETER },
            RefusalCase { "status voice1 colour", MCIERR_UNRECOGNIZED_KEYWORD },
            RefusalCase { "status voice1 length now", MCIERR_EXTRA_CHARACTERS },
            RefusalCase { "play capture", MCIERR_UNSUPPORTED_FUNCTION },
            RefusalCase { "record voice1", MCIERR_UNSUPPORTED_FUNCTION },
            RefusalCase { "save voice1 \"DIR/evil.wav\"", MCIERR_UNSUPPORTED_FUNCTION },
            RefusalCase { "save capture", MCIERR_MISSING_PARAMETER },
            RefusalCase { "play voice1 from 0", MCIERR_UNRECOGNIZED_KEYWORD },
            RefusalCase { "close voice1 \"now\"", MCIERR_EXTRA_CHARACTERS },
            // A path holding quotes of its own, put between quotes, never does anything else.
            RefusalCase { "save capture \"DIR/evil.wav\" \"DIR/x.wav\"", MCIERR_EXTRA_CHARACTERS },
            RefusalCase { "save capture \"DIR/evil.wav\"x\"", MCIERR_EXTRA_CHARACTERS },
            RefusalCase { "save capture \"DIR/evil.wav\" \"\"", 269 },
            RefusalCase {
                "open \"DIR/take.wav\" alias other \"x\" type waveaudio alias voice2", MCIERR_EXTRA_CHARACTERS },
            RefusalCase { "open \"DIR/take.wav\" type waveaudio alias evil \"\" type waveaudio alias other", 269 }));

    TEST_F(CommandTest, OpenWithoutAliasUsesThePathAndCloseAllClosesEverything)
    {
        fs::path path = record(300ms, "plain.wav");
        // Sent without quotes, type or alias. The path then serves as the device name in later
        // commands, just as it was written.
        ASSERT_EQ(run("open " + path.string()), 0u);
        EXPECT_EQ(send("status " + path.string() + " length").reply, "300");
        ASSERT_EQ(run("open new type waveaudio alias capture"), 0u);
        // Closes both kinds of device with one command, and the working file of the recording goes
        // too.
        EXPECT_EQ(run("close all"), 0u);
        EXPECT_EQ(send("status capture mode").result, MCIERR_INVALID_DEVICE_NAME);
        EXPECT_EQ(send("status " + path.string() + " mode").result, MCIERR_INVALID_DEVICE_NAME);
        EXPECT_EQ(cacheFiles(), 0u);
    }

    // A bare "new" in an open command starts a new recording. In quotes it must mean the file of
    // that name, and the length of 100 ms shows that the file was opened.
    TEST_F(CommandTest, QuotedKeywordIsAFileName)
    {
        fs::path path = record(100ms, "new");
        std::error_code ignored;
        // The command gives the bare name without a folder, so the working folder has to be the
        // one holding the file.
        fs::current_path(folder.path(), ignored);
        EXPECT_EQ(run("open \"new\" type waveaudio alias voice1"), 0u);
        EXPECT_EQ(send("status voice1 length").reply, "100");
    }

} // namespace
} // namespace tv::mci::test
