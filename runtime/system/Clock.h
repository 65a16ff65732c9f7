// The local clock at one-second resolution, with a seam that tests use to set the time.
// A DateTime is local wall-clock time; differences are whole seconds.
#pragma once

#include <QDateTime>
#include <functional>

namespace tv::sys {

class Clock {
public:
    // Local date and time, truncated to the whole second.
    static QDateTime now();

    // Whole seconds from `from` to `to` (negative when `to` is earlier), as a 32-bit number.
    static std::int32_t secondsBetween(const QDateTime& from, const QDateTime& to);

    // Tests replace the time source; an empty function restores the real clock.
    static void setSource(std::function<QDateTime()> source);
};

} // namespace tv::sys
