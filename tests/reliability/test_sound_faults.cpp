// Faults around a recording, through the sound command service: the cache's disk fills, the save
// folder goes, the target cannot be replaced, the device fails, the process is killed, and two
// processes record at once. In each, what was recorded so far must survive.
#include "support/AlsaTestConfig.h"

#include "mci/SimulatedAudio.h"

#include <array>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tv::mci::test {
namespace {

    using namespace std::chrono_literals;

    // Drives the service by command strings such as open, record, stop and save, then checks
    // replies, error codes and the resulting WAV files. With the simulated device the test moves
    // time itself through advance(), so lengths can be compared to the frame; with the real ALSA
    // back end it polls until enough is recorded. Where a recorder has to die or two must run at
    // once, it is forked, and the parent learns the outcome from a pipe, the exit status and the
    // files. XDG_CACHE_HOME is set before a recording is opened, which keeps cache files in the
    // test's own folder.
    constexpr int rate = 44100;

    // A tmpfs of `size` over `dir`, taken away again at the end.
    class SmallFileSystem {
    public:
        // Mounting needs root, so other users are turned away before the call. On failure the
        // folder stays as an ordinary directory without any limit, and the caller must ask
        // mounted() before relying on the size.
        SmallFileSystem(const fs::path& dir, const std::string& options)
            : m_dir(dir)
        {
            fs::create_directories(dir);
            m_mounted = ::geteuid() == 0 && ::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
        }
        ~SmallFileSystem()
        {
            // Detaching works while files in it are still open. The full-disk test needs that:
            // this object goes at the end of the test body, before TearDown closes the recording
            // whose cache file lies here.
            if (m_mounted)
                ::umount2(m_dir.c_str(), MNT_DETACH);
        }
        bool mounted() const { return m_mounted; }
        // Remounts in place, so files written before stay readable. The call fails while a file is
        // open for writing there.
        bool makeReadOnly() const
        {
            return ::mount(nullptr, m_dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        }

    private:
        fs::path m_dir;
        bool m_mounted = false;
    };

    // With the error code overload a missing folder gives an empty list instead of an exception.
    // Subfolders would be listed as entries but not entered.
    std::vector<fs::path> filesIn(const fs::path& dir)
    {
        std::vector<fs::path> files;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(dir, ignored))
            files.push_back(entry.path());
        return files;
    }

    // The leading zero turns an empty reply into 0 instead of an exception, while "1500" still
    // reads as 1500. The result is milliseconds as long as the alias has not been switched to
    // another time format.
    std::uint64_t lengthMs(const std::string& alias)
    {
        return std::stoull("0" + send("status " + alias + " length").reply);
    }

    // Exact in length but not in samples: it is enough that the tone the simulated device plays
    // makes up over nine tenths of the sound.
    void expectTone(const WavContents& wav, sf_count_t frames)
    {
        EXPECT_EQ(wav.rate, rate);
        EXPECT_EQ(wav.channels, 2);
        EXPECT_EQ(wav.frames(), frames);
        EXPECT_GT(toneShare(wav, SimulatedAudio::toneHz), 0.9);
    }

    // Installs the simulated device for each test and keeps hold of it, so the tests can advance
    // or fail it.
    class SoundFaultTest : public testing::Test {
    protected:
        void SetUp() override { ::setenv("XDG_CACHE_HOME", cache.c_str(), 1); }
        // Runs before the members are destroyed, so recordings are closed while the temporary
        // folder still exists.
        void TearDown() override { run("close all"); }

        // A stopped recording of `ms` on the simulated device, alias "capture".
        void recordStopped(std::chrono::milliseconds ms)
        {
            // A failed ASSERT leaves this helper but not the test that called it, which then
            // carries on to its own checks.
            ASSERT_EQ(run("open new type waveaudio alias capture"), 0u);
            ASSERT_EQ(run("record capture"), 0u);
            audio->advance(ms);
            ASSERT_EQ(run("stop capture"), 0u);
        }

