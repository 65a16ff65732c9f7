/*
 * Thin layer over Qt and sys::Clock for start-up, event pumping and time. Time passes Now through
 * timeText, so its text follows the same clock as the dates.
 */
#include "Runtime.h"

#include "system/Clock.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace tv::forms {

void prepareApplication()
{
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Floor);
}

void DoEvents()
{
    // Without an application object there are no events to process.
    if (!QCoreApplication::instance())
        return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QDateTime Now()
{
    return sys::Clock::now();
}

std::int32_t DateDiff(const QDateTime& from, const QDateTime& to)
{
    return sys::Clock::secondsBetween(from, to);
}

QString Time()
{
    return timeText(Now().time());
}

QString timeText(const QTime& time, const QLocale& locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    // Qt writes the AM/PM marker of a format with the letter a, in either case.
    const bool twelveHour = format.contains(QLatin1Char('a'), Qt::CaseInsensitive);
    const QString minutes = QStringLiteral("%1").arg(time.minute(), 2, 10, QLatin1Char('0'));
    const QString seconds = QStringLiteral("%1").arg(time.second(), 2, 10, QLatin1Char('0'));
    if (!twelveHour)
        return QStringLiteral("%1:%2:%3").arg(time.hour()).arg(minutes, seconds);
    // Hours 0 and 12 both read 12: 00:05:09 becomes "12:05:09 AM" and 13:05:09 becomes "1:05:09
    // PM".
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1:%2:%3 %4").arg(hour).arg(minutes, seconds).arg(time.hour() < 12 ? "AM" : "PM");
}

} // namespace tv::forms
