// Program-wide services of the forms runtime: preparing Qt before the application object exists,
// one step of the message loop, the clock and the time of day as text.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <cstdint>

namespace tv::forms {

// Call before constructing QApplication: a screen's scale factor is rounded down to a whole
// number, so that one pixel of a picture covers a whole square of device pixels (pictures with a
// companion drawn at that scale are shown from it) and twips per pixel stay those of the logical
// DPI.
void prepareApplication();

// Processes every pending event once (posted events, timers due, input) and returns.
void DoEvents();

// The local date and time at one-second resolution (tv::sys::Clock, settable in tests).
QDateTime Now();
// Whole seconds from `from` to `to`.
std::int32_t DateDiff(const QDateTime& from, const QDateTime& to);

// The time of day as text in the user's locale, always in one of two shapes: "h:mm:ss AM" with
// ASCII AM or PM when the locale uses a 12-hour clock, else "H:mm:ss".
QString Time();
QString timeText(const QTime& time, const QLocale& locale = QLocale());

} // namespace tv::forms