        // Must stay ahead of the cache path, which is built from it.
        TempFolder folder;
        fs::path cache = folder / "cache";
        std::shared_ptr<SimulatedAudio> audio = useSimulatedAudio();
    };

    TEST_F(SoundFaultTest, FullDiskEndsTheRecordingAndKeepsWhatFitted)
    {
        SmallFileSystem small(cache, "size=2m");
        if (!small.mounted())
            GTEST_SKIP() << "cannot mount a small tmpfs (needs root and mount rights)";
        ASSERT_EQ(run("open new type waveaudio alias capture"), 0u);
        ASSERT_EQ(run("record capture"), 0u);
        // 30 s of 44.1 kHz stereo is about 5 MiB: more than the 2 MiB disk holds.
        for (int step = 0; step < 30; ++step)
            audio->advance(1s);
        // The capture has ended by itself, before any stop was sent.
        EXPECT_EQ(send("status capture mode").reply, "not ready");
        // 2 MiB at 176400 bytes a second last about 11.9 s, hence the upper bound of 12 s. The
        // lower one is loose and just shows that a good part of the disk was used.
        const std::uint64_t kept = lengthMs("capture");
        EXPECT_GT(kept, 5000u);
        EXPECT_LT(kept, 12000u);
        // The write error from earlier is handed over by the stop, yet the recording must remain
        // open for the save that follows.
        EXPECT_EQ(run("stop capture"), MCIERR_FILE_WRITE);

        // Outside the small disk, which covers just the cache folder, so the save has room.
        const fs::path target = folder / "kept.wav";
        ASSERT_EQ(run("save capture " + quotePath(target.string())), 0u);
        // In samples the reported length can be held against the file's frames without rounding to
        // milliseconds.
        ASSERT_EQ(run("set capture time format samples"), 0u);
        const auto reported = static_cast<sf_count_t>(std::stoll("0" + send("status capture length").reply));
        const WavContents wav = readWav(target);
        EXPECT_EQ(wav.rate, rate);
        EXPECT_EQ(wav.channels, 2);
        // The last, partly written block may be in the file without being counted.
        EXPECT_GE(wav.frames(), reported);
        // The uncounted rest may be less than a tenth of a second, 4410 frames.
        EXPECT_LT(wav.frames(), reported + rate / 10);
        EXPECT_GT(toneShare(wav, SimulatedAudio::toneHz), 0.9);
    }

    TEST_F(SoundFaultTest, VanishedSaveFolderIsReportedAndAnotherFolderStillWorks)
    {
        recordStopped(2s);
        const fs::path chosen = folder / "chosen";
        fs::create_directories(chosen);
        // Created and removed again, so the path is one that was good when chosen and has since
        // gone.
        fs::remove_all(chosen);
        EXPECT_EQ(run("save capture " + quotePath((chosen / "take.wav").string())), MCIERR_FILE_NOT_SAVED);
        // The failed save must not bring the folder back.
        EXPECT_FALSE(fs::exists(chosen));

        const fs::path elsewhere = folder / "take.wav";
        // The same recording is saved again without a new take, so a failed save must leave it
        // untouched.
        ASSERT_EQ(run("save capture " + quotePath(elsewhere.string())), 0u);
        expectTone(readWav(elsewhere), 2 * rate);
    }

