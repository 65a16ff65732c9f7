// Recordings through real sound servers that die mid-recording: a PipeWire server killed (its
// ALSA plug-in then reports overruns whose recovery always succeeds) and a PulseAudio daemon
// killed (its plug-in reports an I/O error). Each must end in a device failure with a reason,
// without the capture thread spinning, and keep what was recorded before for saving. A server
// that only stalls (stopped for 4 s, then continued) ends nothing, and neither does a PipeWire
// session manager killed, which leaves reads waiting just as a stall does: the recording shows
// the stall while it lasts and keeps every frame that arrives.
#include "support/SoundServers.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

namespace tv::mci::test {
namespace {

    // CPU seconds of every thread of this process so far.
    double processCpuSeconds()
    {
        double ticks = 0;
        DIR* tasks = ::opendir("/proc/self/task");
        if (!tasks)
            return 0;
        while (dirent* entry = ::readdir(tasks)) {
            if (entry->d_name[0] == '.')
                continue;
            const std::string stat = readText(fs::path("/proc/self/task") / entry->d_name / "stat");
            const auto close = stat.rfind(')');
            if (close == std::string::npos)
                continue;
            std::istringstream fields(stat.substr(close + 2));
            std::string field;
            // utime and stime are the 14th and 15th fields; the 3rd is the first after the name.
            for (int i = 3; i <= 13 && fields >> field; ++i) { }
            unsigned long long user = 0, system = 0;
            fields >> user >> system;
            ticks += double(user + system);
        }
        ::closedir(tasks);
        return ticks / double(::sysconf(_SC_CLK_TCK));
    }

    enum class Server { PipeWire, PulseAudio };
    enum class Victim { Server, SessionManager };

    struct LossCase {
        const char* name;
        Server server;
        Victim victim;
        // A word the failure's reason holds.
        const char* reason;
    };

    void PrintTo(const LossCase& loss, std::ostream* out)
    {
        *out << loss.name;
    }

    std::unique_ptr<SoundServer> makeServer(Server kind)
    {
        if (kind == Server::PipeWire)
            return std::make_unique<PipeWireServer>();
        return std::make_unique<PulseAudioServer>();
    }

    std::uint64_t statusNumber(const std::string& item)
    {
        return std::stoull("0" + send("status capture " + item).reply);
    }

    // A recording through a private server of the case's own, half a second in with frames
    // flowing, and the process of the server's that the case stops or kills.
    template<class Case> class RecordingThroughAServer : public testing::TestWithParam<Case> {
    protected:
        void SetUp() override
        {
            const Case& c = this->GetParam();
            server = makeServer(c.server);
            if (std::string why = server->start(folder.path()); !why.empty())
                GTEST_SKIP() << why;
            ::setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
            server->useAsAlsaDefault(folder.path());
            useRealAudio();

            ASSERT_EQ(run("open new type waveaudio alias capture"), 0u);
            ASSERT_EQ(run("record capture"), 0u);
            ASSERT_TRUE(eventually([] { return statusNumber("length") >= 500; }));
            EXPECT_LT(statusNumber("idle"), 1000u) << "frames flow";
            victim = c.victim == Victim::Server ? server->serverPid() : server->sessionManagerPid();
            ASSERT_GT(victim, 0);
        }
        // A case that failed midway leaves no device open on the server ended after it.
        void TearDown() override { run("close all"); }

        struct Kept {
            std::uint64_t length = 0;
            WavContents wav;
        };

        // Stops the recording, which answers `stopped`, saves what it kept and reads that back.
        void stopAndSave(std::uint32_t stopped, Kept& kept)
        {
            EXPECT_EQ(run("stop capture"), stopped);
            kept.length = statusNumber("length");
            const fs::path target = folder / "kept.wav";
            ASSERT_EQ(run("save capture " + quotePath(target.string())), 0u);
            EXPECT_EQ(run("close capture"), 0u);
            kept.wav = readWav(target);
            EXPECT_EQ(kept.wav.rate, 44100);
            EXPECT_EQ(kept.wav.channels, 2);
        }

        TempFolder folder;
        std::unique_ptr<SoundServer> server;
        pid_t victim = 0;
    };

    using ServerLossTest = RecordingThroughAServer<LossCase>;

