// The file a recording streams into: a WAV in the cache folder (CacheFolder) that grows while
// frames arrive. The recorder holds an exclusive flock on it for as long as the recording exists,
// so that a file no live process holds is known to be left over. Saving finalises it and puts it
// in place (FileSave); the recording itself stays, so a failed save can be tried again elsewhere.
// The cache file is removed only by discard(): the user threw the recording away or it was saved
// and closed. While it grows, its header is rewritten and its data synced to the disk after every
// two seconds of sound, on the capture's I/O thread, so that a power cut loses at most the last
// two seconds. When the object merely goes (the program ends without closing it) the file is kept
// as a readable WAV, its header current and its data synced.
#pragma once

#include "AudioBackend.h"
#include "FileSave.h"
#include "WavWriter.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tv::mci {

class RecordingFile {
public:
    // CacheFolderRefused when the cache folder cannot be used (CacheFolder::problem() says why),
    // FileWrite when the file cannot be made in it.
    [[nodiscard]] static base::Result<std::unique_ptr<RecordingFile>, Error> create(const AudioFormat& format);
    ~RecordingFile();
    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;

    // Called from the capture's I/O thread; false when the frames could not be written.
    bool append(const std::int16_t* samples, std::size_t frames);
    // Makes the file ready for more frames after a save (a saved file shares the cache file's
    // data, so the recording moves to a fresh cache file first).
    [[nodiscard]] base::Result<void, Error> reopen();
    // FileNotSaved when the target cannot be written; the recording is kept either way.
    [[nodiscard]] base::Result<void, Error> saveTo(
        const std::filesystem::path& target, FileSave::Method method = FileSave::Method::LinkOrCopy);
    // Ends the recording and removes its cache file.
    void discard();

    std::uint64_t frames() const { return m_frames.load(); }
    // How many times the growing file was synced to the disk.
    std::uint64_t flushes() const { return m_flushes.load(); }
    const AudioFormat& format() const { return m_format; }
    const std::filesystem::path& path() const { return m_path; }
    // The last write or save failure in words ("No space left on device"), empty when there was none.
    std::string lastErrorText() const;

private:
    RecordingFile(std::filesystem::path path, int fd, WavWriter writer, const AudioFormat& format);
    [[nodiscard]] base::Result<void, Error> finish();
    void flush();
    void setErrorText(std::string text);

    std::filesystem::path m_path;
    int m_fd; // holds the lock; the writer has a descriptor of its own on the same open file
    std::optional<WavWriter> m_writer;
    AudioFormat m_format;
    std::atomic<std::uint64_t> m_frames { 0 };
    std::uint64_t m_unflushedFrames = 0;
    std::atomic<std::uint64_t> m_flushes { 0 };
    mutable std::mutex m_errorMutex;
    std::string m_lastErrorText;
};

} // namespace tv::mci
