// Whether an armed recording will fit where it grows (the cache's file system) and where it is
// saved (the target file's folder), and the question that says so with the figures when it will
// not. The take grows in the cache to its header plus duration × byte rate. A WAV save on the
// cache's file system links the take into place and needs nothing more; a save onto another file
// system copies it, and a save that encodes writes a file of its own, counted at the take's size,
// the most an encoding of it takes. A place whose room is unknown is not counted.
#pragma once

#include "recorder/DiskRoom.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tonvale {

struct ScheduleTake {
    std::int32_t durationSeconds = 0;
    std::int64_t bytesPerSecond = 0;
    std::int64_t headerBytes = 0;
    // The save writes an encoded file instead of linking or copying the take.
    bool encoded = false;
};

struct SchedulePlaces {
    std::optional<DiskRoom> cache;
    std::optional<DiskRoom> target;
    // What arming gives back on the target's file system: the old file of that name it deletes.
    std::int64_t freedAtTarget = 0;
};

struct RoomShortage {
    enum class Place { Cache, Target, CacheAndTarget };
    Place place = Place::Cache;
    std::int64_t neededBytes = 0;
    std::int64_t freeBytes = 0;
    // What each second of recording takes there.
    std::int64_t bytesPerSecond = 0;

    bool operator==(const RoomShortage&) const = default;
};

class ScheduleRoom {
public:
    static std::int64_t takeBytes(const ScheduleTake& take);
    // The places that will not hold what the take needs there; empty when it fits.
    static std::vector<RoomShortage> shortages(const ScheduleTake& take, const SchedulePlaces& places);
    // The question asked before arming anyway, naming the cache's folder and the target file.
    static QString question(const ScheduleTake& take, const std::vector<RoomShortage>& shortages,
        const QString& cacheFolder, const QString& targetFile);

    // Decimal megabytes or gigabytes ("850 MB", "1.6 GB"), rounded down or up at the last digit
    // shown, so that a free figure is never overstated nor a needed one understated.
    enum class Rounding { Down, Up };
    static QString bytesText(std::int64_t bytes, Rounding rounding);
    // "2 hours 30 minutes", "1 minute 5 seconds", "45 seconds".
    static QString durationText(std::int32_t seconds);
};

} // namespace tonvale
