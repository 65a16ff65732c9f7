#include "Clock.h"

#include <QTimeZone>
#include <limits>

namespace tv::sys {

namespace {
    std::function<QDateTime()>& source()
    {
        static std::function<QDateTime()> current;
        return current;
    }

    std::int32_t clamped(qint64 seconds)
    {
        if (seconds > std::numeric_limits<std::int32_t>::max())
            return std::numeric_limits<std::int32_t>::max();
        if (seconds < std::numeric_limits<std::int32_t>::min())
            return std::numeric_limits<std::int32_t>::min();
        return static_cast<std::int32_t>(seconds);
    }

    // The same date and time read as UTC, where every day has 86400 seconds.
    QDateTime asWallClock(const QDateTime& value)
    {
        return QDateTime(value.date(), value.time(), Qt::UTC);
    }
}

QDateTime Clock::preciseNow()
{
    return source() ? source()() : QDateTime::currentDateTime();
}

QDateTime Clock::now()
{
    // Not setTime: in the hour that repeats when the clocks go back it would move a time of the
    // second pass into the first.
    const QDateTime value = preciseNow();
    return value.addMSecs(-value.time().msec());
}

std::int32_t Clock::secondsBetween(const QDateTime& from, const QDateTime& to)
{
    return clamped(asWallClock(from).secsTo(asWallClock(to)));
}

std::int32_t Clock::elapsedSecondsBetween(const QDateTime& from, const QDateTime& to)
{
    return clamped(from.secsTo(to));
}

void Clock::setSource(std::function<QDateTime()> newSource)
{
    source() = std::move(newSource);
}

} // namespace tv::sys
