// WAV storage: the cache folder and its refusals, the growing recording file stays readable,
// synced every two seconds of sound and locked, saves land whole on the same and on another file system whatever the
// name's length, failures say why in words, and the data chunk size is read from the chunk headers.
#include "mci/CacheFolder.h"
#include "mci/RecordingFile.h"
#include "mci/SaveInterruption.h"
#include "mci/WavReader.h"
#include "mci/WavWriter.h"
#include "support/InChild.h"
#include "support/MciTestSupport.h"
#include "support/PrivateCacheTest.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tv::mci::test {
namespace {

    using namespace std::string_literals;

    using StorageTest = PrivateCacheTest;

    // The header counts what was written up to the last sync, which comes after every two
    // seconds of sound; between syncs the file still reads as a WAV.
    TEST_F(StorageTest, GrowingFileIsReadableAtAnyMomentAndSyncedEveryTwoSecondsOfSound)
    {
        auto file = RecordingFile::create({ 44100, 2 });
        ASSERT_TRUE(file.has_value());
        const fs::path path = (*file)->path();
        EXPECT_EQ(path.parent_path(), folder / "cache" / "tonvale");
        // The header has to be in place as soon as the file is created, so even a recording with
        // nothing appended reads as a WAV of zero frames.
        EXPECT_EQ(readWav(path).frames(), 0);
        // Half a second of 440 Hz is 220 whole cycles, so the same block appended again and again
        // joins without a jump and the file holds one steady tone for toneShare at the end.
        const auto samples = sine(440, 44100, 2, 22050);
        std::uint64_t written = 0;
        std::uint64_t synced = 0;
        for (int block = 0; block < 10; ++block) {
            ASSERT_TRUE((*file)->append(samples.data(), 22050));
            written += 22050;
            // This models the sync rule beside the real file. With blocks of 22050 frames the
            // difference reaches 88200 at the fourth and the eighth block, so synced goes from 0
            // to 88200 to 176400.
            if (written - synced >= 2 * 44100)
                synced = written;
            // Before the first sync the header counts no data, which a reader takes to the end.
            const auto read = static_cast<std::uint64_t>(readWav(path).frames());
            // The count read may lie anywhere between the last sync and what was appended. Less
            // would mean synced sound was lost, more would mean the header promises frames that
            // were never written.
            EXPECT_GE(read, synced) << "after " << written << " frames";
            EXPECT_LE(read, written);
            // Right after a sync there is no slack left: the header must count every frame, and
            // the file must be exactly the header plus four bytes a frame, two for each of the two
            // channels.
            if (synced == written) {
                EXPECT_EQ(read, written);
                EXPECT_EQ(fs::file_size(path), WavWriter::headerBytes + written * 4);
            }
            // Integer division gives the syncs so far: 0 for the first three blocks, 1 from the
            // fourth and 2 from the eighth.
            EXPECT_EQ((*file)->flushes(), synced / (2 * 44100));
        }
        // Ten blocks make 220500 frames, five seconds, so the last second is still unsynced here
        // and the tone check below reads the file in that state.
        EXPECT_EQ(synced, 4u * 44100);
        EXPECT_GT(toneShare(readWav(path), 440), 0.9);
    }

    TEST_F(StorageTest, SaveOnTheSameFileSystemLinksAndTheCacheFileGoesWithTheRecording)
    {
        // Declared outside the inner scope because the path is checked after the recording object
        // is gone.
        fs::path cachePath;
        {
            auto file = recordingOf(4410);
            cachePath = file->path();
            ASSERT_TRUE(file->saveTo(folder / "take.wav").has_value());
            struct stat saved {
            }, cached {};
            ::stat((folder / "take.wav").c_str(), &saved);
            ::stat(cachePath.c_str(), &cached);
            // An equal inode number shows that the saved name is a hard link to the cache file and
            // not a second copy of the sound.
            EXPECT_EQ(saved.st_ino, cached.st_ino);
            EXPECT_EQ(readText(folder / "take.wav").substr(0, 4), "RIFF");
            // Discarding takes away the cache name. The data lives on as long as another link to
            // it exists, so take.wav must still hold all 4410 frames below.
            file->discard();
        }
        EXPECT_FALSE(fs::exists(cachePath));
        EXPECT_EQ(readWav(folder / "take.wav").frames(), 4410);
    }