    TEST_F(SoundFaultTest, TargetThatCannotBeReplacedIsLeftAsItWas)
    {
        const fs::path locked = folder / "locked";
        fs::create_directories(locked);
        const fs::path target = locked / "take.wav";
        writeText(target, "earlier take");

        // Stays empty unless the third way below is taken; its destructor then unmounts the file
        // system at the end.
        std::optional<SmallFileSystem> readOnly;
        std::string how;
        // Root is not held back by permission bits, so the plain way works for other users alone.
        // Root tries the immutable flag and then a read-only mount. Read and execute rights are
        // kept on the folder so that the checks can still list it and read the target.
        if (::geteuid() != 0) {
            fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
            how = "read-only folder";
        } else if (std::system(("chattr +i " + quotePath(target.string()) + " 2>/dev/null").c_str()) == 0) {
            how = "immutable file";
        } else if (readOnly.emplace(locked, "size=1m"); readOnly->mounted()) {
            // The mount hides the file written above, so the earlier take is written again inside
            // it before it turns read-only.
            writeText(target, "earlier take");
            if (!readOnly->makeReadOnly())
                GTEST_SKIP() << "cannot remount the tmpfs read-only";
            how = "read-only file system";
        } else {
            GTEST_SKIP() << "root without chattr +i or mount rights: no way to make the target read-only";
        }

        recordStopped(1s);
        EXPECT_EQ(run("save capture " + quotePath(target.string())), MCIERR_FILE_NOT_SAVED) << how;
        EXPECT_EQ(readText(target), "earlier take") << how;
        // One entry means the target alone: whatever the save wrote on its way must be gone again.
        EXPECT_EQ(filesIn(locked).size(), 1u) << how << ": a temporary file was left beside the target";

        const fs::path elsewhere = folder / "take.wav";
        ASSERT_EQ(run("save capture " + quotePath(elsewhere.string())), 0u);
        expectTone(readWav(elsewhere), rate);

        // Undone so that the temporary folder can be deleted; even root cannot remove an immutable
        // file.
        if (how == "immutable file")
            std::system(("chattr -i " + quotePath(target.string())).c_str());
        else if (how == "read-only folder")
            fs::permissions(locked, fs::perms::owner_all);
    }

    TEST_F(SoundFaultTest, FailedDeviceKeepsTheRecordingForSaving)
    {
        ASSERT_EQ(run("open new type waveaudio alias capture"), 0u);
        ASSERT_EQ(run("record capture"), 0u);
        audio->advance(1500ms);
        audio->failRunningCaptures();
        // Time after the failure must add nothing: the saved file has to hold exactly the 1.5 s
        // from before, 66150 frames.
        audio->advance(1s);
        EXPECT_EQ(send("status capture mode").reply, "not ready");
        EXPECT_EQ(run("stop capture"), MCIERR_HARDWARE);

        const fs::path target = folder / "rescued.wav";
        ASSERT_EQ(run("save capture " + quotePath(target.string())), 0u);
        expectTone(readWav(target), rate * 3 / 2);
    }

