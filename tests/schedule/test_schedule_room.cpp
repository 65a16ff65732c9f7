// Whether an armed recording fits the cache's and the target's free space, reckoned from a table of
// places, and the words and figures of the question asked when it does not.
#include "schedule/ScheduleRoom.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using tonvale::DiskRoom;
using tonvale::RoomShortage;
using tonvale::SchedulePlaces;
using tonvale::ScheduleRoom;
using tonvale::ScheduleTake;
using Place = RoomShortage::Place;

namespace {

// Bytes per second: 44 100 frames of 2 samples, 2 bytes each.
constexpr std::int64_t rate = 176400; // 44.1 kHz, 2 channels, 16-bit
constexpr std::int64_t header = 112;
constexpr std::int32_t hour = 3600;
// The product is worked out in 64 bits because rate is 64-bit. The header is counted once, however
// long the take is.
constexpr std::int64_t hourBytes = header + hour * rate; // 635 040 112
// Identities of two file systems. Only whether they are equal matters: the same number for cache
// and target means both places draw on one pool of free bytes.
constexpr std::uint64_t home = 1, usb = 2;

// One row of the table. Rows are filled by position, so a new or moved field means changing every
// row below.
struct RoomCase {
    // Becomes the test's name suffix, so it must be unique in the table and hold only letters,
    // digits or underscores, as GoogleTest requires.
    const char* name;
    bool encoded;
    // Free bytes and file system identity; nullopt stands for a place whose room is unknown, which
    // is different from 0 bytes free.
    std::optional<DiskRoom> cache;
    std::optional<DiskRoom> target;
    // Bytes added to the target's free room before comparing. They help the cache only when both
    // places share a file system.
    std::int64_t freedAtTarget;
    // Compared as a whole vector, so order counts: the cache's shortage comes before the target's.
    // Empty means the take fits, or nothing is known to be short.
    std::vector<RoomShortage> expected;
};

class RoomTest : public ::testing::TestWithParam<RoomCase> { };

TEST_P(RoomTest, ShortagesOfAnHourLongTake)
{
    const RoomCase& c = GetParam();
    const ScheduleTake take { hour, rate, header, c.encoded };
    // Checks the size by itself first, so that a wrong byte count shows up apart from a wrong
    // choice of places.
    EXPECT_EQ(ScheduleRoom::takeBytes(take), hourBytes);
    EXPECT_EQ(ScheduleRoom::shortages(take, SchedulePlaces { c.cache, c.target, c.freedAtTarget }), c.expected);
}

const std::int64_t plenty = 10 * hourBytes;
// One byte too few, the closest miss; together with FitsExactly it pins the limit: free equal to
// needed is enough.
const std::int64_t short_ = hourBytes - 1;

// Where encoding doubles the need on a shared file system, the rate doubles too, so that the time
// that fits is reckoned from both files growing. In the freed rows, 1000 free plus hourBytes -
// 1000 freed comes to exactly hourBytes, which just fits.
INSTANTIATE_TEST_SUITE_P(Places, RoomTest,
    ::testing::Values(RoomCase { "FitsBoth", false, DiskRoom { plenty, home }, DiskRoom { plenty, usb }, 0, {} },
        RoomCase { "FitsExactly", false, DiskRoom { hourBytes, home }, DiskRoom { hourBytes, usb }, 0, {} },
        RoomCase { "NotTheCache", false, DiskRoom { short_, home }, DiskRoom { plenty, usb }, 0,
            { { Place::Cache, hourBytes, short_, rate } } },
        RoomCase { "NotTheTarget", false, DiskRoom { plenty, home }, DiskRoom { 1000, usb }, 0,
            { { Place::Target, hourBytes, 1000, rate } } },
        RoomCase { "NeitherOnTwoFileSystems", false, DiskRoom { 5, home }, DiskRoom { 7, usb }, 0,
            { { Place::Cache, hourBytes, 5, rate }, { Place::Target, hourBytes, 7, rate } } },
        // A WAV save links the take into place: one file system holds it once.
        RoomCase { "SameFileSystemCountsTheTakeOnce", false, DiskRoom { hourBytes, home }, DiskRoom { hourBytes, home },
            0, {} },
        RoomCase { "SameFileSystemTooSmall", false, DiskRoom { short_, home }, DiskRoom { short_, home }, 0,
            { { Place::CacheAndTarget, hourBytes, short_, rate } } },
        // An encoding is written beside the take before the take goes.
        RoomCase { "SameFileSystemEncodedNeedsTwice", true, DiskRoom { hourBytes, home }, DiskRoom { hourBytes, home },
            0, { { Place::CacheAndTarget, 2 * hourBytes, hourBytes, 2 * rate } } },
        RoomCase {
            "EncodedOnAnotherFileSystem", true, DiskRoom { hourBytes, home }, DiskRoom { hourBytes, usb }, 0, {} },
        // The old target file that arming deletes gives its room back.
        RoomCase { "FreedByTheOldTargetOnTheTarget", false, DiskRoom { plenty, home }, DiskRoom { 1000, usb },
            hourBytes - 1000, {} },
        RoomCase { "FreedByTheOldTargetOnTheSameFileSystem", false, DiskRoom { 1000, home }, DiskRoom { 1000, home },
            hourBytes - 1000, {} },
        RoomCase { "FreedOnTheTargetIsNoRoomInTheCache", false, DiskRoom { 1000, home }, DiskRoom { plenty, usb },
            hourBytes, { { Place::Cache, hourBytes, 1000, rate } } },
        // What cannot be looked at is not guessed about: only known places are counted.
        RoomCase { "UnknownCache", false, std::nullopt, DiskRoom { 1000, usb }, 0,
            { { Place::Target, hourBytes, 1000, rate } } },
        RoomCase { "UnknownTarget", false, DiskRoom { 1000, home }, std::nullopt, 0,
            { { Place::Cache, hourBytes, 1000, rate } } },
        RoomCase { "UnknownTargetWithRoomInTheCache", false, DiskRoom { plenty, home }, std::nullopt, 0, {} },
        RoomCase { "NothingKnown", true, std::nullopt, std::nullopt, 0, {} }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScheduleRoomQuestion, SaysWhatIsNeededWhatIsFreeAndHowLongFits)
{
    // 9000 seconds, so the duration has hours and minutes but no seconds to name.
    const ScheduleTake take { 2 * hour + 30 * 60, rate, header, false };
    const std::int64_t needed = ScheduleRoom::takeBytes(take); // 1 587 600 112
    const QString cache = QStringLiteral("/home/ann/.cache/tonvale");
    const QString target = QStringLiteral("/media/usb/night take.wav");

    // The shortages are written by hand, so the wording is tested apart from how they are found.
    // Needed rounds up, 1.5876 to 1.6 GB, and minutes round down: 1 100 000 000 / 176 400 is about
    // 6235 seconds, or 103 whole minutes.
    EXPECT_EQ(ScheduleRoom::question(take, { { Place::Cache, needed, 1'100'000'000, rate } }, cache, target),
        QStringLiteral("The scheduled recording of 2 hours 30 minutes will not fit.\n"
                       "The cache's disk (/home/ann/.cache/tonvale) has 1.1 GB free of the 1.6 GB needed: room for "
                       "103 minutes of recording.\n"
                       "\n"
                       "Activate it anyway?"));
    // Each shortage gets its own line, in the order given, with its own figures: 850 400 000 / 176
    // 400 is about 4820 seconds, hence 80 minutes.
    EXPECT_EQ(ScheduleRoom::question(take,
                  { { Place::Cache, needed, 1'100'000'000, rate }, { Place::Target, needed, 850'400'000, rate } },
                  cache, target),
        QStringLiteral("The scheduled recording of 2 hours 30 minutes will not fit.\n"
                       "The cache's disk (/home/ann/.cache/tonvale) has 1.1 GB free of the 1.6 GB needed: room for "
                       "103 minutes of recording.\n"
                       "The disk of /media/usb/night take.wav has 850 MB free of the 1.6 GB needed: room for 80 "
                       "minutes of recording.\n"
                       "\n"
                       "Activate it anyway?"));
    // 9 000 000 bytes last about 51 seconds, which would come out as 0 minutes, so words take the
    // figure's place. One shortage for both places gives one sentence naming both paths.
    EXPECT_EQ(ScheduleRoom::question(take, { { Place::CacheAndTarget, needed, 9'000'000, rate } }, cache, target),
        QStringLiteral("The scheduled recording of 2 hours 30 minutes will not fit.\n"
                       "The disk of the cache (/home/ann/.cache/tonvale) and of /media/usb/night take.wav has 9.0 MB "
                       "free of the 1.6 GB needed: room for less than a minute of recording.\n"
                       "\n"
                       "Activate it anyway?"));
}

TEST(ScheduleRoomQuestion, FiguresInUnitsPeopleRead)
{
    using Rounding = ScheduleRoom::Rounding;
    // Units are decimal, and one decimal is kept below ten. Rounding up can carry across a limit:
    // 9.96 MB becomes 10.0 MB, and 999.6 MB becomes 1.0 GB rather than 1000 MB. A single byte over
    // 250 GB already gives 251 GB.
    const struct {
        std::int64_t bytes;
        Rounding rounding;
        const char* text;
    } cases[] = {
        { 0, Rounding::Down, "0.0 MB" },
        { 450'000, Rounding::Up, "0.5 MB" },
        { 9'960'000, Rounding::Down, "9.9 MB" },
        { 9'960'000, Rounding::Up, "10.0 MB" },
        { 850'400'000, Rounding::Down, "850 MB" },
        { 850'400'000, Rounding::Up, "851 MB" },
        { 999'600'000, Rounding::Down, "999 MB" },
        { 999'600'000, Rounding::Up, "1.0 GB" },
        { 1'587'600'112, Rounding::Down, "1.5 GB" },
        { 1'587'600'112, Rounding::Up, "1.6 GB" },
        { 6'350'223'704, Rounding::Up, "6.4 GB" },
        { 250'000'000'001, Rounding::Up, "251 GB" },
    };
    // EXPECT lets the remaining rows run after a failure, and the streamed byte count tells which
    // row failed.
    for (const auto& c : cases)
        EXPECT_EQ(ScheduleRoom::bytesText(c.bytes, c.rounding), QString::fromLatin1(c.text)) << c.bytes;

    // Parts that are zero are left out, even in the middle: 3605 gives hours and seconds without
    // minutes. One of a unit takes the singular.
    const std::pair<std::int32_t, const char*> durations[] = { { 1, "1 second" }, { 45, "45 seconds" },
        { 60, "1 minute" }, { 65, "1 minute 5 seconds" }, { 3600, "1 hour" }, { 3605, "1 hour 5 seconds" },
        { 9000, "2 hours 30 minutes" }, { 35999, "9 hours 59 minutes 59 seconds" } };
    for (const auto& [seconds, text] : durations)
        EXPECT_EQ(ScheduleRoom::durationText(seconds), QString::fromLatin1(text)) << seconds;
}

} // namespace
