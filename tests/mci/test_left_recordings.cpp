// Recordings left in the cache folder: a live recording, held by this process or by another, is
// never listed, saved or discarded; one whose recorder went (destroyed without a close, killed, or
// ended by exit()) is listed with all its frames, also those after its last header update, oldest
// first, and saves whole or stays when the save fails; one killed before its first frame is removed.
#include "mci/CacheFolder.h"
#include "mci/LeftRecordings.h"
#include "mci/RecordingFile.h"
#include "mci/SimulatedAudio.h"
#include "support/InChild.h"
#include "support/MciTestSupport.h"
#include "support/PrivateCacheTest.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tv::mci::test {
namespace {

    // Makes WAV recordings in a private cache folder, ends their recorders in different ways and
    // checks what the calls that find, save and discard left recordings then report and do. The
    // fixture supplies the cache path and recordings whose recorder is already gone, with a chosen
    // age. The parameterized test forks the recorder and keeps it in step over two pipes, so the
    // parent looks at the folder once while the child holds the file and again after the child was
    // reaped. Several tests read the saved WAV back, so a result is judged by its frames as well
    // as by its error code.
    constexpr AudioFormat format { 44100, 2 };

    class LeftRecordingsTest : public PrivateCacheTest {
    protected:
        // A recording of `frames` whose recorder is gone, modified `age` seconds ago.
        fs::path leftOf(std::size_t frames, int age = 0)
        {
            // The temporary recorder is destroyed at the end of this statement, so the path is
            // copied out of it first. From the next line on the file has no owner.
            const fs::path path = recordingOf(frames)->path();
            // Access and modification time both get the same value. They are set once the recorder
            // is gone, so none of its writes can move them again.
            const timespec times[2] = { { ::time(nullptr) - age, 0 }, { ::time(nullptr) - age, 0 } };
            ::utimensat(AT_FDCWD, path.c_str(), times, 0);
            return path;
        }

        fs::path cache() const { return folder / "cache" / "tonvale"; }
    };

    // Keeps the order of `found`, so comparing the result with a list of paths checks the order as
    // well as the members.
    std::vector<fs::path> pathsOf(const std::vector<LeftRecording>& found)
    {
        std::vector<fs::path> paths;
        for (const LeftRecording& left : found)
            paths.push_back(left.path);
        return paths;
    }

    TEST_F(LeftRecordingsTest, LiveRecordingOfThisProcessIsNeverListedOrTouched)
    {
        auto live = recordingOf(4410);
        EXPECT_TRUE(findLeftRecordings().empty());
        std::string reason;
        EXPECT_EQ(saveLeftRecording(live->path(), folder / "take.wav", &reason), std::unexpected(Error::DeviceOpen));
        EXPECT_EQ(reason, "A running recorder is still writing this recording.");
        EXPECT_EQ(discardLeftRecording(live->path()), std::unexpected(Error::DeviceOpen));
        EXPECT_FALSE(fs::exists(folder / "take.wav"));
        EXPECT_EQ(readWav(live->path()).frames(), 4410);
        const auto more = sine(440, 44100, 2, 100);
        EXPECT_TRUE(live->append(more.data(), 100));
    }

    // Destroyed runs the recorder's destructor, Killed runs nothing at all, and Exited goes
    // through exit() with the sound service still recording.
    enum class End { Destroyed, Killed, Exited };

    struct EndCase {
        const char* name;
        End end;
        // The frames the file must hold after that end: 30 blocks of 1000 for the direct recorder,
        // or one second at 44100 for the service.
        std::uint64_t frames;
    };

    class RecorderEndTest : public LeftRecordingsTest, public testing::WithParamInterface<EndCase> { };

