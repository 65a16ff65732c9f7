// The alarm arithmetic: clock texts by length and position, start times, waits and durations.
#include "ScheduleFixture.h"

#include "forms/Runtime.h"

namespace tonvale {

// Lets tests run each conversion on its own. Input and result travel through the panel's controls
// and the AppModule fields, not through arguments.
class Form2TestAccess {
public:
    static void ClockToSeconds(Form2& panel) { panel.ClockToSeconds(); }
    static void StartTimeToSeconds(Form2& panel) { panel.StartTimeToSeconds(); }
};

} // namespace tonvale

namespace {

using tonvale::Form2TestAccess;

struct ClockCase {
    const char* text;
    std::int32_t seconds;
};

class ClockTextTest : public ScheduleFixture, public ::testing::WithParamInterface<ClockCase> { };

TEST_P(ClockTextTest, ConvertsByLengthAndPosition)
{
    // A marker value: cases that expect 777 show that a text of unknown shape leaves the earlier
    // seconds untouched.
    module.glClockSeconds = 777;
    module.gsClockText = QString::fromLatin1(GetParam().text);
    Form2TestAccess::ClockToSeconds(panel);
    EXPECT_EQ(module.glClockSeconds, GetParam().seconds) << GetParam().text;
}

// 1:02:03 PM is 13 * 3600 + 2 * 60 + 3 = 46923. Hour 12 counts as 0 with AM and as 12 with PM,
// hence 5 and 43205. The accepted lengths are 7 and 8 without AM/PM, and 10 and 11 with it.
INSTANTIATE_TEST_SUITE_P(Shapes, ClockTextTest,
    ::testing::Values(ClockCase { "12:00:05 AM", 5 }, ClockCase { "12:00:05 PM", 43205 },
        ClockCase { "1:02:03 PM", 46923 }, ClockCase { "11:59:59 PM", 86399 }, ClockCase { "13:02:03", 46923 },
        ClockCase { "9:02:03", 32523 }, ClockCase { "10:02:03 AM", 36123 }, ClockCase { "0:00:00", 0 },
        ClockCase { "12:30:00", 45000 },
        // Separators are not checked.
        ClockCase { "1.02.03 PM", 46923 },
        // Lengths that match no shape, and AM/PM fields that are not exactly "AM" or "PM".
        ClockCase { "1:02:03 P", 777 }, ClockCase { "01:02:03 PM ", 777 }, ClockCase { "", 777 },
        ClockCase { "1:02:03 pm", 777 }, ClockCase { "11:02:03 am", 777 }, ClockCase { "1:02:03 P.", 777 }));

// The length of 11 fits a known shape, so the fields are filled in, but the lower-case text
// matches neither half of the day and the total keeps its old value.
TEST_F(ScheduleFixture, UnrecognisedAmPmStillTakesTheFieldsApart)
{
    module.glClockSeconds = 10;
    module.gsClockText = QStringLiteral("11:22:33 pm");
    Form2TestAccess::ClockToSeconds(panel);
    EXPECT_EQ(module.glClockHour, 11);
    EXPECT_EQ(module.glClockMinute, 22);
    EXPECT_EQ(module.glClockSecond, 33);
    EXPECT_EQ(module.gsClockAmPm, QStringLiteral("pm"));
    EXPECT_EQ(module.glClockSeconds, 10);
    EXPECT_EQ(module.glHalfDay, 0);
}

struct StartCase {
    int hour, minute, second;
    const char* amPm;
    std::int32_t seconds;
};

class StartTimeTest : public ScheduleFixture, public ::testing::WithParamInterface<StartCase> { };

TEST_P(StartTimeTest, TwelveHourClockToSecondsSinceMidnight)
{
    const StartCase& c = GetParam();
    setStart(c.hour, c.minute, c.second, false);
    // Written after the scroll bars are set, so the conversion sees the case's own text, including
    // ones such as "am" or an empty text. Those must leave the 555 in place.
    panel.Text4.setText(QString::fromLatin1(c.amPm));
    module.glAlarmSeconds = 555;
    Form2TestAccess::StartTimeToSeconds(panel);
    EXPECT_EQ(module.glAlarmSeconds, c.seconds);
}

INSTANTIATE_TEST_SUITE_P(Starts, StartTimeTest,
    ::testing::Values(StartCase { 12, 0, 0, "AM", 0 }, StartCase { 12, 30, 0, "PM", 45000 },
        StartCase { 11, 59, 59, "PM", 86399 }, StartCase { 1, 0, 0, "AM", 3600 }, StartCase { 11, 59, 59, "AM", 43199 },
        StartCase { 1, 0, 0, "PM", 46800 }, StartCase { 1, 0, 0, "am", 555 }, StartCase { 1, 0, 0, "", 555 }));

struct WaitCase {
    QTime armedAt;
    int hour, minute, second;
    bool pm;
    std::int32_t wait;
};

class WaitTest : public ScheduleFixture, public ::testing::WithParamInterface<WaitCase> { };

// The wait is the start minus the current time, plus 86400 when that is negative. Armed at 23:00
// for 1:00 AM it is 3600 - 82800 + 86400 = 7200. A start equal to the current time gives 0, not a
// whole day, and one second past it gives 86399.
TEST_P(WaitTest, SetAlarmFixesTheWaitFromTheClock)
{
    const WaitCase& c = GetParam();
    clockNow = QDateTime(QDate(2024, 3, 1), c.armedAt);
    setStart(c.hour, c.minute, c.second, c.pm);
    // The longest duration used here: 9 * 3600 + 59 * 60 + 59 = 35999.
    setDuration(9, 59, 59);
    panel.SetAlarm();
    EXPECT_EQ(module.gdAlarmSet, clockNow);
    EXPECT_EQ(module.gsClockText, tv::forms::timeText(c.armedAt));
    EXPECT_EQ(module.glSecondsToAlarm, c.wait);
    EXPECT_EQ(module.glRecDuration, 35999);
    EXPECT_EQ(module.gsAutoRecFile, panel.Text8.Text());
}

INSTANTIATE_TEST_SUITE_P(Waits, WaitTest,
    ::testing::Values(WaitCase { QTime(13, 0, 0), 1, 0, 0, true, 0 },
        WaitCase { QTime(13, 0, 1), 1, 0, 0, true, 86399 }, WaitCase { QTime(23, 0, 0), 1, 0, 0, false, 7200 },
        WaitCase { QTime(0, 0, 0), 11, 59, 59, true, 86399 }, WaitCase { QTime(12, 0, 0), 12, 0, 0, false, 43200 }));

TEST_F(ScheduleFixture, AlarmDurationWrapsPastMidnight)
{
    std::int32_t a = 3600, s = 82800;
    panel.AlarmDuration(a, s);
    EXPECT_EQ(module.glSecondsToAlarm, 7200);
    // The arguments are passed as variables the method could change, so the test also checks that
    // the day's wrap is not added to them.
    EXPECT_EQ(a, 3600);
    EXPECT_EQ(s, 82800);
    a = s = 500;
    panel.AlarmDuration(a, s);
    EXPECT_EQ(module.glSecondsToAlarm, 0);
}

TEST_F(ScheduleFixture, DurationRange)
{
    setDuration(9, 59, 59);
    EXPECT_EQ(panel.recordingDurationSeconds(), 35999);
    setDuration(0, 0, 0);
    EXPECT_EQ(panel.recordingDurationSeconds(), 0);
    setDuration(1, 2, 3);
    EXPECT_EQ(panel.recordingDurationSeconds(), 3723);
}

// Whatever the locale, the time of day comes out in a shape the conversion reads correctly.
TEST(TimeOfDayText, EveryLocaleGivesARecognisedShape)
{
    // Covers the hour after midnight, a one-digit hour, noon, an afternoon hour and the last
    // second of the day, where 12-hour and 24-hour texts differ most.
    const QTime times[] = { QTime(0, 0, 5), QTime(9, 2, 3), QTime(12, 0, 5), QTime(13, 2, 3), QTime(23, 59, 59) };
    tonvale::AppModule module;
    FakeMainWindow host;
    tonvale::Form2 panel(module, host);
    for (QLocale locale : { QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German),
             QLocale(QLocale::Korean), QLocale(QLocale::Arabic, QLocale::Egypt), QLocale(QLocale::Chinese),
             QLocale(QLocale::Hindi), QLocale::c() }) {
        for (QTime time : times) {
            // The locale is passed in directly, so the default locale plays no part in the text.
            module.gsClockText = tv::forms::timeText(time, locale);
            Form2TestAccess::ClockToSeconds(panel);
            // No two successive times are equal, so a text the conversion did not recognise would
            // leave the previous result behind and fail here.
            EXPECT_EQ(module.glClockSeconds, time.msecsSinceStartOfDay() / 1000)
                << locale.name().toStdString() << " " << module.gsClockText.toStdString();
        }
    }
}

} // namespace
