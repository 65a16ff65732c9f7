// Recordings through real sound servers that die mid-recording: a PipeWire server killed (its
// ALSA plug-in then reports overruns whose recovery always succeeds), its session manager killed
// (reads then wait for ever) and a PulseAudio daemon killed (its plug-in reports an I/O error).
// Each must end in a device failure with a reason, without the capture thread spinning, and keep
// what was recorded before for saving.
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

    class ServerLossTest : public testing::TestWithParam<LossCase> { };

    TEST_P(ServerLossTest, RecordingEndsAsAFailureAndWhatCameBeforeCanBeSaved)
    {
        const LossCase& loss = GetParam();
        TempFolder folder;
        std::unique_ptr<SoundServer> server;
        if (loss.server == Server::PipeWire)
            server = std::make_unique<PipeWireServer>();
        else
            server = std::make_unique<PulseAudioServer>();
        if (std::string why = server->start(folder.path()); !why.empty())
            GTEST_SKIP() << why;
        ::setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
        server->useAsAlsaDefault(folder.path());
        useRealAudio();

        ASSERT_EQ(run("open new type waveaudio alias capture"), 0u);
        ASSERT_EQ(run("record capture"), 0u);
        ASSERT_TRUE(eventually([] { return std::stoul("0" + send("status capture length").reply) >= 500; }));

        const pid_t victim = loss.victim == Victim::Server ? server->serverPid() : server->sessionManagerPid();
        ASSERT_GT(victim, 0);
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
        const std::uint64_t kept = std::stoull("0" + send("status capture length").reply);
        EXPECT_GE(kept, 500u);
        EXPECT_EQ(run("stop capture"), MCIERR_HARDWARE);
        const fs::path target = folder / "rescued.wav";
        ASSERT_EQ(run("save capture " + quotePath(target.string())), 0u);
        EXPECT_EQ(run("close capture"), 0u);
        const WavContents wav = readWav(target);
        EXPECT_EQ(wav.rate, 44100);
        EXPECT_EQ(wav.channels, 2);
        EXPECT_GE(wav.frames(), static_cast<sf_count_t>(kept * 44100 / 1000));
    }

    INSTANTIATE_TEST_SUITE_P(Servers, ServerLossTest,
        testing::Values(LossCase { "PipeWireServerKilled", Server::PipeWire, Victim::Server, "overran" },
            LossCase { "PipeWireSessionManagerKilled", Server::PipeWire, Victim::SessionManager,
                "no sound arrived from the input for 2 seconds" },
            LossCase { "PulseAudioDaemonKilled", Server::PulseAudio, Victim::Server, "Input/output error" }),
        [](const testing::TestParamInfo<LossCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace tv::mci::test
