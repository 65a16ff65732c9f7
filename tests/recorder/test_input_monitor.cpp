// When the input monitor looks and redraws: on the capture's blocks while the level is seen (while
// the meter is dark, only on a block loud enough to light it), a timer only while the meter falls
// or its clipping mark runs out, and the stall's note and warning from the time the input last
// delivered, with no block coming.
#include "RecorderFixture.h"

#include "recorder/InputMonitor.h"

#include <QCoreApplication>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <poll.h>

using tonvale::InputMonitor;
using tv::mci::SimulatedAudio;
using namespace std::chrono_literals;

namespace {

struct Shown {
    double dbfs;
    bool clipping;
};

class InputMonitorTest : public RecorderFixture {
protected:
    InputMonitorTest()
    {
        module.recordingStarted = [this] { monitor.recordingStarted(); };
        monitor.setNotify([this](const QString&, const QString& body) { notices << body; });
        monitor.setLevelView({ [this] { return seen; },
            [this](double dbfs, bool clipping) {
                shown.push_back({ dbfs, clipping });
            },
            darkBelow });
    }

    // Sends one block of `signal` and waits until the monitor has looked at it.
    [[nodiscard]] bool block(SimulatedAudio::Signal signal)
    {
        audio->setCaptureSignal(signal);
        const int before = monitor.looks();
        audio->advance(250ms);
        return QTest::qWaitFor([&] { return monitor.looks() > before; }, 5000);
    }

    // Sends one block of `signal`; true when the capture told the monitor of it.
    [[nodiscard]] bool toldOf(SimulatedAudio::Signal signal)
    {
        audio->setCaptureSignal(signal);
        audio->advance(250ms);
        pollfd blocks { tv::mci::captureBlockDescriptor(), POLLIN, 0 };
        const bool told = ::poll(&blocks, 1, 0) == 1;
        QCoreApplication::processEvents();
        return told;
    }

    static constexpr double darkBelow = -20;
    bool seen = true;
    std::vector<Shown> shown;
    QStringList notices;
    InputMonitor monitor { state, Label2 };
};

// A dark meter sleeps through blocks too quiet to light it, which wait for the next look, and
// wakes for the first that does; once lit, every block is told, as each brings the fall further.
TEST_F(InputMonitorTest, ADarkMeterIsToldOnlyOfABlockThatLightsIt)
{
    startRecording();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(toldOf(SimulatedAudio::Signal::Silence)) << "block " << i;
        EXPECT_FALSE(monitor.animating());
        EXPECT_TRUE(std::isinf(state.dInputPeakDbfs));
    }
    const struct {
        const char* name;
        SimulatedAudio::Signal signal;
    } loud[] { { "tone", SimulatedAudio::Signal::Sine }, { "full-scale square", SimulatedAudio::Signal::FullScaleSquare } };
    for (const auto& c : loud) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !toldOf(SimulatedAudio::Signal::Silence); }, 20000));
        EXPECT_LT(state.dInputPeakDbfs, darkBelow);
        ASSERT_TRUE(toldOf(c.signal));
        EXPECT_GE(state.dInputPeakDbfs, darkBelow);
        EXPECT_TRUE(toldOf(SimulatedAudio::Signal::Silence)) << "a lit meter hears of the block that makes it fall";
    }
}

struct FallCase {
    const char* name;
    SimulatedAudio::Signal signal;
    double peakDbfs;
    bool clipping;
};

class MeterFall : public InputMonitorTest, public ::testing::WithParamInterface<FallCase> { };

// A loud block lights the meter at once. Without frames after it the level holds and only the
// clipping mark's end is waited for; with silent blocks coming it falls back step by step, the
// clipping mark goes out after its hold, and once the meter is dark no timer runs.
TEST_P(MeterFall, ABlockLightsTheMeterWhichHoldsOrFallsBackAndThenStops)
{
    const FallCase& c = GetParam();
    startRecording();
    ASSERT_TRUE(block(c.signal));
    ASSERT_FALSE(shown.empty());
    EXPECT_NEAR(shown.back().dbfs, c.peakDbfs, 0.1);
    EXPECT_EQ(shown.back().clipping, c.clipping);
    EXPECT_TRUE(monitor.animating()) << "the hold's end, or the clipping mark's";
    audio->setCaptureSignal(SimulatedAudio::Signal::NoFrames);
    audio->advance(1500ms);
    if (c.clipping) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !state.bInputClipping; }, 10000));
        EXPECT_FALSE(shown.back().clipping);
    } else {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !monitor.animating(); }, 10000));
    }
    EXPECT_NEAR(shown.back().dbfs, c.peakDbfs, 0.1) << "no frames came, so the level holds";
    EXPECT_FALSE(monitor.animating());

    ASSERT_TRUE(block(c.signal));
    const std::size_t lit = shown.size();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            audio->setCaptureSignal(SimulatedAudio::Signal::Silence);
            audio->advance(50ms);
            return state.dInputPeakDbfs < darkBelow && !monitor.animating();
        },
        20000));
    ASSERT_GT(shown.size(), lit + 3) << "the fall is drawn in steps";
    for (std::size_t i = lit; i < shown.size(); ++i)
        EXPECT_LE(shown[i].dbfs, shown[i - 1].dbfs) << "at " << i;
    EXPECT_FALSE(shown.back().clipping);
    EXPECT_FALSE(toldOf(SimulatedAudio::Signal::Silence)) << "a dark meter sleeps through a silent block";
    EXPECT_FALSE(monitor.animating()) << "a dark meter runs no timer";
}

INSTANTIATE_TEST_SUITE_P(Signals, MeterFall,
    ::testing::Values(FallCase { "tone", SimulatedAudio::Signal::Sine, -6.0, false },
        FallCase { "fullScaleSquare", SimulatedAudio::Signal::FullScaleSquare, 0.0, true }),
    [](const auto& info) { return std::string(info.param.name); });

class StallTimes : public InputMonitorTest, public ::testing::WithParamInterface<bool> { };

// With no block arriving the note comes once the input has delivered nothing for 2.5 s and the
// warning is told at 5 s, whether the level is seen or not; the next block clears both.
TEST_P(StallTimes, TheNoteAndTheWarningComeFromTheIdleTimeWithoutBlocks)
{
    seen = GetParam();
    startRecording();
    ASSERT_TRUE(block(SimulatedAudio::Signal::Sine));
    const QString stall = QString::fromLatin1(InputMonitor::stallText);
    audio->setCaptureSignal(SimulatedAudio::Signal::NoFrames);
    audio->advance(2400ms);
    audio->advance(200ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.bInputStalled; }, 5000));
    EXPECT_EQ(Label2.Caption(), stall);
    EXPECT_TRUE(notices.isEmpty()) << notices.join(u'|').toStdString();

    audio->advance(2500ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notices.isEmpty(); }, 5000));
    EXPECT_EQ(notices, QStringList { QString::fromStdString(monitor.warnings().text(tonvale::InputWarning::Stall)) });

    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            audio->setCaptureSignal(SimulatedAudio::Signal::Sine);
            audio->advance(250ms);
            return !state.bInputStalled;
        },
        5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Label2.Caption().isEmpty(); }, 5000));
    EXPECT_EQ(notices.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Views, StallTimes, ::testing::Values(true, false),
    [](const auto& info) { return info.param ? std::string("seen") : std::string("unseen"); });

} // namespace
