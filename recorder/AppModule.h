// The application-wide variables of Tonvale, in one module object: the schedule's arithmetic and
// triggers, the last automatic recording and the hot-key registration. Booleans are 16-bit with
// True = -1, the way stored values and the forms runtime keep them.
#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>

namespace tonvale {

using Boolean = std::int16_t;
inline constexpr Boolean True = -1;
inline constexpr Boolean False = 0;

// The title of the program's message boxes.
inline const QString messageTitle = QStringLiteral("Tonvale");

class WorkProgress;

struct AppModule {
    // Our own: where work running behind the window shows its progress; none until set.
    WorkProgress* workProgress = nullptr;

    // The last saved recording, when it was the automatic one.
    Boolean gbAutoRecLast { False };
    QString gsAutoRecFile;

    // Arming a schedule.
    QDateTime gdAlarmSet;
    QString gsClockText;
    std::int32_t glClockHour { 0 };
    std::int32_t glClockMinute { 0 };
    std::int32_t glClockSecond { 0 };
    QString gsClockAmPm;
    std::int32_t glHalfDay { 0 };
    std::int32_t glClockSeconds { 0 };
    std::int32_t glAlarmSeconds { 0 };
    std::int32_t glSecondsToAlarm { 0 };
    std::int32_t glRecDuration { 0 };

    // Carrying a schedule out.
    std::int32_t glSecondsSinceSet { 0 };
    QDateTime gdAutoRecStart;
    std::int32_t glAutoRecElapsed { 0 };

    // Global hot keys.
    Boolean gbHotkeyRecord { False };
    Boolean gbHotkeyStop { False };
    std::int32_t glPrevWndProc { 0 };

    // Tells the desktop of something the user should hear about even when the window is hidden
    // (a finished unattended recording, an input that stopped early, a converted file). Empty
    // when no desktop notification service is in use; callers check before calling.
    std::function<void(const QString& summary, const QString& body)> notify;
    // Told each time a recording (manual or scheduled) has started.
    std::function<void()> recordingStarted;
};

} // namespace tonvale