    // The recorder in a child: alive it holds the file; destroyed or killed, the file is left over.
    TEST_P(RecorderEndTest, LeftFileIsListedWithAllFramesAndSavesWhole)
    {
        std::array<int, 2> ready {}, done {};
        ASSERT_EQ(::pipe(ready.data()), 0);
        ASSERT_EQ(::pipe(done.data()), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0 && GetParam().end == End::Exited) {
            // Through the sound service, ending the way a program does when its X server goes:
            // exit() and the static destructors, without "close capture".
            auto audio = useSimulatedAudio();
            run("open new type waveaudio alias capture");
            run("record capture");
            audio->advance(std::chrono::seconds(1));
            (void)!::write(ready[1], "r", 1);
            char go;
            (void)!::read(done[0], &go, 1);
            std::exit(0);
        }
        if (child == 0) {
            // Three seconds: the last of them come after the header's last update.
            auto file = RecordingFile::create(format);
            const auto samples = sine(440, 44100, 2, 132300);
            for (std::size_t i = 0; i < 30 && file; ++i)
                (*file)->append(samples.data() + i * 2 * 4410, 4410);
            (void)!::write(ready[1], "r", 1);
            char go;
            (void)!::read(done[0], &go, 1);
            file->reset();
            ::_exit(0);
        }
        char got = 0;
        ASSERT_EQ(::read(ready[0], &got, 1), 1);
        EXPECT_TRUE(findLeftRecordings().empty()) << "a live recording of another process was listed";
        ASSERT_EQ(std::distance(fs::directory_iterator(cache()), fs::directory_iterator()), 1);
        const fs::path held = fs::directory_iterator(cache())->path();
        EXPECT_EQ(discardLeftRecording(held), std::unexpected(Error::DeviceOpen));

        if (GetParam().end == End::Killed)
            ::kill(child, SIGKILL);
        else
            (void)!::write(done[1], "d", 1);
        ::waitpid(child, nullptr, 0);
        for (int fd : { ready[0], ready[1], done[0], done[1] })
            ::close(fd);

        const std::vector<LeftRecording> found = findLeftRecordings();
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].path, held);
        EXPECT_EQ(found[0].frames, GetParam().frames);
        EXPECT_EQ(found[0].format, format);
        ASSERT_TRUE(saveLeftRecording(held, folder / "rescued.wav").has_value());
        const WavContents wav = readWav(folder / "rescued.wav");
        EXPECT_EQ(std::uint64_t(wav.frames()), GetParam().frames);
        EXPECT_GT(toneShare(wav, 440), 0.9);
        EXPECT_FALSE(fs::exists(held));
        EXPECT_TRUE(findLeftRecordings().empty());
    }

    INSTANTIATE_TEST_SUITE_P(Ends, RecorderEndTest,
        testing::Values(EndCase { "destroyed", End::Destroyed, 132300 }, EndCase { "killed", End::Killed, 132300 },
            EndCase { "exited", End::Exited, 44100 }),
        [](const auto& info) { return std::string(info.param.name); });

    TEST_F(LeftRecordingsTest, OldestFirstWithoutEmptyOrUnreadableFilesAndBareHeadersRemoved)
    {
        const fs::path newer = leftOf(2000, 10);
        const fs::path older = leftOf(1000, 3600);
        writeText(cache() / "recording-empty0.wav", "");
        writeText(cache() / "recording-junk00.wav", "not a sound file at all, only text");
        // A recording that was opened and never got a frame.
        auto unused = RecordingFile::create(format);
        const fs::path headerOnly = (*unused)->path();
        unused->reset();

        const std::vector<LeftRecording> found = findLeftRecordings();
        EXPECT_EQ(pathsOf(found), (std::vector<fs::path> { older, newer }));
        ASSERT_EQ(found.size(), 2u);
        EXPECT_EQ(found[0].frames, 1000u);
        EXPECT_EQ(found[1].frames, 2000u);
        EXPECT_LT(found[0].modified, found[1].modified);
        EXPECT_FALSE(fs::exists(headerOnly)) << "a file with nothing after its header is removed";
        EXPECT_TRUE(fs::exists(cache() / "recording-empty0.wav")) << "an empty file may be one still being made";
        EXPECT_TRUE(fs::exists(cache() / "recording-junk00.wav")) << "what is not a recording is left alone";
    }

    TEST_F(LeftRecordingsTest, FailedSaveKeepsTheFileAndSaysWhy)
    {
        const fs::path left = leftOf(4410);
        std::string reason;
        EXPECT_EQ(saveLeftRecording(left, folder / "gone" / "take.wav", &reason), std::unexpected(Error::FileNotSaved));
        EXPECT_EQ(reason, "No such folder");
        EXPECT_EQ(pathsOf(findLeftRecordings()), (std::vector<fs::path> { left }));

        writeText(folder / "take.wav", "earlier take");
        EXPECT_TRUE(saveLeftRecording(left, folder / "take.wav", &reason).has_value());
        EXPECT_EQ(readWav(folder / "take.wav").frames(), 4410);
        EXPECT_FALSE(fs::exists(left));
    }

    TEST_F(LeftRecordingsTest, DiscardRemovesOnlyLeftRecordingsOfTheCacheFolder)
    {
        const fs::path left = leftOf(4410);
        const fs::path outside = folder / "recording-abcdef.wav";
        fs::copy_file(left, outside);
        EXPECT_EQ(discardLeftRecording(outside), std::unexpected(Error::FileNotFound));
        EXPECT_EQ(discardLeftRecording(cache() / ".." / "tonvale" / "x" / left.filename()),
            std::unexpected(Error::FileNotFound));
        EXPECT_TRUE(fs::exists(outside));

        EXPECT_TRUE(discardLeftRecording(left).has_value());
        EXPECT_FALSE(fs::exists(left));
        EXPECT_EQ(discardLeftRecording(left), std::unexpected(Error::FileNotFound));
    }

} // namespace
} // namespace tv::mci::test
