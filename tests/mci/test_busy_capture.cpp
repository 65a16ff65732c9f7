// A capture through a private PulseAudio daemon that dies while the capture's sink is still busy
// with the frames before (a slow disk, a loaded machine), while sound flows and with the burst a
// stopped daemon sends once continued. Once the sink is done the capture must end as a failure
// with the daemon's error and stop when asked, rather than hang inside the sound library for good.
#include "mci/AlsaBackend.h"
#include "support/SoundServers.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace tv::mci::test {
namespace {

    using namespace std::chrono_literals;

    struct BusyCase {
        const char* name;
        // The daemon is first stopped for 1.5 s, so that the busy block is the burst it sends
        // once continued, more than the PCM's buffer holds.
        bool afterStall;
    };

    void PrintTo(const BusyCase& busy, std::ostream* out)
    {
        *out << busy.name;
    }

    class BusyCaptureTest : public testing::TestWithParam<BusyCase> { };

    TEST_P(BusyCaptureTest, ServerDyingWhileTheSinkIsBusyEndsTheCapture)
    {
        TempFolder folder;
        PulseAudioServer server;
        if (std::string why = server.start(folder.path()); !why.empty())
            GTEST_SKIP() << why;
        server.useAsAlsaDefault(folder.path());

        std::mutex mutex;
        std::condition_variable changed;
        int blocks = 0;
        // The block that keeps the sink busy until the daemon is gone.
        int busyBlock = 0;
        bool serverGone = false;
        bool ended = false;
        AlsaBackend backend;
        auto stream = backend.startCapture(
            {},
            [&](const std::int16_t*, std::size_t) {
                std::unique_lock lock(mutex);
                ++blocks;
                changed.notify_all();
                if (blocks == busyBlock)
                    changed.wait_for(lock, 20s, [&] { return serverGone; });
                return true;
            },
            [&] {
                std::lock_guard lock(mutex);
                ended = true;
                changed.notify_all();
            });
        ASSERT_TRUE(stream) << backend.startFailureText();
        {
            std::unique_lock lock(mutex);
            ASSERT_TRUE(changed.wait_for(lock, 20s, [&] { return blocks >= 2; }));
        }
        if (GetParam().afterStall) {
            ASSERT_EQ(::kill(server.serverPid(), SIGSTOP), 0);
            const bool stalled = eventually([&] { return (*stream)->idleTime() >= 1500ms; }, 10s);
            {
                std::lock_guard lock(mutex);
                busyBlock = blocks + 1;
            }
            ASSERT_EQ(::kill(server.serverPid(), SIGCONT), 0);
            ASSERT_TRUE(stalled);
        } else {
            std::lock_guard lock(mutex);
            busyBlock = blocks + 1;
        }
        {
            std::unique_lock lock(mutex);
            ASSERT_TRUE(changed.wait_for(lock, 20s, [&] { return blocks >= busyBlock; }));
        }

        ASSERT_EQ(::kill(server.serverPid(), SIGKILL), 0);
        // Waitable only once the daemon's sockets are closed; the destructor reaps it.
        siginfo_t death {};
        ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(server.serverPid()), &death, WEXITED | WNOWAIT), 0);
        std::unique_lock lock(mutex);
        serverGone = true;
        changed.notify_all();
        const bool endedInTime = changed.wait_for(lock, 10s, [&] { return ended; });
        lock.unlock();
        if (!endedInTime) {
            // A capture thread caught inside the sound library could never be joined.
            (void)stream->release();
            FAIL() << "the capture neither failed nor moved frames after its server died";
        }
        EXPECT_EQ((*stream)->state(), StreamState::Failed);
        EXPECT_EQ((*stream)->failureText(), "Input/output error");
        (*stream)->stop();
    }

    INSTANTIATE_TEST_SUITE_P(Blocks, BusyCaptureTest,
        testing::Values(BusyCase { "WhileSoundFlows", false }, BusyCase { "WithTheBurstAfterAStall", true }),
        [](const testing::TestParamInfo<BusyCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace tv::mci::test
