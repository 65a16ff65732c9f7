// The input's warnings reckoned from sequences of looks: each starts once when its condition has
// held long enough and clears when it stops holding; thresholds other than the defaults are used.
#include "recorder/InputWarnings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using tonvale::InputSample;
using tonvale::InputWarning;
using tonvale::InputWarnings;
using tonvale::InputWarningThresholds;

namespace {

constexpr double loud = -12;
constexpr double quiet = -70;
constexpr std::int64_t rate = 176400; // 44.1 kHz, stereo, 32-bit
// This is an hour of recording, 176400 * 3600 = 635040000 bytes, and so above the low-room limit
// of each case that uses it.
constexpr std::int64_t plenty = rate * 3600;

// One look and the changes it must bring: "+S" starts silence, "-C" clears clipping, and so on
// (S silence, C clipping, T stall, R low room).
struct Step {
    std::int64_t nowMs;
    double peakDbfs;
    // This is the clipped count of one look, not a running total: 2 at 1000 ms and 2 at 1500 ms
    // make 4, over the default limit of 3, while the 3 from 0 ms no longer count at 1000 ms.
    std::uint64_t clipped;
    // A stall starts at the limit itself: with the defaults 5000 is one and 4999 is not.
    std::uint64_t idleMs;
    // Low room needs strictly less than the limit, so exactly rate * 600 is still enough and one
    // byte less starts the warning. A value of -1 clears it instead of counting as a full disk.
    std::int64_t freeBytes;
    std::string changes;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
    InputWarningThresholds thresholds {};
};

char letter(InputWarning warning)
{
    switch (warning) {
    case InputWarning::Silence:
        return 'S';
    case InputWarning::Clipping:
        return 'C';
    case InputWarning::Stall:
        return 'T';
    case InputWarning::LowRoom:
        return 'R';
    }
    // No expected string holds '?', so a warning without a letter of its own makes the comparison
    // fail.
    return '?';
}

const std::vector<Case>& cases()
{
    // Silence counts from the first quiet look: with 1000 ms as its start it is not yet due at
    // 30999 ms, but is at 31000 ms. A stall keeps it back, so 30 quiet seconds with 5000 ms idle
    // bring +T and no +S. The last case lifts the silence level to -40, so -50 is silent there and
    // -30 is not.
    static const std::vector<Case> all {
        { "LoudAndRoomyNeverWarns",
            { { 0, loud, 0, 0, plenty, "" }, { 40000, loud, 3, 20, plenty, "" },
                { 80000, loud, 0, 4900, plenty, "" } } },
        { "SilenceAfterThirtySecondsUntilSoundReturns",
            { { 0, loud, 0, 0, plenty, "" }, { 1000, quiet, 0, 0, plenty, "" }, { 30999, quiet, 0, 0, plenty, "" },
                { 31000, quiet, 0, 0, plenty, "+S" }, { 45000, quiet, 0, 0, plenty, "" },
                { 45050, loud, 0, 0, plenty, "-S" }, { 46000, quiet, 0, 0, plenty, "" } } },
        { "ClippingOnceASecondHoldsMoreThanAFewUntilASecondDoesNot",
            { { 0, 0, 3, 0, plenty, "" }, { 1000, 0, 2, 0, plenty, "" }, { 1500, 0, 2, 0, plenty, "+C" },
                { 1900, 0, 0, 0, plenty, "" }, { 2000, 0, 0, 0, plenty, "" }, { 2900, 0, 1, 0, plenty, "" },
                { 3000, loud, 0, 0, plenty, "-C" }, { 4000, 0, 9, 0, plenty, "+C" } } },
        { "StallFromFiveSecondsWithoutFrames",
            { { 0, loud, 0, 4999, plenty, "" }, { 50, quiet, 0, 5000, plenty, "+T" },
                { 9000, quiet, 0, 14000, plenty, "" }, { 9050, loud, 0, 10, plenty, "-T" } } },
        { "AStalledInputIsNotCalledSilent",
            { { 0, quiet, 0, 6000, plenty, "+T" }, { 40000, quiet, 0, 46000, plenty, "" } } },
        { "LowRoomBelowTenMinutesOfRecording",
            { { 0, loud, 0, 0, rate * 600, "" }, { 5000, loud, 0, 0, rate * 600 - 1, "+R" },
                { 10000, loud, 0, 0, rate * 500, "" }, { 15000, loud, 0, 0, -1, "-R" },
                { 20000, loud, 0, 0, rate * 10, "+R" }, { 25000, loud, 0, 0, plenty, "-R" } } },
        { "SeveralAtOnce",
            { { 0, quiet, 0, 0, rate, "+R" }, { 30000, quiet, 0, 5000, rate, "+T" },
                { 30050, loud, 0, 0, plenty, "-T-R" } } },
        { "OtherThresholds",
            { { 0, -50, 0, 0, plenty, "" }, { 10000, -50, 0, 0, plenty, "+S" }, { 10050, 0, 1, 0, plenty, "-S+C" },
                { 11050, -30, 0, 1999, rate * 119, "+R" }, { 11100, -30, 0, 2000, rate * 121, "+T-R" },
                { 12050, -30, 0, 0, plenty, "-C-T" } },
            { -40, 10000, 0, 2000, 120 } },
    };
    return all;
}

class Warnings : public ::testing::TestWithParam<Case> { };

TEST_P(Warnings, StartAndClearOnceEach)
{
    InputWarnings warnings(GetParam().thresholds);
    for (const Step& step : GetParam().steps) {
        InputSample sample;
        sample.nowMs = step.nowMs;
        sample.peakDbfs = step.peakDbfs;
        sample.clipped = step.clipped;
        sample.idleMs = step.idleMs;
        sample.freeBytes = step.freeBytes;
        sample.bytesPerSecond = rate;
        // Only changes are returned, so a warning that still holds must not be reported again, as
        // at 45000 ms in the silence case.
        const auto changes = warnings.update(sample);
        std::string found;
        for (const InputWarning warning : changes.cleared)
            found += std::string("-") + letter(warning);
        for (const InputWarning warning : changes.started)
            found += std::string("+") + letter(warning);
        // The order within one look does not matter.
        auto pieces = [](const std::string& text) {
            std::vector<std::string> out;
            // Cuts the text into pieces of two characters, which are then sorted, so that "-R+T"
            // equals "+T-R". Comparing i + 1 keeps empty text out of the loop, where size() - 1
            // would wrap around.
            for (std::size_t i = 0; i + 1 < text.size(); i += 2)
                out.push_back(text.substr(i, 2));
            std::sort(out.begin(), out.end());
            return out;
        };
        EXPECT_EQ(pieces(found), pieces(step.changes)) << "at " << step.nowMs << " ms";
    }
}

INSTANTIATE_TEST_SUITE_P(Input, Warnings, ::testing::ValuesIn(cases()),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(WarningText, TheMostPressingIsShownWithTheThresholdsFigures)
{
    // The limits are, in order, the silence level, silence in ms, the clipped count, stall in ms
    // and room in seconds. The texts turn 20000 ms into 20 seconds and 300 seconds into 5 minutes.
    InputWarnings warnings({ -60, 20000, 3, 5000, 300 });
    EXPECT_EQ(warnings.text(), "");
    InputSample sample;
    sample.freeBytes = rate;
    sample.bytesPerSecond = rate;
    sample.nowMs = 20000;
    (void)warnings.update(sample);
    // Quiet since the look at 20000 ms, the input reaches its 20 seconds here. Low room holds as
    // well and comes first in the text.
    sample.nowMs = 40000;
    (void)warnings.update(sample);
    EXPECT_EQ(warnings.text(), "The cache's disk has room for less than 5 minutes of recording");
    EXPECT_EQ(warnings.text(InputWarning::Silence), "The input has been silent for 20 seconds");
    // Room is still short, so this shows that a stall is put before low room.
    sample.idleMs = 5000;
    (void)warnings.update(sample);
    EXPECT_EQ(warnings.text(), "No sound is arriving from the input");
}

} // namespace
