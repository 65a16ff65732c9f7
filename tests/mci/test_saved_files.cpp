// Saved recordings as the readers people use see them: Python's wave module, soxi and ffprobe
// read a saved WAV with its plain PCM header, linked or copied, and a file that outgrows a RIFF
// size keeps its RF64 header and reads back.
#include "mci/FileSave.h"
#include "mci/PlainWavHeader.h"
#include "support/PrivateCacheTest.h"
#include "support/SoundReaders.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

namespace tv::mci::test {
namespace {

    using namespace std::string_literals;
    using tonvale::test::ReaderView;

    std::uint32_t le32At(const std::string& bytes, std::size_t at)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
    }

    std::string le16(std::uint16_t v)
    {
        return { char(v & 0xFF), char(v >> 8) };
    }
    std::string le32(std::uint32_t v)
    {
        return le16(std::uint16_t(v)) + le16(std::uint16_t(v >> 16));
    }
    std::string le64(std::uint64_t v)
    {
        return le32(std::uint32_t(v)) + le32(std::uint32_t(v >> 32));
    }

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
    const std::string pcmCodec[] = { "pcm_s16", "wav", "pcm_s16le" };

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
        ASSERT_EQ(file->saveTo(target, GetParam()), Error::None);
        const std::string bytes = readText(target);
        ASSERT_GT(bytes.size(), 44u);
        EXPECT_EQ(bytes.substr(0, 4), "RIFF");
        EXPECT_EQ(le32At(bytes, 4), bytes.size() - 8);
        EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(le32At(bytes, 16), 16u);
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
        const std::uint64_t frames = dataBytes / 4;
        const std::string extensible = le16(0xFFFE) + le16(2) + le32(44100) + le32(176400) + le16(4) + le16(16)
            + le16(22) + le16(16) + le32(3) + le16(1) + "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71"s;
        const std::string header = "RF64"s + le32(0xFFFFFFFF) + "WAVE" + "ds64" + le32(28)
            + le64(rf64DataOffset - 8 + dataBytes) + le64(dataBytes) + le64(frames) + le32(0) + "fmt " + le32(40)
            + extensible + "data" + le32(0xFFFFFFFF);
        ASSERT_EQ(header.size(), rf64DataOffset);
        writeText(path, header);
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(rf64DataOffset + dataBytes)), 0);
    }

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
        ASSERT_EQ(FileSave::put(source, target, reason), Error::None) << reason;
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
            const ReaderView view = tonvale::test::ffprobe(target);
            ASSERT_TRUE(view.ok) << view.said;
            EXPECT_EQ(view.codec, "pcm_s16le");
            EXPECT_NEAR(view.seconds, seconds, 0.001);
        }
    }

    // The last whole frame whose file still fits a RIFF size, and one frame more.
    constexpr std::uint64_t largestPlainData = (PlainWavHeader::largestRiffSize - (rf64DataOffset - 8)) / 4 * 4;

    INSTANTIATE_TEST_SUITE_P(Sizes, RiffLimitTest,
        testing::Values(SizeCase { "small", 4, "RIFF" }, SizeCase { "largest_riff", largestPlainData, "RIFF" },
            SizeCase { "one_frame_more", largestPlainData + 4, "RF64" },
            SizeCase { "four_gib_and_a_frame", (std::uint64_t(1) << 32) + 4, "RF64" }),
        [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tv::mci::test