    TEST_F(StorageTest, SaveToAnotherFileSystemCopiesWhole)
    {
        struct stat here {
        }, shm {};
        // A hard link cannot cross file systems, so differing device numbers are what force the
        // save to copy. On the same device this test would exercise the link again and prove
        // nothing about copying.
        if (::stat(folder.path().c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev
            || ::access("/dev/shm", W_OK) != 0)
            GTEST_SKIP() << "no second writable file system at /dev/shm";
        TempFolder unused;
        std::string pattern = "/dev/shm/tonvale-mci-XXXXXX";
        // mkdtemp writes the chosen name over the X's in place, which is why the pattern is a
        // modifiable string and not a literal.
        fs::path other = ::mkdtemp(pattern.data());
        auto file = recordingOf(22050);
        EXPECT_TRUE(file->saveTo(other / "take.wav").has_value());
        // Compares the files byte for byte, header included, while the recording is still alive.
        // The count of one entry then shows that the copy left no temporary file next to the
        // result.
        EXPECT_EQ(readText(other / "take.wav"), readText(file->path()));
        EXPECT_EQ(std::distance(fs::directory_iterator(other), fs::directory_iterator()), 1);
        // This folder lies outside the fixture's own, so the test has to remove it itself.
        fs::remove_all(other);
    }

    // The three sources stand in order of precedence. A null pointer is a variable or entry that
    // does not exist, an empty string one that is set to nothing.
    struct LocateCase {
        const char* name;
        const char* xdgCacheHome;
        const char* home;
        const char* passwdHome;
        const char* expected;
    };

    class LocateTest : public testing::TestWithParam<LocateCase> { };

    TEST_P(LocateTest, FollowsTheEnvironmentThenThePasswordDatabase)
    {
        // The values go in as arguments, so the cases need not change this process's environment.
        const LocateCase& c = GetParam();
        EXPECT_EQ(CacheFolder::locate(c.xdgCacheHome, c.home, c.passwdHome), fs::path(c.expected));
    }

    // A source counts only when it is an absolute path, else the next one is tried. An XDG folder
    // gets just "/tonvale" appended, a home folder "/.cache/tonvale". In "relativeHome" both ""
    // and "ann" are passed over and the password entry's /home/pw wins; with no source at all /tmp
    // takes the place of the home.
    INSTANTIATE_TEST_SUITE_P(Values, LocateTest,
        testing::Values(LocateCase { "xdg", "/x/cache", "/home/ann", "/home/pw", "/x/cache/tonvale" },
            LocateCase { "relativeXdgIsIgnored", "cache", "/home/ann", "/home/pw", "/home/ann/.cache/tonvale" },
            LocateCase { "noHome", nullptr, nullptr, "/home/pw", "/home/pw/.cache/tonvale" },
            LocateCase { "relativeHome", "", "ann", "/home/pw", "/home/pw/.cache/tonvale" },
            LocateCase { "nothing", nullptr, nullptr, nullptr, "/tmp/.cache/tonvale" }),
        [](const auto& info) { return std::string(info.param.name); });

    TEST_F(StorageTest, CacheFileIsPrivateWhateverTheUmaskAndLockedWhileTheRecordingLives)
    {
        // With an empty mask the system strips no permission bits, so the modes checked below are
        // exactly those the code asked for. The mask belongs to the whole process and is put back
        // before any assertion can leave the test.
        const mode_t mask = ::umask(0);
        auto file = RecordingFile::create({ 44100, 2 });
        ::umask(mask);
        ASSERT_TRUE(file.has_value());
        struct stat status { };
        ASSERT_EQ(::stat((*file)->path().c_str(), &status), 0);
        // The mask 07777 also covers the set-user-ID, set-group-ID and sticky bits, so a stray one
        // of those fails the test too.
        EXPECT_EQ(status.st_mode & 07777, 0600u);
        ASSERT_EQ(::stat((folder / "cache" / "tonvale").c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0700u);

        // flock belongs to the open file description: a second one is refused.
        const int other = ::open((*file)->path().c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        // Even a shared lock is refused, which shows that the recording holds an exclusive one.
        // LOCK_NB makes the call fail at once where it would otherwise wait for as long as the
        // recording lives.
        EXPECT_NE(::flock(other, LOCK_SH | LOCK_NB), 0);
        EXPECT_EQ(errno, EWOULDBLOCK);
        // This resets the owning pointer inside the result and so destroys the recording. Its lock
        // goes with it, and the descriptor opened above can now take an exclusive lock.
        file->reset();
        EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
        ::close(other);
    }

    TEST_F(StorageTest, OwnFolderWithAWideModeIsTightened)
    {
        // This is the path the recording will use, made beforehand. The mode is then set with
        // chmod because the one create_directories gives depends on the umask.
        const fs::path cache = folder / "cache" / "tonvale";
        fs::create_directories(cache);
        ::chmod(cache.c_str(), 0755);
        ASSERT_TRUE(RecordingFile::create({ 44100, 2 }).has_value());
        struct stat status { };
        ASSERT_EQ(::stat(cache.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0700u);
    }

    // One way to make the cache folder unacceptable, with the words the refusal must use for it.
    struct RefusalCase {
        const char* name;
        // Spoils the cache folder; false when that cannot be done here.
        std::function<bool(const fs::path& cache)> spoil;
        // The part of the message between the folder's path and the closing full stop.
        const char* what;
    };

    class CacheFolderRefusalTest : public StorageTest, public testing::WithParamInterface<RefusalCase> { };

    TEST_P(CacheFolderRefusalTest, RefusesTheFolderAndSaysWhy)
    {
        const fs::path cache = folder / "cache" / "tonvale";
        // Runs in a child because a case may drop capabilities, which would otherwise stay lost
        // for the tests after it. The outcome comes back as text: "skip", "created" with a path,
        // or the error and its explanation.
        const std::string result = inChild([&]() -> std::string {
            if (!GetParam().spoil(cache))
                return "skip";
            auto file = RecordingFile::create({ 44100, 2 });
            if (file)
                return "created " + (*file)->path().string();
            // The explanation is fetched in the child, in the same process where the creation
            // failed.
            return toString(file.error()) + " " + CacheFolder::problem();
        });
        if (result == "skip")
            GTEST_SKIP() << "cannot make that folder here";
        EXPECT_EQ(result,
            "MCIERR_CACHE_FOLDER_REFUSED (512) The cache folder " + cache.string() + " " + GetParam().what + ".");
        // The lookup follows a symbolic link, so in that case it inspects the folder the link
        // points to. Where the cache path is a plain file, exists simply reports false.
        EXPECT_FALSE(fs::exists(cache / "recording")) << "nothing was made in it";
    }

    INSTANTIATE_TEST_SUITE_P(Folders, CacheFolderRefusalTest,
        testing::Values(RefusalCase { "symbolicLink",
                            [](const fs::path& cache) {
                                // The link leads to a real folder, so being a link is the one
                                // thing wrong with the path.
                                fs::create_directories(cache.parent_path() / "elsewhere");
                                fs::create_directory_symlink(cache.parent_path() / "elsewhere", cache);
                                return true;
                            },
                            "is a symbolic link" },
            RefusalCase { "anotherUsers",
                [](const fs::path& cache) {
                    fs::create_directories(cache);
                    // Giving a folder away takes root, so for an ordinary user this yields false
                    // and the case is skipped.
                    return ::geteuid() == 0 && ::chown(cache.c_str(), 65534, 65534) == 0;
                },
                "belongs to another user" },
            RefusalCase { "notWritable",
                [](const fs::path& cache) {
                    fs::create_directories(cache);
                    ::chmod(cache.c_str(), 0500);
                    // Mode bits do not stop root while it holds the capabilities that override
                    // them, so root has to drop those first. An ordinary user is already bound by
                    // the 0500 mode.
                    return ::geteuid() != 0 || dropFileCapabilities();
                },
                "cannot be written" },
            RefusalCase { "notAFolder",
                [](const fs::path& cache) {
                    fs::create_directories(cache.parent_path());
                    // The parent exists but the last part of the path is a file, so the path is
                    // there and still cannot serve as a folder.
                    writeText(cache, "a file");
                    return true;
                },
                "is not a folder" }),
        [](const auto& info) { return std::string(info.param.name); });

    // A recording that merely goes, as at the program's end, stays whole; discard removes it.
    TEST_F(StorageTest, DestroyedRecordingKeepsAReadableFileAndDiscardRemovesIt)
    {
        fs::path kept;
        {
            // The recording ends by leaving this scope, with neither a save nor a discard.
            auto file = recordingOf(30000);
            kept = file->path();
        }
        WavContents wav = readWav(kept);
        EXPECT_EQ(wav.frames(), 30000);
        EXPECT_GT(toneShare(wav, 440), 0.9);

        // A second recording is made while the first one's file is still in the folder. Discarding
        // it must remove its own file and leave the kept one in place.
        auto file = recordingOf(100);
        const fs::path discarded = file->path();
        file->discard();
        EXPECT_FALSE(fs::exists(discarded));
        EXPECT_TRUE(fs::exists(kept));
    }

    struct NameCase {
        std::size_t length;
        FileSave::Method method;
    };

    class NameLengthTest : public StorageTest, public testing::WithParamInterface<NameCase> { };

    TEST_P(NameLengthTest, SavesAnyNameThatFitsAndNothingIsLeftBeside)
    {
        const fs::path target = folder / "saved" / std::string(GetParam().length, 'n');
        fs::create_directories(target.parent_path());
        // The name is already taken, and link() refuses an existing name, so both methods have to
        // replace a file and not merely create one.
        writeText(target, "earlier take");
        auto file = recordingOf(4410);
        ASSERT_TRUE(file->saveTo(target, GetParam().method).has_value()) << file->lastErrorText();
        EXPECT_EQ(file->lastErrorText(), "");
        EXPECT_EQ(readWav(target).frames(), 4410);
        // The one entry is the target itself; a temporary file left behind would make it two.
        EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 1);
        // A saved file is the user's, with the mode a new file of theirs gets, not the cache's 0600.
        const mode_t mask = ::umask(022);
        ::umask(mask);
        struct stat status { };
        ASSERT_EQ(::stat(target.c_str(), &status), 0);
        // The mask can be read only by setting another, which is why it is set and restored above.
        // With a mask of 022 the expected mode is 0644.
        EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
    }

    // 255 bytes is the usual limit for one name on Linux file systems. Names of 250 and 255 bytes
    // leave five and no bytes to spare, so a temporary name made by lengthening the target's would
    // not fit.
    INSTANTIATE_TEST_SUITE_P(Lengths, NameLengthTest,
        testing::Values(NameCase { 1, FileSave::Method::LinkOrCopy }, NameCase { 200, FileSave::Method::LinkOrCopy },
            NameCase { 250, FileSave::Method::LinkOrCopy }, NameCase { 255, FileSave::Method::LinkOrCopy },
            NameCase { 1, FileSave::Method::Copy }, NameCase { 200, FileSave::Method::Copy },
            NameCase { 250, FileSave::Method::Copy }, NameCase { 255, FileSave::Method::Copy }),
        [](const auto& info) {
            // Length and method together keep the test names distinct, as gtest requires, for
            // instance "200_copied".
            return std::to_string(info.param.length)
                + (info.param.method == FileSave::Method::Copy ? "_copied" : "_linked");
        });

    TEST_F(StorageTest, NameOfMoreThan255BytesIsRefusedAsTooLong)
    {
        const fs::path saved = folder / "saved";
        fs::create_directories(saved);
        auto file = recordingOf(4410);
        // The same recording is used for both attempts, so a refused save must leave it able to
        // try again. One byte over the limit is enough for the refusal.
        for (FileSave::Method method : { FileSave::Method::LinkOrCopy, FileSave::Method::Copy }) {
            EXPECT_EQ(file->saveTo(saved / std::string(256, 'n'), method), std::unexpected(Error::FileNotSaved));
            EXPECT_EQ(file->lastErrorText(), "File name too long");
        }
        EXPECT_TRUE(fs::is_empty(saved));
    }

    // Each case runs in a child of its own: it changes the process (limits, capabilities, mounts).
    struct FailureCase {
        const char* name;
        // Sets the fault up and returns the recording's last error text; "skip" when it cannot.
        std::function<std::string(const fs::path& folder)> provoke;
        // The whole text the child must return, compared exactly.
        const char* expected;
    };

    // Appends until the file is refused, lifts `lift`, and saves what was written.
    std::string recordUntilRefused(const fs::path& folder, const std::function<void()>& lift)
    {
        auto file = RecordingFile::create({ 44100, 2 });
        if (!file)
            return "not created: " + CacheFolder::problem();
        // A tenth of a second, 4410 frames or 17640 bytes. Small blocks let the fault strike after
        // many complete ones, so there is something to save.
        const auto block = sine(440, 44100, 2, 4410);
        // The first refused append ends the loop. The bound of 1000 blocks, about 17.6 million
        // bytes, lies far above the limits used below and keeps the loop finite should no refusal
        // come. Under a limit of 300000 bytes at most 17 whole blocks, 299880 bytes, can fit.
        for (int i = 0; i < 1000 && (*file)->append(block.data(), 4410); ++i) { }
        // Taken before the save, because a failing save puts its own reason in the same place.
        const std::string why = (*file)->lastErrorText();
        lift();
        const std::uint64_t counted = (*file)->frames();
        if (!(*file)->saveTo(folder / "kept.wav"))
            return why + "; save failed: " + (*file)->lastErrorText();
        const auto saved = std::uint64_t(readWav(folder / "kept.wav").frames());
        // The last, partly written block may be in the file without being counted.
        const bool whole = counted > 0 && saved >= counted && saved < counted + 4410;
        return why + (whole ? "; saved whole" : "; saved " + std::to_string(saved) + " of " + std::to_string(counted));
    }

    class FailureTextTest : public StorageTest, public testing::WithParamInterface<FailureCase> { };

    TEST_P(FailureTextTest, SaysWhyInWords)
    {
        const std::string result = inChild([&] {
            CacheFolder::relocate();
            return GetParam().provoke(folder.path());
        });
        if (result == "skip")
            GTEST_SKIP() << "that fault cannot be made here";
        EXPECT_EQ(result, GetParam().expected);
    }

    INSTANTIATE_TEST_SUITE_P(Faults, FailureTextTest,
        testing::Values(FailureCase { "missingFolder",
                            [](const fs::path& folder) {
                                auto file = RecordingFile::create({ 44100, 2 });
                                // The folder "gone" is never made, so the save fails on the
                                // missing parent.
                                EXPECT_FALSE((*file)->saveTo(folder / "gone" / "take.wav").has_value());
                                return (*file)->lastErrorText();
                            },
                            "No such folder" },
            FailureCase { "readOnlyFolder",
                [](const fs::path& folder) -> std::string {
                    fs::create_directories(folder / "locked");
                    ::chmod((folder / "locked").c_str(), 0555);
                    // Root would write here in spite of the 0555 mode, so it must lose its file
                    // capabilities before the save. The recording itself still works, since its
                    // cache folder belongs to the same user.
                    if (::geteuid() == 0 && !dropFileCapabilities())
                        return "skip";
                    auto file = RecordingFile::create({ 44100, 2 });
                    EXPECT_FALSE((*file)->saveTo(folder / "locked" / "take.wav").has_value());
                    return (*file)->lastErrorText();
                },
                "Permission denied" },
            FailureCase { "fileSizeLimit",
                [](const fs::path& folder) {
                    ::signal(SIGXFSZ, SIG_IGN);
                    // With SIGXFSZ ignored, a write past the limit fails with an error; by default
                    // the signal would end the process before it could report anything.
                    rlimit limit {};
                    ::getrlimit(RLIMIT_FSIZE, &limit);
                    // Just the soft limit is lowered. The hard limit stays, so an unprivileged
                    // process may raise the soft one again.
                    const rlimit small { 300000, limit.rlim_max };
                    ::setrlimit(RLIMIT_FSIZE, &small);
                    // The old limit must be back before the save, as it would also apply to any
                    // copy that is written.
                    return recordUntilRefused(folder, [&] { ::setrlimit(RLIMIT_FSIZE, &limit); });
                },
                "File too large; saved whole" },
            FailureCase { "fullDisk",
                [](const fs::path& folder) -> std::string {
                    // The small file system is mounted over the cache's parent, so the recording
                    // fills it while the rest of the test folder keeps its space.
                    if (!mountPrivateTmpfs(folder / "cache", "size=512k"))
                        return "skip";
                    // Nothing needs lifting: kept.wav goes to the folder outside the mount. That
                    // is another file system, so this save has to copy from a disk that is still
                    // full.
                    return recordUntilRefused(folder, [] {});
                },
                "No space left on device; saved whole" }),
        [](const auto& info) { return std::string(info.param.name); });

    // A copy stopped by a signal leaves the target as it was and no temporary beside it.
    TEST_F(StorageTest, InterruptedCopyFailsAndLeavesTheTargetAlone)
    {
        const fs::path saved = folder / "saved";
        fs::create_directories(saved);
        writeText(saved / "take.wav", "earlier take");
        const std::string result = inChild([&]() -> std::string {
            auto file = recordingOf(44100);
            // Another file system where one can be made, else the copy is forced.
            const bool otherFileSystem = mountPrivateTmpfs(saved, "size=4m");
            // The mount hides the file written before it, so the earlier take is written again on
            // the new file system.
            if (otherFileSystem)
                writeText(saved / "take.wav", "earlier take");
            ::signal(SIGTERM, [](int) { interruptSaves(); });
            ::raise(SIGTERM);
            // raise returns after the handler has run, so the interruption is already requested
            // when the save starts and no timing is involved. On the same file system LinkOrCopy
            // could succeed with a link and have no copy to interrupt, hence the forced Copy
            // there.
            const auto put = file->saveTo(
                saved / "take.wav", otherFileSystem ? FileSave::Method::LinkOrCopy : FileSave::Method::Copy);
            const Error error = put ? Error::None : put.error();
            const auto left = std::distance(fs::directory_iterator(saved), fs::directory_iterator());
            // One string carries all four findings out of the child: the error, its text, the
            // target's content and the number of entries, where 1 means the target alone.
            return toString(error) + "|" + file->lastErrorText() + "|" + readText(saved / "take.wav") + "|"
                + std::to_string(left);
        });
        EXPECT_EQ(result, "MCIERR_FILE_NOT_SAVED (286)|The save was interrupted.|earlier take|1");
    }

    // Chunk images: (bytes, expected data chunk size).
    std::string chunk(const std::string& id, const std::string& body)
    {
        // Builds a RIFF chunk: a four-byte id, the body size as four little-endian bytes, then the
        // body. A body of 100 bytes gives the size bytes 64 00 00 00 in hexadecimal.
        std::string out = id;
        std::uint32_t size = static_cast<std::uint32_t>(body.size());
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>(size >> (8 * i) & 0xff);
        out += body;
        // An odd body is followed by a pad byte that the size does not count, so "abc" has size 3
        // but takes 12 bytes with its header.
        if (body.size() % 2)
            out += '\0';
        return out;
    }

    // Eight little-endian bytes, the form of the sizes in an RF64 file's ds64 chunk.
    std::string le64(std::uint64_t value)
    {
        std::string out;
        for (int i = 0; i < 8; ++i)
            out += static_cast<char>(value >> (8 * i) & 0xff);
        return out;
    }

    struct ChunkCase {
        std::string name;
        // A std::string because the images contain zero bytes. Literals with \0 in them need the s
        // suffix, or they would end at the first zero.
        std::string bytes;
        std::int64_t dataSize;
    };

    class DataChunkTest : public testing::TestWithParam<ChunkCase> { };

    TEST_P(DataChunkTest, FindsTheDataChunk)
    {
        TempFolder folder;
        writeText(folder / "x.wav", GetParam().bytes);
        int fd = ::open((folder / "x.wav").c_str(), O_RDONLY);
        EXPECT_EQ(WavReader::dataChunkSize(fd), GetParam().dataSize);
        ::close(fd);
    }

    // The body is filler: these cases look for the data chunk and do not depend on a valid format.
    const std::string fmt = chunk("fmt ", std::string(16, '\1'));
    // "oddChunkBefore" finds the next id only if the pad byte is skipped. "truncated" claims
    // 0x2710, 10000 bytes, but 30 follow, so 30 is the answer. In "rf64" the size field is all
    // ones and the real size, 6, is the second value in ds64. Its "abcdef" must stay a separate
    // literal, as joined to \xff its letters would be read as part of the hexadecimal escape. -1
    // means no data chunk was found.
    INSTANTIATE_TEST_SUITE_P(Images, DataChunkTest,
        testing::Values(ChunkCase { "plain", "RIFF\0\0\0\0WAVE"s + fmt + chunk("data", std::string(100, 'x')), 100 },
            ChunkCase { "oddChunkBefore", "RIFF\0\0\0\0WAVE"s + chunk("LIST", "abc") + fmt + chunk("data", "1234"), 4 },
            ChunkCase { "truncated", "RIFF\0\0\0\0WAVE"s + fmt + "data\x10\x27\0\0"s + std::string(30, 'x'), 30 },
            ChunkCase { "rf64",
                "RF64\xff\xff\xff\xffWAVE" + chunk("ds64", le64(0) + le64(6) + le64(0)) + fmt + "data\xff\xff\xff\xff"
                    + "abcdef",
                6 },
            ChunkCase { "noData", "RIFF\0\0\0\0WAVE"s + fmt, -1 },
            ChunkCase { "notWave", "RIFF\0\0\0\0AVI "s + fmt, -1 },
            ChunkCase { "text", "hello, this is not a sound file at all", -1 }, ChunkCase { "empty", "", -1 }),
        [](const auto& info) { return info.param.name; });

    TEST(WavReaderTest, RefusesWhatIsNotAReadableWavFile)
    {
        TempFolder folder;
        // Another container than those a recording is saved as.
        writeWav(folder / "sound.aiff", 8000, 1, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, sine(440, 8000, 1, 800));
        // The chunks are well formed, but every field of the format is zero, so there is no usable
        // channel count or rate.
        writeText(
            folder / "broken.wav", "RIFF\x24\0\0\0WAVE"s + chunk("fmt ", std::string(16, '\0')) + chunk("data", "xx"));
        EXPECT_EQ(WavReader::open(folder / "missing.wav").error(), Error::FileNotFound);
        // A folder and a device exist but give no file content to read, which is FileRead;
        // InvalidFile is for a readable file with the wrong content.
        EXPECT_EQ(WavReader::open(folder.path()).error(), Error::FileRead);
        EXPECT_EQ(WavReader::open(folder / "sound.aiff").error(), Error::InvalidFile);
        EXPECT_EQ(WavReader::open(folder / "broken.wav").error(), Error::InvalidFile);
        EXPECT_EQ(WavReader::open("/dev/null").error(), Error::FileRead);
        // Refusals close what they opened.
        auto openFiles
            = [] { return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()); };
        // Listing the descriptors opens one itself, but it does so in both counts, so the
        // comparison holds.
        auto before = openFiles();
        // Forty refusals in all, so even a descriptor leaked by just one of the two kinds would
        // raise the count by 20.
        for (int i = 0; i < 20; ++i) {
            EXPECT_FALSE(WavReader::open(folder / "sound.aiff").has_value());
            EXPECT_FALSE(WavReader::open(folder / "broken.wav").has_value());
        }
        EXPECT_EQ(openFiles(), before);
    }

} // namespace
} // namespace tv::mci::test
