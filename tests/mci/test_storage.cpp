// WAV storage: the growing recording file stays readable, saves land whole on the same and on
// another file system, and the data chunk size is read from the chunk headers.
#include "MciTestSupport.h"
#include "RecordingFile.h"
#include "WavReader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tv::mci::test {
namespace {

    using namespace std::string_literals;

    class StorageTest : public testing::Test {
    protected:
        void SetUp() override { ::setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1); }

        std::unique_ptr<RecordingFile> recordingOf(std::size_t frames)
        {
            auto file = RecordingFile::create({ 44100, 2 });
            EXPECT_TRUE(file.has_value());
            auto samples = sine(440, 44100, 2, frames);
            EXPECT_TRUE((*file)->append(samples.data(), frames));
            return std::move(*file);
        }

        TempFolder folder;
    };

    TEST_F(StorageTest, GrowingFileIsReadableAtAnyMoment)
    {
        auto file = RecordingFile::create({ 44100, 2 });
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ((*file)->path().parent_path(), folder / "cache" / "tonvale");
        auto samples = sine(440, 44100, 2, 15000);
        ASSERT_TRUE((*file)->append(samples.data(), 10000));
        EXPECT_EQ(readWav((*file)->path()).frames(), 10000);
        ASSERT_TRUE((*file)->append(samples.data() + 20000, 5000));
        WavContents wav = readWav((*file)->path());
        EXPECT_EQ(wav.frames(), 15000);
        EXPECT_GT(toneShare(wav, 440), 0.9);
    }

    TEST_F(StorageTest, SaveOnTheSameFileSystemLinksAndTheCacheFileGoesWithTheRecording)
    {
        fs::path cachePath;
        {
            auto file = recordingOf(4410);
            cachePath = file->path();
            ASSERT_EQ(file->saveTo(folder / "take.wav"), Error::None);
            struct stat saved {
            }, cached {};
            ::stat((folder / "take.wav").c_str(), &saved);
            ::stat(cachePath.c_str(), &cached);
            EXPECT_EQ(saved.st_ino, cached.st_ino);
            EXPECT_EQ(readText(folder / "take.wav").substr(0, 4), "RIFF");
        }
        EXPECT_FALSE(fs::exists(cachePath));
        EXPECT_EQ(readWav(folder / "take.wav").frames(), 4410);
    }

    TEST_F(StorageTest, SaveToAnotherFileSystemCopiesWhole)
    {
        struct stat here {
        }, shm {};
        if (::stat(folder.path().c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev
            || ::access("/dev/shm", W_OK) != 0)
            GTEST_SKIP() << "no second writable file system at /dev/shm";
        TempFolder unused;
        std::string pattern = "/dev/shm/tonvale-mci-XXXXXX";
        fs::path other = ::mkdtemp(pattern.data());
        auto file = recordingOf(22050);
        EXPECT_EQ(file->saveTo(other / "take.wav"), Error::None);
        EXPECT_EQ(readText(other / "take.wav"), readText(file->path()));
        EXPECT_EQ(std::distance(fs::directory_iterator(other), fs::directory_iterator()), 1);
        fs::remove_all(other);
    }

    // Chunk images: (bytes, expected data chunk size).
    std::string chunk(const std::string& id, const std::string& body)
    {
        std::string out = id;
        std::uint32_t size = static_cast<std::uint32_t>(body.size());
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>(size >> (8 * i) & 0xff);
        out += body;
        if (body.size() % 2)
            out += '\0';
        return out;
    }

    std::string le64(std::uint64_t value)
    {
        std::string out;
        for (int i = 0; i < 8; ++i)
            out += static_cast<char>(value >> (8 * i) & 0xff);
        return out;
    }

    struct ChunkCase {
        std::string name;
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

    const std::string fmt = chunk("fmt ", std::string(16, '\1'));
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
        writeWav(folder / "sound.flac", 8000, 1, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, sine(440, 8000, 1, 800));
        writeText(
            folder / "broken.wav", "RIFF\x24\0\0\0WAVE"s + chunk("fmt ", std::string(16, '\0')) + chunk("data", "xx"));
        EXPECT_EQ(WavReader::open(folder / "missing.wav").error(), Error::FileNotFound);
        EXPECT_EQ(WavReader::open(folder.path()).error(), Error::FileRead);
        EXPECT_EQ(WavReader::open(folder / "sound.flac").error(), Error::InvalidFile);
        EXPECT_EQ(WavReader::open(folder / "broken.wav").error(), Error::InvalidFile);
        EXPECT_EQ(WavReader::open("/dev/null").error(), Error::FileRead);
        // Refusals close what they opened.
        auto openFiles
            = [] { return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()); };
        auto before = openFiles();
        for (int i = 0; i < 20; ++i) {
            EXPECT_FALSE(WavReader::open(folder / "sound.flac").has_value());
            EXPECT_FALSE(WavReader::open(folder / "broken.wav").has_value());
        }
        EXPECT_EQ(openFiles(), before);
    }

} // namespace
} // namespace tv::mci::test
