// The alarm rings when the local clock shows the start time, also on the nights the clocks go
// forward and back (run with TZ=Europe/Berlin), and the recording then lasts its duration in real
// seconds.
#include "ScheduleFixture.h"

#include <QFile>
#include <QTimeZone>

namespace {

using tonvale::RecordingState;

QDateTime utc(QDate date, QTime time)
{
    return QDateTime(date, time, Qt::UTC).toLocalTime();
}

class DaylightSavingTest : public ScheduleFixture {
protected:
    void SetUp() override
    {
        if (QTimeZone::systemTimeZoneId() != "Europe/Berlin")
            GTEST_SKIP() << "needs TZ=Europe/Berlin and the time zone data";
    }
    // Ticks once a real second until the recording starts; the real seconds that took.
    int secondsUntilTheAlarm(int limit)
    {
        for (int seconds = 1; seconds <= limit; ++seconds) {
            pass(1);
            tick();
            if (state.iRecordState == RecordingState::Recording)
                return seconds;
        }
        return -1;
    }
};

struct NightCase {
    const char* name;
    QDateTime armed;
    int realSeconds;
};

TEST_F(DaylightSavingTest, AlarmRingsWhenTheClockShowsTheStartTime)
{
    const NightCase cases[] = {
        // 01:59:47 CET; 03:00:05 CEST comes 18 s later.
        { "clocks go forward", utc(QDate(2027, 3, 28), QTime(0, 59, 47)), 18 },
        // 01:59:47 CEST; the hour from 02:00 passes twice before 03:00:05 CET.
        { "clocks go back", utc(QDate(2027, 10, 30), QTime(23, 59, 47)), 7218 },
        { "ordinary night", utc(QDate(2027, 5, 4), QTime(23, 59, 47)), 3618 },
    };
    for (const NightCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.armed.time(), QTime(1, 59, 47));
        clockNow = c.armed;
        setStart(3, 0, 5, false);
        arm();
        EXPECT_EQ(secondsUntilTheAlarm(8000), c.realSeconds);
        EXPECT_EQ(clockNow.time(), QTime(3, 0, 5));
        cycle.Command2_Click(); // ends it before the next night
        ASSERT_EQ(state.iRecordState, RecordingState::Idle);
        QFile::remove(panel.Text8.Text());
    }
}

TEST_F(DaylightSavingTest, RecordingAcrossTheChangeLastsItsDuration)
{
    clockNow = utc(QDate(2027, 3, 28), QTime(0, 59, 50)); // 01:59:50 CET
    setStart(1, 59, 55, false);
    setDuration(0, 0, 10);
    arm();
    ASSERT_EQ(secondsUntilTheAlarm(10), 5);
    for (int i = 0; i < 10 && state.iRecordState == RecordingState::Recording; ++i) {
        pass(1);
        tick();
    }
    EXPECT_EQ(state.iRecordState, RecordingState::Idle);
    EXPECT_EQ(clockNow.time(), QTime(3, 0, 5));
    EXPECT_EQ(framesOf(panel.Text8.Text()), 10 * 44100);
}

} // namespace
