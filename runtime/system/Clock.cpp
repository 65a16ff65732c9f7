#include "Clock.h"

#include <limits>

namespace tv::sys {

namespace {
    std::function<QDateTime()>& source()
    {
        static std::function<QDateTime()> current;
        return current;
    }
}

QDateTime Clock::now()
{
    QDateTime value = source() ? source()() : QDateTime::currentDateTime();
    QTime time = value.time();
    value.setTime(QTime(time.hour(), time.minute(), time.second()));
    return value;
}

std::int32_t Clock::secondsBetween(const QDateTime& from, const QDateTime& to)
{
    qint64 seconds = from.secsTo(to);
    if (seconds > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (seconds < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(seconds);
}

void Clock::setSource(std::function<QDateTime()> newSource)
{
    source() = std::move(newSource);
}

} // namespace tv::sys
