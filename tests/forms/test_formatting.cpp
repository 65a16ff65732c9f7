// Number patterns, the time of day as text in its two shapes, and whole-second date arithmetic
// on a settable clock.
#include "forms/Format.h"
#include "forms/Runtime.h"
#include "forms/Screen.h"
#include "system/Clock.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace tv::forms;

namespace {

// One row of the table: value formatted with pattern must give exactly expected. Both texts are
// read as Latin-1.
struct FormatCase {
    double value;
    const char* pattern;
    const char* expected;
};

class FormatTable : public ::testing::TestWithParam<FormatCase> { };

TEST_P(FormatTable, MatchesThePattern)
{
    const auto& c = GetParam();
    EXPECT_EQ(Format(c.value, QString::fromLatin1(c.pattern)), QLatin1String(c.expected))
        << c.value << " " << c.pattern;
}

// Halves round up on the decimal digits, not on the stored binary value: 1.005 is held slightly
// below itself, yet gives 1.01. A value that rounds to zero loses its minus sign (-0.04 gives .0),
// a carry may add a digit (9.96 gives 10.0), and 00 is a minimum width, so 123 stays whole.
INSTANTIATE_TEST_SUITE_P(Patterns, FormatTable,
    ::testing::Values(FormatCase { 2.5, "#.0", "2.5" }, FormatCase { 0.4, "#.0", ".4" }, FormatCase { 0, "#.0", ".0" },
        FormatCase { 19.53125, "#.0", "19.5" }, FormatCase { 0.05, "#.0", ".1" }, FormatCase { 0.04, "#.0", ".0" },
        FormatCase { 0.25, "#.0", ".3" }, FormatCase { 2.25, "#.0", "2.3" }, FormatCase { 9.96, "#.0", "10.0" },
        FormatCase { 1234.5, "#.0", "1234.5" }, FormatCase { -2.5, "#.0", "-2.5" }, FormatCase { -0.04, "#.0", ".0" },
        FormatCase { 7, "00", "07" }, FormatCase { 0, "00", "00" }, FormatCase { 59, "00", "59" },
        FormatCase { 123, "00", "123" }, FormatCase { 6.5, "00", "07" }, FormatCase { 1.005, "0.00", "1.01" },
        FormatCase { 1234567, "#,##0", "1,234,567" }, FormatCase { 3, "0 sec", "3 sec" },
        FormatCase { 0.5, "0.##", "0.5" }, FormatCase { 1e-20, "#.0", ".0" }));

TEST(TimeText, TwelveHourLocalesUseAsciiAmPmAndOthersTwentyFourHours)
{
    const QRegularExpression twelve(QStringLiteral("^(1[0-2]|[1-9]):[0-5][0-9]:[0-5][0-9] (AM|PM)$"));
    const QRegularExpression twentyFour(QStringLiteral("^(2[0-3]|1[0-9]|[0-9]):[0-5][0-9]:[0-5][0-9]$"));
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale korean(QLocale::Korean, QLocale::SouthKorea); // its own AM/PM words
    // Midnight, a one-digit hour, just past noon and the last second of the day are where the two
    // shapes differ most.
    for (const QTime time : { QTime(0, 0, 5), QTime(9, 7, 0), QTime(12, 30, 59), QTime(23, 59, 59) }) {
        EXPECT_TRUE(twelve.match(timeText(time, us)).hasMatch()) << timeText(time, us).toStdString();
        EXPECT_TRUE(twentyFour.match(timeText(time, german)).hasMatch()) << timeText(time, german).toStdString();
        // Either shape will do for Korean, but its own AM/PM words fit neither pattern and would
        // fail here.
        const QString k = timeText(time, korean);
        EXPECT_TRUE(twelve.match(k).hasMatch() || twentyFour.match(k).hasMatch()) << k.toStdString();
    }
    EXPECT_EQ(timeText(QTime(0, 0, 5), us), QStringLiteral("12:00:05 AM"));
    EXPECT_EQ(timeText(QTime(12, 30, 59), us), QStringLiteral("12:30:59 PM"));
    EXPECT_EQ(timeText(QTime(13, 4, 0), us), QStringLiteral("1:04:00 PM"));
    EXPECT_EQ(timeText(QTime(9, 7, 0), german), QStringLiteral("9:07:00"));
}

TEST(Clock, NowAndDateDiffFollowTheSettableSourceInWholeSeconds)
{
    // The 900 ms show that Now() cuts to the whole second: the clock reads 23:59:58, and 75
    // seconds later 00:01:13 on the next day.
    QDateTime fake(QDate(2024, 3, 1), QTime(23, 59, 58, 900));
    // The source reads fake by reference, so assigning to fake moves the clock.
    tv::sys::Clock::setSource([&] { return fake; });
    const QDateTime start = Now();
    EXPECT_EQ(start.time().msec(), 0);
    fake = fake.addSecs(75);
    // The result is the second argument minus the first, hence -75 when they are swapped.
    EXPECT_EQ(DateDiff(start, Now()), 75);
    EXPECT_EQ(DateDiff(Now(), start), -75);
    EXPECT_EQ(Time(), timeText(QTime(0, 1, 13)));
    // The source refers to a local variable, so it has to be removed before the test returns.
    tv::sys::Clock::setSource({});
}

} // namespace

namespace {

// Run once as it is (96 DPI: 15) and once with QT_FONT_DPI=120 (12).
TEST(ScreenFactors, TwipsPerPixelFollowTheLogicalDpi)
{
    const int dpi = qEnvironmentVariableIsSet("QT_FONT_DPI") ? qEnvironmentVariableIntValue("QT_FONT_DPI") : 96;
    EXPECT_FLOAT_EQ(tv::forms::Screen::TwipsPerPixelX(), 1440.0f / float(dpi));
    EXPECT_FLOAT_EQ(tv::forms::Screen::TwipsPerPixelY(), 1440.0f / float(dpi));
}

} // namespace
