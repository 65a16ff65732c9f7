// The room reckoning of an armed recording and the words of its question.
#include "schedule/ScheduleRoom.h"

#include <QStringList>

namespace tonvale {

namespace {

    QString counted(std::int64_t count, const char* one, const char* many)
    {
        return QString::number(count) + QLatin1Char(' ') + QString::fromLatin1(count == 1 ? one : many);
    }

    // Whole minutes only, cut down: 119 seconds of room reads "1 minute". When DiskRoom::seconds
    // yields no value, zero takes its place and the text is "less than a minute".
    QString roomText(const RoomShortage& shortage)
    {
        const double seconds = DiskRoom::seconds(shortage.freeBytes, shortage.bytesPerSecond).value_or(0);
        const auto minutes = std::int64_t(seconds / 60);
        return minutes == 0 ? QStringLiteral("less than a minute") : counted(minutes, "minute", "minutes");
    }

} // namespace

std::int64_t ScheduleRoom::takeBytes(const ScheduleTake& take)
{
    // An hour at 176400 bytes per second with a 44-byte header comes to 3600 * 176400 + 44 =
    // 635040044 bytes. The sum is 64-bit, since a longer take passes the 32-bit range.
    return take.headerBytes + std::int64_t(take.durationSeconds) * take.bytesPerSecond;
}

std::vector<RoomShortage> ScheduleRoom::shortages(const ScheduleTake& take, const SchedulePlaces& places)
{
    const std::int64_t grown = takeBytes(take);
    std::vector<RoomShortage> found;
    // Both places must be known before their file systems can be compared; with either one
    // missing, the separate checks below apply.
    if (places.cache && places.target && places.cache->fileSystem == places.target->fileSystem) {
        // One file system holds both: the take once, and an encoding of it beside it.
        const std::int64_t needed = take.encoded ? 2 * grown : grown;
        // The old target file lies on this same file system, so the space it gives back also
        // serves the growing take.
        const std::int64_t free = places.cache->freeBytes + places.freedAtTarget;
        // A take that fits to the last byte is no shortage. With encoding the rate doubles along
        // with the need, so that roomText reckons with both files.
        if (needed > free)
            found.push_back({ RoomShortage::Place::CacheAndTarget, needed, free,
                take.encoded ? 2 * take.bytesPerSecond : take.bytesPerSecond });
        return found;
    }
    // The two places are judged independently, so both can be reported, the cache first.
    if (places.cache && grown > places.cache->freeBytes)
        found.push_back({ RoomShortage::Place::Cache, grown, places.cache->freeBytes, take.bytesPerSecond });
    // The 0 for an unknown target is never reported, because the next test asks for the target
    // again.
    const std::int64_t targetFree = places.target ? places.target->freeBytes + places.freedAtTarget : 0;
    if (places.target && grown > targetFree)
        found.push_back({ RoomShortage::Place::Target, grown, targetFree, take.bytesPerSecond });
    return found;
}

QString ScheduleRoom::question(const ScheduleTake& take, const std::vector<RoomShortage>& shortages,
    const QString& cacheFolder, const QString& targetFile)
{
    QStringList lines {
        QStringLiteral("The scheduled recording of %1 will not fit.").arg(durationText(take.durationSeconds))
    };
    for (const RoomShortage& shortage : shortages) {
        QString disk;
        switch (shortage.place) {
        case RoomShortage::Place::Cache:
            disk = QStringLiteral("The cache's disk (%1)").arg(cacheFolder);
            break;
        case RoomShortage::Place::Target:
            disk = QStringLiteral("The disk of %1").arg(targetFile);
            break;
        case RoomShortage::Place::CacheAndTarget:
            disk = QStringLiteral("The disk of the cache (%1) and of %2").arg(cacheFolder, targetFile);
            break;
        }
        // One arg call fills all the placeholders in a single pass, so a "%1" inside a folder or
        // file name stays as it is.
        lines << QStringLiteral("%1 has %2 free of the %3 needed: room for %4 of recording.")
                     .arg(disk, bytesText(shortage.freeBytes, Rounding::Down),
                         bytesText(shortage.neededBytes, Rounding::Up), roomText(shortage));
    }
    // The empty string puts a blank line before the closing question.
    lines << QString() << QStringLiteral("Activate it anyway?");
    return lines.join(QLatin1Char('\n'));
}

QString ScheduleRoom::bytesText(std::int64_t bytes, Rounding rounding)
{
    // In whole steps of the last digit shown, counted in integers so that no figure lands one step off.
    const auto steps = [bytes, rounding](std::int64_t step) {
        return bytes / step + (rounding == Rounding::Up && bytes % step != 0 ? 1 : 0);
    };
    const auto text = [](std::int64_t count, int decimals, const char* unit) {
        return QString::number(double(count) / (decimals == 1 ? 10 : 1), 'f', decimals) + QLatin1Char(' ')
            + QString::fromLatin1(unit);
    };
    constexpr std::int64_t megabyte = 1'000'000, gigabyte = 1'000'000'000;
    if (bytes < gigabyte) {
        const int decimals = bytes < 10 * megabyte ? 1 : 0;
        const std::int64_t count = steps(decimals == 1 ? megabyte / 10 : megabyte);
        // Rounding up can reach 1000 MB: 999999999 bytes make 1000 steps, fail this test and go on
        // to read "1.0 GB".
        if (count < (decimals == 1 ? 10000 : 1000))
            return text(count, decimals, "MB");
    }
    const int decimals = bytes < 100 * gigabyte ? 1 : 0;
    // 1550000000 bytes are 15 steps rounded down, "1.5 GB", and 16 rounded up, "1.6 GB".
    return text(steps(decimals == 1 ? gigabyte / 10 : gigabyte), decimals, "GB");
}

QString ScheduleRoom::durationText(std::int32_t seconds)
{
    QStringList parts;
    if (seconds >= 3600)
        parts << counted(seconds / 3600, "hour", "hours");
    if (seconds % 3600 >= 60)
        parts << counted(seconds % 3600 / 60, "minute", "minutes");
    // Zero parts are left out, so 3605 gives "1 hour 5 seconds", but a duration of 0 still reads
    // "0 seconds".
    if (seconds % 60 != 0 || parts.isEmpty())
        parts << counted(seconds % 60, "second", "seconds");
    return parts.join(QLatin1Char(' '));
}

} // namespace tonvale
