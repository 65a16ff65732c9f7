// The file a recording streams into: a WAV in the user's cache folder ($XDG_CACHE_HOME/tonvale,
// else ~/.cache/tonvale) that grows while frames arrive. Saving finalises it and puts it in
// place by a hard link (same file system) or a copy, replacing the target by a rename; the
// recording itself stays, so a failed save can be tried again elsewhere. The cache file is
// removed when the object goes.
#pragma once

#include "AudioBackend.h"
#include "WavWriter.h"

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tv::mci {

class RecordingFile {
public:
    static std::expected<std::unique_ptr<RecordingFile>, Error> create(const AudioFormat& format);
    static std::filesystem::path cacheFolder();
    ~RecordingFile();
    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;

    // Called from the capture's I/O thread; false when the frames could not be written.
    bool append(const std::int16_t* samples, std::size_t frames);
    // Makes the file ready for more frames after a save (a saved file shares the cache file's
    // data, so the recording moves to a fresh cache file first).
    Error reopen();
    // FileNotSaved when the target cannot be written; the recording is kept either way.
    Error saveTo(const std::filesystem::path& target);

    std::uint64_t frames() const { return m_frames.load(); }
    const AudioFormat& format() const { return m_format; }
    const std::filesystem::path& path() const { return m_path; }
    // The last write or save failure in words (from errno), empty when there was none.
    std::string lastErrorText() const { return m_lastErrorText; }

private:
    RecordingFile(std::filesystem::path path, int fd, WavWriter writer, const AudioFormat& format);
    Error finish();

    std::filesystem::path m_path;
    int m_fd; // the writer's file, while it is open
    std::optional<WavWriter> m_writer;
    AudioFormat m_format;
    std::atomic<std::uint64_t> m_frames { 0 };
    std::uint64_t m_unsyncedBytes = 0;
    std::string m_lastErrorText;
};

} // namespace tv::mci