    // The real back end on a private PulseAudio daemon that dies mid-recording: ALSA reports an
    // error from its read, and what came before it is still there to save.
    TEST(AlsaDeviceLoss, RecordingSoFarCanBeSaved)
    {
        TempFolder folder;
        const fs::path socket = folder / "pa.sock";
        // The daemon is a direct child and is told not to detach, so this pid is the daemon itself
        // and can be killed and reaped.
        const pid_t daemon = ::fork();
        ASSERT_GE(daemon, 0);
        if (daemon == 0) {
            ::setenv("HOME", folder.path().c_str(), 1);
            ::setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
            ::dup2(::open("/dev/null", O_WRONLY), STDERR_FILENO);
            // The daemon skips its usual startup script and loads just what is named here: a
            // socket in the test's folder, a null source to record from and a null sink. If it
            // cannot be executed the child leaves with _exit, so that it does not run on as a
            // second copy of the test.
            const std::string protocol = "module-native-protocol-unix auth-anonymous=1 socket=" + socket.string();
            ::execlp("pulseaudio", "pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1", "--use-pid-file=no",
                "-L", protocol.c_str(), "-L", "module-null-source source_name=testsrc rate=44100 channels=2", "-L",
                "module-null-sink sink_name=testsink", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The socket file is the sign that the daemon can be reached. If the daemon could not
        // start, this waits out the ten seconds and the test is skipped.
        if (!eventually([&] { return fs::exists(socket); }, std::chrono::seconds(10))) {
            ::kill(daemon, SIGKILL);
            ::waitpid(daemon, nullptr, 0);
            GTEST_SKIP() << "no PulseAudio daemon could be started";
        }
        ::setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
        ::setenv("PULSE_SERVER", ("unix:" + socket.string()).c_str(), 1);
        useAlsaConfiguration(folder / "asound.conf", "pcm.default { type pulse }\n");
        useRealAudio();

        ASSERT_EQ(run("open new type waveaudio alias capture"), 0u);
        ASSERT_EQ(run("record capture"), 0u);
        // Kept in a variable and asserted after the daemon is killed and reaped, since a failing
        // ASSERT at this point would leave it running.
        const bool recorded = eventually([] { return lengthMs("capture") >= 500; });
        ::kill(daemon, SIGKILL);
        ::waitpid(daemon, nullptr, 0);
        ASSERT_TRUE(recorded);
        // The loss reaches the recording in its own time, so the mode is polled. The length is
        // read after that, when it no longer grows.
        EXPECT_TRUE(eventually([] { return send("status capture mode").reply == "not ready"; }));
        const std::uint64_t kept = lengthMs("capture");
        EXPECT_EQ(run("stop capture"), MCIERR_HARDWARE);

        const fs::path target = folder / "rescued.wav";
        ASSERT_EQ(run("save capture " + quotePath(target.string())), 0u);
        run("close all");
        ::unsetenv("PULSE_SERVER");
        const WavContents wav = readWav(target);
        EXPECT_EQ(wav.rate, rate);
        EXPECT_EQ(wav.channels, 2);
        // A lower bound, as milliseconds may have been rounded down: 500 ms ask for at least 22050
        // frames.
        EXPECT_GE(wav.frames(), static_cast<sf_count_t>(kept * rate / 1000));
    }

    // A pipe a child process writes one byte to when it has reached its point.
    class Signal {
    public:
        // Has to be created before the fork, so that both processes hold the pipe.
        Signal() { EXPECT_EQ(::pipe(m_fds.data()), 0); }
        ~Signal()
        {
            ::close(m_fds[0]);
            ::close(m_fds[1]);
        }
        // The result of the write is dropped on purpose; if the byte is lost, the reader sees the
        // end of the pipe when the child goes.
        void raise() const
        {
            char ready = 1;
            (void)!::write(m_fds[1], &ready, 1);
        }
        // To be called once, in the parent. It closes its own write end first, because the read
        // can report the end of the pipe only when no writer is left; otherwise a child that died
        // early would leave the parent waiting. True means the byte came, false that the child
        // ended without it.
        bool await() const
        {
            ::close(m_fds[1]);
            // Keeps the destructor from closing a descriptor number that may have been given out
            // again.
            m_fds[1] = -1;
            char ready = 0;
            return ::read(m_fds[0], &ready, 1) == 1;
        }

    private:
        mutable std::array<int, 2> m_fds { -1, -1 };
    };

    struct KillCase {
        const char* name;
        // True records a known tone through ALSA, false uses the simulated device.
        bool realBackEnd;
    };

    class KilledRecorderTest : public testing::TestWithParam<KillCase> { };

    TEST_P(KilledRecorderTest, LeavesAReadableCacheFile)
    {
        TempFolder folder;
        const fs::path cache = folder / "cache";
        // Built before the fork, so the child can feed it to the recorder and the parent can
        // compare the result with it.
        const std::vector<std::int16_t> tone = sine(440, rate, 2, 2 * rate);
        Signal recording;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
            // Stays null for the real back end, and that decides below whether time is advanced or
            // waited for.
            std::shared_ptr<SimulatedAudio> simulated;
            if (GetParam().realBackEnd) {
                writeText(
                    folder / "tone.raw", std::string(reinterpret_cast<const char*>(tone.data()), tone.size() * 2));
                // ALSA's file plugin takes the captured sound from the raw file, which makes every
                // recorded sample of the tone predictable, while the null device stands behind it.
                useAlsaConfiguration(folder / "asound.conf",
                    "pcm.default { type asym capture.pcm \"tone\" playback.pcm \"silent\" }\n"
                    "pcm.tone { type file slave.pcm \"silent\" file \"/dev/null\" infile \""
                        + (folder / "tone.raw").string() + "\" format \"raw\" }\n" + "pcm.silent { type null }\n");
                useRealAudio();
            } else {
                simulated = useSimulatedAudio();
            }
            if (run("open new type waveaudio alias capture") != 0 || run("record capture") != 0)
                ::_exit(1);
            if (simulated)
                simulated->advance(2s);
            else if (!eventually([] { return lengthMs("capture") >= 2000; }))
                ::_exit(2);
            // From here the child just sleeps with the recording open. It is not stopped or
            // closed, so what the parent finds is what was on disk at the kill.
            recording.raise();
            while (true)
                ::pause();
        }
        const bool reached = recording.await();
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // The status is printed raw: an exit code of 1, for a failed open or record, shows as 256,
        // and 2, for too little recorded, as 512.
        ASSERT_TRUE(reached) << "the child stopped before recording 2 s, status " << status;

        const std::vector<fs::path> left = filesIn(cache / "tonvale");
        ASSERT_EQ(left.size(), 1u);
        WavContents wav = readWav(left.front());
        EXPECT_EQ(wav.rate, rate);
        EXPECT_EQ(wav.channels, 2);
        // An assertion, because the comparison below reads as many samples as the tone has,
        // 176400, and would run past the end of a shorter recording.
        ASSERT_GE(wav.frames(), 2 * rate);
        // Whatever the header claims is really in the file.
        EXPECT_LE(wav.frames() * 4, static_cast<sf_count_t>(fs::file_size(left.front())));
        // The tone comes through ALSA unchanged, so each sample must match. Frames beyond the two
        // seconds are not compared.
        if (GetParam().realBackEnd)
            EXPECT_TRUE(std::equal(tone.begin(), tone.end(), wav.samples.begin()));
        else
            EXPECT_GT(toneShare(wav, SimulatedAudio::toneHz), 0.9);
    }

    INSTANTIATE_TEST_SUITE_P(BackEnds, KilledRecorderTest,
        testing::Values(KillCase { "simulated", false }, KillCase { "alsa_file_pcm", true }),
        [](const auto& info) { return std::string(info.param.name); });

    TEST(TwoRecorders, ShareTheCacheFolderWithoutTouchingEachOthersFiles)
    {
        TempFolder folder;
        // Different lengths make a mix-up visible: the files must have 132300 and 220500 frames.
        // Each second is made of 20 steps of 50 ms.
        constexpr std::array<int, 2> seconds { 3, 5 };
        std::array<pid_t, 2> children {};
        for (std::size_t i = 0; i < children.size(); ++i) {
            // The parent moves on to the next child, while a child runs the rest of the body and
            // leaves through _exit, so it does not fork in turn.
            children[i] = ::fork();
            ASSERT_GE(children[i], 0);
            if (children[i] != 0)
                continue;
            ::setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
            auto simulated = useSimulatedAudio();
            if (run("open new type waveaudio alias capture") != 0 || run("record capture") != 0)
                ::_exit(1);
            // Small steps, so both write into the shared folder at the same time.
            for (int step = 0; step < seconds[i] * 20; ++step)
                simulated->advance(50ms);
            const fs::path target = folder / ("take" + std::to_string(i) + ".wav");
            // Saved without a stop before it. No time is advanced in between, so the length is
            // still exact.
            int saved = static_cast<int>(run("save capture " + quotePath(target.string())));
            // _exit runs no destructors, so the recording is closed by hand; the check for an
            // empty cache folder depends on it.
            run("close all");
            ::_exit(saved == 0 ? 0 : 3);
        }
        // Both children are waited for before the files are read, so the takes are complete and
        // the cache folder is no longer in use.
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        }
        for (std::size_t i = 0; i < children.size(); ++i)
            expectTone(readWav(folder / ("take" + std::to_string(i) + ".wav")), seconds[i] * rate);
        EXPECT_TRUE(filesIn(folder / "cache" / "tonvale").empty()) << "a closed recording left its cache file";
    }

} // namespace
} // namespace tv::mci::test