    TEST_P(ServerLossTest, RecordingEndsAsAFailureAndWhatCameBeforeCanBeSaved)
    {
        const LossCase& loss = GetParam();
        const double cpuBefore = processCpuSeconds();
        const auto killed = std::chrono::steady_clock::now();
        ASSERT_EQ(::kill(victim, SIGKILL), 0);
        EXPECT_TRUE(
            eventually([] { return send("status capture mode").reply == "not ready"; }, std::chrono::seconds(3)))
            << "the capture did not fail within 3 s";
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - killed).count();
        const double cpu = processCpuSeconds() - cpuBefore;
        // A capture thread spinning on its device would take a whole core.
        EXPECT_LT(cpu, 0.25 * seconds + 0.05) << cpu << " s of CPU in " << seconds << " s";

        EXPECT_NE(send("status capture error").reply.find(loss.reason), std::string::npos)
            << "reason: \"" << send("status capture error").reply << "\"";
        const std::uint64_t before = statusNumber("length");
        EXPECT_GE(before, 500u);
        Kept kept;
        ASSERT_NO_FATAL_FAILURE(stopAndSave(MCIERR_HARDWARE, kept));
        EXPECT_GE(kept.wav.frames(), static_cast<sf_count_t>(before * 44100 / 1000));
    }

    struct StallCase {
        const char* name;
        Server server;
        Victim victim;
        // SIGSTOP, continued after the stall; or SIGKILL of the session manager, after which the
        // server lives on and its ALSA plug-in reports nothing, exactly as in a stall.
        int signal;
        // Whether the server delivers sound again afterwards. A headless PipeWire 0.3 stopped for
        // seconds does not, for arecord either.
        bool resumes;
    };

    void PrintTo(const StallCase& stall, std::ostream* out)
    {
        *out << stall.name;
    }

    using ServerStallTest = RecordingThroughAServer<StallCase>;

    TEST_P(ServerStallTest, RecordingGoesOnThroughAStallAndKeepsWhatArrives)
    {
        const StallCase& stall = GetParam();
        ASSERT_EQ(::kill(victim, stall.signal), 0);
        const bool stalledFourSeconds
            = eventually([] { return statusNumber("idle") >= 4000; }, std::chrono::seconds(8));
        const std::string modeInStall = send("status capture mode").reply;
        const std::uint64_t beforeResume = statusNumber("length");
        if (stall.signal == SIGSTOP) {
            ASSERT_EQ(::kill(victim, SIGCONT), 0);
        }
        ASSERT_TRUE(stalledFourSeconds) << "idle " << statusNumber("idle") << " ms, "
                                        << send("status capture error").reply;
        EXPECT_EQ(modeInStall, "recording");

        if (stall.resumes) {
            EXPECT_TRUE(
                eventually([&] { return statusNumber("length") >= beforeResume + 1000; }, std::chrono::seconds(10)))
                << "no frames after the stall: " << statusNumber("length") << " ms";
            EXPECT_LT(statusNumber("idle"), 2500u);
        }
        EXPECT_EQ(send("status capture mode").reply, "recording");
        EXPECT_EQ(send("status capture error").reply, "");
        Kept kept;
        ASSERT_NO_FATAL_FAILURE(stopAndSave(0u, kept));
        EXPECT_GE(kept.length, beforeResume);
        // The length is in whole milliseconds, a little less than 45 frames each.
        EXPECT_NEAR(double(kept.wav.frames()), double(kept.length) * 44.1, 45.0)
            << "the file holds every frame before and after the stall";
    }

    INSTANTIATE_TEST_SUITE_P(Servers, ServerStallTest,
        testing::Values(StallCase { "PulseAudioDaemonStopped", Server::PulseAudio, Victim::Server, SIGSTOP, true },
            StallCase { "PipeWireServerStopped", Server::PipeWire, Victim::Server, SIGSTOP, false },
            StallCase { "PipeWireSessionManagerKilled", Server::PipeWire, Victim::SessionManager, SIGKILL, false }),
        [](const testing::TestParamInfo<StallCase>& info) { return std::string(info.param.name); });

    INSTANTIATE_TEST_SUITE_P(Servers, ServerLossTest,
        testing::Values(LossCase { "PipeWireServerKilled", Server::PipeWire, Victim::Server, "overran" },
            LossCase { "PulseAudioDaemonKilled", Server::PulseAudio, Victim::Server, "Input/output error" }),
        [](const testing::TestParamInfo<LossCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace tv::mci::test
