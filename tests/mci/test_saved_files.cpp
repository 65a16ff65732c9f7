// Saved recordings as the readers people use see them: Python's wave module, soxi and ffprobe
// read a saved WAV with its plain PCM header, linked or copied, and a file that outgrows a RIFF
// size keeps its RF64 header and reads back; a name ending in .flac, .opus, .ogg, .oga or .mp3
// saves that kind, which the readers and playback read with its rate, channels and length; a
// failed or cancelled encoding keeps the take.
#include "mci/FileSave.h"
#include "mci/PlainWavHeader.h"
#include "mci/SaveProgress.h"
#include "mci/SavedFormat.h"
#include "mci/WavReader.h"
#include "support/PrivateCacheTest.h"
#include "support/SoundReaders.h"

#include <atomic>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tv::mci::test {
namespace {

    using namespace std::string_literals;
    using tonvale::test::ReaderView;

    // Saves recordings of a known tone and checks them by their header bytes, through outside
    // programs and with the program's own reader. Plain WAV saves run once per save method, sparse
    // files around the RIFF limit go straight to FileSave::put, and the encoded kinds come from a
    // table of endings, codecs and rates. The little-endian helpers read and build the header
    // fields. The last tests cover the choice of format by name, a save that fails and one
    // cancelled from another thread, after which the recording must still be whole.
    std::uint32_t le32At(const std::string& bytes, std::size_t at)
    {
        // Unsigned bytes keep values from 0x80 up from turning negative, and the top byte is
        // widened before its shift so that it cannot overflow an int. The bytes 44 AC 00 00 give
        // 44100. The caller makes sure that four bytes follow `at`.
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
    }

    std::string le16(std::uint16_t v)
    {
        return { char(v & 0xFF), char(v >> 8) };
    }
    std::string le32(std::uint32_t v)
    {
        // Low half first, each half low byte first: 176400 is 0x0002B110 and becomes 10 B1 02 00.
        // le64 joins two of these in the same way.
        return le16(std::uint16_t(v)) + le16(std::uint16_t(v >> 16));
    }
    std::string le64(std::uint64_t v)
    {
        return le32(std::uint32_t(v)) + le32(std::uint32_t(v >> 32));
    }

    // One outside program and the function that runs it; `program` is what is looked for before
    // `read` is called.
    struct Reader {
        const char* name;
        ReaderView (*read)(const std::filesystem::path&);
        const char* program;
    };
    const Reader readers[] = {
        { "python3 wave", tonvale::test::pythonWave, "/usr/bin/python3" },
        { "soxi", tonvale::test::soxi, "soxi" },
        { "ffprobe", tonvale::test::ffprobe, "ffprobe" },
    };
    // Each reader's own word for 16-bit PCM, matched to `readers` by index, so both arrays must
    // keep the same order and length.
    const std::string pcmCodec[] = { "pcm_s16", "wav", "pcm_s16le" };

    // A program that is not installed is a failure, not a skip, but the loop goes on to the next
    // one. A file that a reader rejects ends the loop; that assertion returns only from this
    // helper, and the calling test continues.
    void expectEveryReaderSees(const fs::path& file, int rate, int channels, double seconds)
    {
        for (std::size_t i = 0; i < std::size(readers); ++i) {
            if (!tonvale::test::haveProgram(readers[i].program)) {
                ADD_FAILURE() << readers[i].program << " is not installed";
                continue;
            }
            const ReaderView view = readers[i].read(file);
            ASSERT_TRUE(view.ok) << readers[i].name << ": " << view.said;
            EXPECT_EQ(view.codec, pcmCodec[i]) << readers[i].name;
            EXPECT_EQ(view.rate, rate) << readers[i].name;
            EXPECT_EQ(view.channels, channels) << readers[i].name;
            EXPECT_NEAR(view.seconds, seconds, 0.001) << readers[i].name;
        }
    }

    class SavedWavTest : public PrivateCacheTest, public testing::WithParamInterface<FileSave::Method> { };

