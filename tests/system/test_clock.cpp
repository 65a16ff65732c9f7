// The clock's two kinds of difference and its truncation to whole seconds, on the nights the
// clocks go forward and back (run with TZ=Europe/Berlin) and on an ordinary night.
#include "system/Clock.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

using tv::sys::Clock;

QDateTime utc(int month, int day, int hour, int minute, int second, int msec = 0)
{
    return QDateTime(QDate(2027, month, day), QTime(hour, minute, second, msec), Qt::UTC).toLocalTime();
}

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QTimeZone::systemTimeZoneId() != "Europe/Berlin")
            GTEST_SKIP() << "needs TZ=Europe/Berlin and the time zone data";
    }
    void TearDown() override { Clock::setSource({}); }
};

struct DifferenceCase {
    const char* name;
    QDateTime from, to;
    std::int32_t wall, elapsed;
};

TEST_F(ClockTest, WallClockAndElapsedDifferences)
{
    const DifferenceCase cases[] = {
        // 01:59:47 CET to 03:00:05 CEST.
        { "spring", utc(3, 28, 0, 59, 47), utc(3, 28, 1, 0, 5), 3618, 18 },
        // 01:59:47 CEST to 03:00:05 CET, after the hour from 02:00 has passed twice.
        { "autumn", utc(10, 30, 23, 59, 47), utc(10, 31, 2, 0, 5), 3618, 7218 },
        // 02:30:00 in the first pass to 02:30:00 in the second.
        { "autumn repeat", utc(10, 31, 0, 30, 0), utc(10, 31, 1, 30, 0), 0, 3600 },
        { "ordinary", utc(5, 4, 23, 59, 47), utc(5, 5, 1, 0, 5), 3618, 3618 },
        { "backwards", utc(3, 28, 1, 0, 5), utc(3, 28, 0, 59, 47), -3618, -18 },
    };
    for (const DifferenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Clock::secondsBetween(c.from, c.to), c.wall);
        EXPECT_EQ(Clock::elapsedSecondsBetween(c.from, c.to), c.elapsed);
    }
}

TEST_F(ClockTest, TruncationKeepsTheSecondPassOfTheRepeatedHour)
{
    const QDateTime secondPass = utc(10, 31, 1, 30, 0, 750);
    Clock::setSource([&] { return secondPass; });
    EXPECT_EQ(Clock::preciseNow(), secondPass);
    const QDateTime now = Clock::now();
    EXPECT_EQ(now.time(), QTime(2, 30, 0));
    EXPECT_EQ(now.toUTC(), utc(10, 31, 1, 30, 0).toUTC());
}

} // namespace
