// Recordings left in the cache folder by a program that is no longer running (a crash, a signal,
// the X server's death). A running recorder holds a lock on its cache file, so a file that is
// still being written is never listed or touched. Saving one follows the normal save rules (the
// target is replaced atomically, a failure keeps the cache file); nothing is removed unless the
// user saved or discarded it.
#pragma once

#include "AudioBackend.h"
#include "MciError.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tv::mci {

struct LeftRecording {
    std::filesystem::path path;
    std::uint64_t frames = 0;
    AudioFormat format;
    std::chrono::system_clock::time_point modified;

    double seconds() const { return format.sampleRate ? double(frames) / format.sampleRate : 0.0; }
};

// Oldest first. Files that are locked by a live recorder, empty or unreadable are left out. A
// file whose recorder ended between two header updates gets a header that counts every frame it
// holds; one that holds a header and nothing after it (its recorder ended before the first
// frames) is removed.
std::vector<LeftRecording> findLeftRecordings();
// Puts the recording at `target` (the cache file is removed once the save is whole). On failure
// the cache file stays and `reason`, when given, says why in words.
[[nodiscard]] base::Result<void, Error> saveLeftRecording(
    const std::filesystem::path& cacheFile, const std::filesystem::path& target, std::string* reason = nullptr);
// Removes the cache file; refused (DeviceOpen) for a file that a live recorder holds, and for a
// path that is not a recording in the cache folder (FileNotFound).
[[nodiscard]] base::Result<void, Error> discardLeftRecording(
    const std::filesystem::path& cacheFile, std::string* reason = nullptr);

} // namespace tv::mci