    TEST_P(SavedWavTest, HasThePlainPcmHeaderEveryReaderKnows)
    {
        auto file = recordingOf(22050);
        const fs::path target = folder / "take 1.wav";
        ASSERT_TRUE(file->saveTo(target, GetParam()).has_value());
        const std::string bytes = readText(target);
        // Guards the reads at fixed offsets below, which need the 44 bytes of a plain header.
        ASSERT_GT(bytes.size(), 44u);
        EXPECT_EQ(bytes.substr(0, 4), "RIFF");
        // A RIFF size leaves out its own tag and size field: 22050 frames of 4 bytes after a
        // 44-byte header make a file of 88244 bytes and a size of 88236.
        EXPECT_EQ(le32At(bytes, 4), bytes.size() - 8);
        EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(le32At(bytes, 16), 16u);
        // The four bytes at 20 hold the format tag and then the channel count. The mask leaves the
        // tag, 1 for PCM, where the extensible header of the sparse files has 0xFFFE.
        EXPECT_EQ(le32At(bytes, 20) & 0xFFFF, 1u);
        expectEveryReaderSees(target, 44100, 2, 0.5);

        WavContents wav = readWav(target);
        EXPECT_EQ(wav.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        EXPECT_EQ(wav.frames(), 22050);
        EXPECT_GT(toneShare(wav, 440), 0.9);
    }

    INSTANTIATE_TEST_SUITE_P(Methods, SavedWavTest,
        testing::Values(FileSave::Method::LinkOrCopy, FileSave::Method::Copy),
        [](const auto& info) { return info.param == FileSave::Method::Copy ? "copied"s : "linked"s; });

    // An RF64 file as the growing recording has it, its data left as a hole so that sizes around
    // 4 GiB cost no disk.
    constexpr std::uint64_t rf64DataOffset = 104;

    void writeSparseRf64(const fs::path& path, std::uint64_t dataBytes)
    {
        // Two channels of 16 bits make 4 bytes a frame, so `dataBytes` must be a multiple of 4 for
        // the frame count to match the data.
        const std::uint64_t frames = dataBytes / 4;
        // The body of a 40-byte fmt chunk. The s suffix keeps the zero bytes inside the last
        // literal, which would otherwise end at the first of them.
        const std::string extensible = le16(0xFFFE) + le16(2) + le32(44100) + le32(176400) + le16(4) + le16(16)
            + le16(22) + le16(16) + le32(3) + le16(1) + "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71"s;
        // In RF64 a 32-bit size of 0xFFFFFFFF sends the reader to the 64-bit sizes in ds64. The
        // first of those counts the file without its leading 8 bytes, so 96 plus the data.
        const std::string header = "RF64"s + le32(0xFFFFFFFF) + "WAVE" + "ds64" + le32(28)
            + le64(rf64DataOffset - 8 + dataBytes) + le64(dataBytes) + le64(frames) + le32(0) + "fmt " + le32(40)
            + extensible + "data" + le32(0xFFFFFFFF);
        ASSERT_EQ(header.size(), rf64DataOffset);
        writeText(path, header);
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(rf64DataOffset + dataBytes)), 0);
    }

    // `kept` is the tag the saved file must begin with: RIFF once the header was made plain, RF64
    // where it had to stay.
    struct SizeCase {
        const char* name;
        std::uint64_t dataBytes;
        const char* kept;
    };

    class RiffLimitTest : public PrivateCacheTest, public testing::WithParamInterface<SizeCase> { };

    TEST_P(RiffLimitTest, OnlyAFileThatFitsARiffSizeGetsThePlainHeader)
    {
        const fs::path source = folder / "recording.wav";
        writeSparseRf64(source, GetParam().dataBytes);
        const fs::path target = folder / "long take.wav";
        std::string reason;
        ASSERT_TRUE(FileSave::put(source, target, reason).has_value()) << reason;
        // Reads just the tag, since the larger cases are files of about 4 GiB that should not be
        // loaded whole.
        std::string head(4, '\0');
        std::ifstream(target, std::ios::binary).read(head.data(), 4);
        EXPECT_EQ(head, GetParam().kept);

        SF_INFO info {};
        SNDFILE* file = sf_open(target.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        EXPECT_EQ(info.frames, static_cast<sf_count_t>(GetParam().dataBytes / 4));
        EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, head == "RIFF" ? SF_FORMAT_WAV : SF_FORMAT_RF64);
        sf_close(file);
        const double seconds = static_cast<double>(GetParam().dataBytes / 4) / 44100;
        if (head == "RIFF") {
            expectEveryReaderSees(target, 44100, 2, seconds);
        } else {
            // Python's wave module accepts only files that begin with RIFF, so the check with all
            // readers does not apply to an RF64 file.
            const ReaderView view = tonvale::test::ffprobe(target);
            ASSERT_TRUE(view.ok) << view.said;
            EXPECT_EQ(view.codec, "pcm_s16le");
            EXPECT_NEAR(view.seconds, seconds, 0.001);
        }
    }

    // The last whole frame whose file still fits a RIFF size, and one frame more.
    constexpr std::uint64_t largestPlainData = (PlainWavHeader::largestRiffSize - (rf64DataOffset - 8)) / 4 * 4;

    // The two middle cases lie one frame apart on either side of the limit. In the last, 2^32 + 4
    // bytes would wrap to 4 in a 32-bit size, the same as the small case, so a check on a
    // truncated size would wrongly give it a plain header.
    INSTANTIATE_TEST_SUITE_P(Sizes, RiffLimitTest,
        testing::Values(SizeCase { "small", 4, "RIFF" }, SizeCase { "largest_riff", largestPlainData, "RIFF" },
            SizeCase { "one_frame_more", largestPlainData + 4, "RF64" },
            SizeCase { "four_gib_and_a_frame", (std::uint64_t(1) << 32) + 4, "RF64" }),
        [](const auto& info) { return std::string(info.param.name); });

    struct EncodedCase {
        const char* name;
        const char* ending;
        const char* codec;
        // soxi's word for the kind; empty where Debian's sox has no reader for it.
        const char* soxType;
        // The rate the saved file must report. Opus has 48000 although the take is recorded at
        // 44100, so its two seconds count 96000 frames and not 88200.
        int rate;
    };

    class EncodedSaveTest : public PrivateCacheTest, public testing::WithParamInterface<EncodedCase> { };

    // Lossy encoders pad the end to whole frames of their own (an MP3 frame is 26 ms here).
    constexpr double lengthTolerance = 0.05;

    TEST_P(EncodedSaveTest, TheNameChoosesTheKindAndEveryReaderAgrees)
    {
        const EncodedCase& c = GetParam();
        auto file = recordingOf(88200);
        const fs::path target = folder / ("take 1"s + c.ending);
        ASSERT_TRUE(file->saveTo(target).has_value()) << file->lastErrorText();
        // Encoded into a file of its own; the cache file still holds the take.
        struct stat saved {
        }, cached {};
        ASSERT_EQ(::stat(target.c_str(), &saved), 0);
        ASSERT_EQ(::stat(file->path().c_str(), &cached), 0);
        // Different inodes show that the target is no hard link to the cache file, as a linked WAV
        // save may be.
        EXPECT_NE(saved.st_ino, cached.st_ino);
        EXPECT_EQ(readWav(file->path()).frames(), 88200);

        const ReaderView probe = tonvale::test::ffprobe(target);
        ASSERT_TRUE(probe.ok) << probe.said;
        EXPECT_EQ(probe.codec, c.codec);
        EXPECT_EQ(probe.rate, c.rate);
        EXPECT_EQ(probe.channels, 2);
        EXPECT_NEAR(probe.seconds, 2.0, lengthTolerance);
        if (*c.soxType) {
            const ReaderView sox = tonvale::test::soxi(target);
            ASSERT_TRUE(sox.ok) << sox.said;
            EXPECT_EQ(sox.codec, c.soxType);
            EXPECT_EQ(sox.rate, c.rate);
            EXPECT_EQ(sox.channels, 2);
            EXPECT_NEAR(sox.seconds, 2.0, lengthTolerance);
        }

        auto reader = WavReader::open(target);
        ASSERT_TRUE(reader.has_value());
        EXPECT_FALSE((*reader)->isWave());
        EXPECT_EQ((*reader)->format().sampleRate, unsigned(c.rate));
        // Divided by the file's own rate, so the same two seconds hold for Opus as for the other
        // kinds.
        EXPECT_NEAR(double((*reader)->frames()) / c.rate, 2.0, lengthTolerance);
        // For an encoded file the data size is that of the whole file on disk, not of the decoded
        // samples.
        EXPECT_EQ((*reader)->dataBytes(), std::uint64_t(saved.st_size));
        const WavContents decoded = readWav(target);
        EXPECT_GT(toneShare(decoded, 440), 0.9);
    }

    INSTANTIATE_TEST_SUITE_P(Kinds, EncodedSaveTest,
        testing::Values(EncodedCase { "flac", ".flac", "flac", "flac", 44100 },
            EncodedCase { "flac_capitals", ".FLAC", "flac", "flac", 44100 },
            EncodedCase { "opus", ".opus", "opus", "", 48000 },
            EncodedCase { "vorbis", ".ogg", "vorbis", "vorbis", 44100 },
            EncodedCase { "vorbis_oga", ".oga", "vorbis", "vorbis", 44100 },
            EncodedCase { "mp3", ".mp3", "mp3", "mp3", 44100 }),
        [](const auto& info) { return std::string(info.param.name); });

    TEST(SavedFormatTest, TheEndingChoosesAndTheDefaultCoversTheRest)
    {
        EXPECT_EQ(formatFor("/music/take.wav"), SavedFormat::Wav);
        EXPECT_EQ(formatFor("/music/take.Opus"), SavedFormat::OggOpus);
        EXPECT_EQ(formatFor("/music/take.oga"), SavedFormat::OggVorbis);
        EXPECT_EQ(formatFor("/music/take"), SavedFormat::Wav);
        // Only the last ending counts, and .txt names no kind, so the default applies.
        EXPECT_EQ(formatFor("/music/take.flac.txt"), SavedFormat::Wav);
        // The default decides for names without a known ending; a known one, .wav included, still
        // wins over it.
        setDefaultFormat(SavedFormat::Flac);
        EXPECT_EQ(formatFor("/music/take"), SavedFormat::Flac);
        EXPECT_EQ(formatFor("/music/take.wav"), SavedFormat::Wav);
        EXPECT_EQ(formatFor("/music/take.mp3"), SavedFormat::Mp3);
        // The setting outlasts this test, so it is put back to the WAV that the first checks
        // found.
        setDefaultFormat(SavedFormat::Wav);
        for (SavedFormat format :
            { SavedFormat::Wav, SavedFormat::Flac, SavedFormat::OggOpus, SavedFormat::OggVorbis, SavedFormat::Mp3 })
            EXPECT_EQ(formatNamed(formatName(format)), format);
        EXPECT_EQ(formatNamed("FLAC"), SavedFormat::Flac);
        EXPECT_EQ(formatNamed("aiff"), std::nullopt);
    }

    using EncodedFailureTest = PrivateCacheTest;

    // The same recording is saved again after the failure, which shows that a failed attempt does
    // not use up the take. FLAC is lossless, so the frame count is compared exactly, without the
    // tolerance of the lossy kinds.
    TEST_F(EncodedFailureTest, AFailedEncodingSaysWhyAndKeepsTheTake)
    {
        auto file = recordingOf(44100);
        EXPECT_EQ(file->saveTo(folder / "no such folder" / "take.flac"), std::unexpected(Error::FileNotSaved));
        EXPECT_EQ(file->lastErrorText(), "No such folder");
        EXPECT_TRUE(file->saveTo(folder / "take.flac").has_value());
        EXPECT_EQ(readWav(folder / "take.flac").frames(), 44100);
    }

    TEST_F(EncodedFailureTest, ACancelledEncodingLeavesNothingAndKeepsTheTake)
    {
        // Ten minutes, so that the encoding is still running when the cancel comes.
        auto file = RecordingFile::create({ 44100, 2 });
        ASSERT_TRUE(file.has_value());
        const auto second = sine(440, 44100, 2, 44100);
        for (int i = 0; i < 600; ++i)
            ASSERT_TRUE((*file)->append(second.data(), 44100));
        // Atomic because the saving thread writes them; `finished` is read here while that thread
        // still runs.
        std::atomic<Error> result { Error::None };
        std::atomic<bool> finished { false };
        std::thread save([&] {
            const auto saved = (*file)->saveTo(folder / "take.opus");
            result.store(saved ? Error::None : saved.error());
            finished = true;
        });
        // A total above zero shows that the encoding has begun, so the cancel meets a running
        // save. `finished` ends the wait if the save returns before reporting one, and the checks
        // below then fail instead of the test hanging.
        while (saveProgress().total == 0 && !finished)
            std::this_thread::yield();
        cancelSave();
        // The result, the error text and the folder are looked at only after the join, when the
        // save has returned and cleaned up.
        save.join();
        EXPECT_EQ(result.load(), Error::FileNotSaved);
        EXPECT_EQ((*file)->lastErrorText(), "The save was cancelled.");
        EXPECT_FALSE(fs::exists(folder / "take.opus"));
        // One entry is all that may remain; a partial file left under some other name would make
        // it two.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
        // All 26,460,000 frames must still be in the cache file, so the cancel cost nothing of the
        // take.
        EXPECT_EQ(readWav((*file)->path()).frames(), 44100 * 600);
    }

} // namespace
} // namespace tv::mci::test
