// The local clock at one-second resolution, with a seam that tests use to set the time.
// A DateTime is local wall-clock time. Differences come in two kinds: what the wall clock shows
// (a day with a daylight-saving change still counts 86400 between the same times of day) and the
// seconds that really passed.
#pragma once

#include <QDateTime>
#include <functional>

namespace tv::sys {

class Clock {
public:
    // Local date and time, truncated to the whole second.
    static QDateTime now();
    // Local date and time with the source's milliseconds.
    static QDateTime preciseNow();

    // Whole seconds from `from` to `to` as the wall clock shows them (negative when `to` is
    // earlier), as a 32-bit number: 01:59:47 to 03:00:05 is 3618 even on the night the clocks go
    // forward, when only 18 seconds pass.
    static std::int32_t secondsBetween(const QDateTime& from, const QDateTime& to);
    // Whole seconds that really passed from `from` to `to`, as a 32-bit number.
    static std::int32_t elapsedSecondsBetween(const QDateTime& from, const QDateTime& to);

    // Tests replace the time source; an empty function restores the real clock.
    static void setSource(std::function<QDateTime()> source);
};

} // namespace tv::sys
