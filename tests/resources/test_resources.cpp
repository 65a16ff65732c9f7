// The embedded pictures: present under their resource paths, with their sizes and formats, the
// button pictures keyed to grey 190,190,190, the skin covering the window outline, and the
// pictures drawn at twice the size matching theirs.
#include "ResourceBytes.h"

#include <QImage>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>

namespace {

// 190 is 0xbe. The alpha byte here is zero while QImage pixels carry one, so comparisons mask the
// pixel with 0xffffff first.
constexpr QRgb kKey = 0xbebebe;

// Reads a little-endian number of up to four bytes by going from the last byte back to the first,
// so the byte at `at` ends up lowest: cb 00 gives 203. Each byte is cast to unsigned, or 0xcb
// would be sign-extended and spoil the higher bits. The caller must have checked that the range
// lies inside the array.
std::uint32_t le(const QByteArray& b, qsizetype at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(b.at(at + i));
    return v;
}

// ARGB32 turns a GIF's transparent index into alpha 0, which the tests read with qAlpha. Bytes
// that do not decode give a null image, so callers compare sizes before they touch pixels.
QImage decoded(const QByteArray& bytes)
{
    return QImage::fromData(bytes).convertToFormat(QImage::Format_ARGB32);
}

struct GifInfo {
    int width = 0;
    int height = 0;
    std::optional<QRgb> transparentColour;
};

// Walks the blocks up to the first image and reports the colour the transparent index names in
// the colour table that image uses.
std::optional<GifInfo> parseGif(const QByteArray& b)
{
    // The signature takes 6 bytes and the screen descriptor 7, so the fixed offsets read below are
    // in range once 13 bytes are present.
    if (b.size() < 13 || !b.startsWith("GIF89a"))
        return std::nullopt;
    GifInfo info;
    info.width = static_cast<int>(le(b, 6, 2));
    info.height = static_cast<int>(le(b, 8, 2));
    const auto flags = static_cast<std::uint8_t>(b.at(10));
    qsizetype at = 13;
    qsizetype globalTable = -1;
    if (flags & 0x80) {
        globalTable = at;
        // The low three bits n stand for 2^(n+1) colours of three bytes: n = 7 gives 2 << 7 = 256
        // entries, or 768 bytes to step over.
        at += 3 * (2 << (flags & 7));
    }
    // The graphic control extension comes before the image it applies to, so its index is kept
    // until the image block is reached.
    std::optional<int> transparentIndex;
    while (at < b.size()) {
        const auto tag = static_cast<std::uint8_t>(b.at(at));
        if (tag == 0x21 && at + 1 < b.size()) {
            const auto label = static_cast<std::uint8_t>(b.at(at + 1));
            // After the label come the block size, the flags, a two-byte delay and the index. The
            // index counts only when the lowest flag bit is set.
            if (label == 0xf9 && at + 6 < b.size() && (b.at(at + 3) & 1))
                transparentIndex = static_cast<std::uint8_t>(b.at(at + 6));
            at += 2;
            // An extension's data is a chain of sub-blocks, each led by its length, and a zero
            // length ends it. A length of 200 moves on by 201 bytes; the step after the loop
            // passes the closing zero.
            while (at < b.size() && b.at(at) != 0)
                at += 1 + static_cast<std::uint8_t>(b.at(at));
            ++at;
        } else if (tag == 0x2c && at + 9 < b.size()) {
            const auto local = static_cast<std::uint8_t>(b.at(at + 9));
            // A local colour table directly follows the ten-byte image descriptor and takes the
            // place of the global one. With neither, the global value is still -1 and no colour is
            // looked up.
            const qsizetype table = (local & 0x80) ? at + 10 : globalTable;
            if (transparentIndex && table >= 0 && table + 3 * *transparentIndex + 2 < b.size()) {
                const qsizetype e = table + 3 * *transparentIndex;
                info.transparentColour = qRgb(static_cast<std::uint8_t>(b.at(e)),
                    static_cast<std::uint8_t>(b.at(e + 1)), static_cast<std::uint8_t>(b.at(e + 2)));
            }
            // The sizes are returned even when no colour was found, so a caller can tell a GIF
            // without transparency from bytes that are no GIF.
            return info;
        } else {
            // Also reached at the trailer byte or a block cut short, since in both cases no image
            // was found.
            return std::nullopt;
        }
    }
    return std::nullopt;
}

QString customPath(int id)
{
    return QStringLiteral(":/res/CUSTOM/%1.gif").arg(id);
}

struct BitmapCase {
    const char* name;
    int width;
    int height;
};

class BitmapResource : public testing::TestWithParam<BitmapCase> { };

TEST_P(BitmapResource, IsAnUncompressed24BitBmpOfItsSize)
{
    const BitmapCase c = GetParam();
    const QByteArray b = ResourceBytes::read(QStringLiteral(":/res/BITMAP/%1.bmp").arg(c.name));
    // 14 bytes of file header and 40 of info header make 54. This stops the test before the reads
    // below could run past the end.
    ASSERT_GE(b.size(), 54) << c.name << " is missing";
    EXPECT_TRUE(b.startsWith("BM"));
    EXPECT_EQ(le(b, 14, 4), 40u) << "plain BITMAPINFOHEADER";
    EXPECT_EQ(static_cast<int>(le(b, 18, 4)), c.width);
    // A positive height means rows stored from the bottom up; a bitmap stored from the top down
    // has a negative one and fails here.
    EXPECT_EQ(static_cast<int>(le(b, 22, 4)), c.height);
    EXPECT_EQ(le(b, 28, 2), 24u) << "bits per pixel";
    EXPECT_EQ(le(b, 30, 4), 0u) << "compression";
    // Rows are padded to a multiple of four bytes: 203 pixels take 609 bytes, stored as 612, while
    // 100 pixels take exactly 300.
    const qsizetype stride = (c.width * 3 + 3) / 4 * 4;
    EXPECT_GE(b.size(), static_cast<qsizetype>(le(b, 10, 4)) + stride * c.height);
    EXPECT_EQ(QImage::fromData(b).size(), QSize(c.width, c.height));
}

INSTANTIATE_TEST_SUITE_P(All, BitmapResource,
    testing::Values(BitmapCase { "TVSKIN", 203, 231 }, BitmapCase { "RECORDBUTTONUP", 100, 21 },
        BitmapCase { "RECORDBUTTONDOWN", 100, 21 }, BitmapCase { "RECORDBUTTONRECORDING", 100, 22 }),
    [](const auto& info) { return std::string(info.param.name); });

struct GifCase {
    int id;
    int width;
    int height;
};

class ButtonPicture : public testing::TestWithParam<GifCase> { };

TEST_P(ButtonPicture, IsAGif89aKeyedToGrey190)
{
    const GifCase c = GetParam();
    const QByteArray b = ResourceBytes::read(customPath(c.id));
    ASSERT_FALSE(b.isEmpty()) << c.id << " is missing";
    const auto gif = parseGif(b);
    ASSERT_TRUE(gif.has_value()) << "not a readable GIF89a";
    EXPECT_EQ(gif->width, c.width);
    EXPECT_EQ(gif->height, c.height);
    ASSERT_TRUE(gif->transparentColour.has_value()) << "no transparent index";
    EXPECT_EQ(*gif->transparentColour & 0xffffff, kKey);
}

TEST_P(ButtonPicture, ShowsTheButtonOnABareGround)
{
    const GifCase c = GetParam();
    const QImage img = decoded(ResourceBytes::read(customPath(c.id)));
    ASSERT_EQ(img.size(), QSize(c.width, c.height));
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0) << "corner is bare";
    EXPECT_EQ(qAlpha(img.pixel(c.width - 1, c.height - 1)), 0) << "corner is bare";
    EXPECT_EQ(qAlpha(img.pixel(c.width / 2, c.height / 2)), 255) << "middle is drawn";
    // Counts pixels that are opaque yet have the key colour; any code that cuts out by colour
    // instead of alpha would punch holes there.
    int drawnKey = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) != 0 && (img.pixel(x, y) & 0xffffff) == kKey)
                ++drawnKey;
    EXPECT_EQ(drawnKey, 0) << "drawn pixels in the key colour would be cut out";
}

INSTANTIATE_TEST_SUITE_P(All, ButtonPicture,
    testing::Values(GifCase { 101, 18, 20 }, GifCase { 102, 18, 20 }, GifCase { 103, 18, 20 }, GifCase { 104, 18, 20 },
        GifCase { 105, 50, 48 }, GifCase { 106, 50, 48 }, GifCase { 107, 50, 48 }, GifCase { 108, 50, 48 },
        GifCase { 109, 50, 48 }, GifCase { 110, 50, 48 }, GifCase { 111, 50, 49 }, GifCase { 112, 50, 49 }),
    [](const auto& info) { return std::to_string(info.param.id); });

// A pressed picture painted over the normal one must cover it entirely, or part of the normal
// picture would stay visible around it.
TEST(ButtonPictures, PressedPictureHasTheShapeOfTheNormalOne)
{
    // Odd ids are the normal pictures and the next even id is the pressed one, from 101 and 102 up
    // to 111 and 112.
    for (int normal = 101; normal <= 111; normal += 2) {
        const QImage a = decoded(ResourceBytes::read(customPath(normal)));
        const QImage b = decoded(ResourceBytes::read(customPath(normal + 1)));
        ASSERT_EQ(a.size(), b.size()) << normal;
        int differing = 0;
        // Only transparent against not transparent is compared, so the colours may differ freely.
        // Equal sizes, asserted above, keep the reads from b in range.
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                differing += (qAlpha(a.pixel(x, y)) == 0) != (qAlpha(b.pixel(x, y)) == 0);
        EXPECT_EQ(differing, 0) << normal << " and " << normal + 1;
    }
}

TEST(Skin, CoversTheWindowOutline)
{
    const QImage skin = QImage::fromData(ResourceBytes::read(QStringLiteral(":/res/BITMAP/TVSKIN.bmp")));
    ASSERT_EQ(skin.size(), QSize(203, 231));
    // Outside the outline the skin is one plain fill; inside it there is artwork.
    const QRgb outside = skin.pixel(0, 0);
    EXPECT_EQ(skin.pixel(180, 20), outside);
    EXPECT_EQ(skin.pixel(202, 0), outside);
    EXPECT_EQ(skin.pixel(0, 230), outside);
    // These are samples, not a full scan: one point well inside and four near the left, right, top
    // and bottom of the outline.
    for (const QPoint p : { QPoint(80, 120), QPoint(200, 133), QPoint(3, 120), QPoint(120, 2), QPoint(120, 212) })
        EXPECT_NE(skin.pixel(p), outside) << p.x() << "," << p.y();
}

// Each companion drawn at twice the size covers its picture's pixels with squares of four: the
// same outline (pixels of the plain outside fill stay exactly those) and colours that agree.
class DoubleSizePictures : public ::testing::TestWithParam<const char*> { };

TEST_P(DoubleSizePictures, AgreeWithThePictureSquareBySquare)
{
    const QString name = QString::fromLatin1(GetParam());
    // RGB32 gives every pixel alpha 255, as qRgb does, so whole pixel values can be compared with
    // the outside colour.
    const QImage plain = QImage::fromData(ResourceBytes::read(QStringLiteral(":/res/BITMAP/%1.bmp").arg(name)))
                             .convertToFormat(QImage::Format_RGB32);
    const QImage twice = QImage::fromData(ResourceBytes::read(QStringLiteral(":/res/BITMAP/%1@2x.bmp").arg(name)))
                             .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(plain.isNull());
    ASSERT_EQ(twice.size(), plain.size() * 2);
    const QRgb outside = qRgb(112, 112, 112);
    int outlineMismatches = 0;
    long long drift = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb one = plain.pixel(x, y);
            int sum[3] = {};
            // Pixel (5, 7) is checked against (10, 14), (11, 14), (10, 15) and (11, 15).
            for (const QPoint d : { QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1) }) {
                const QRgb four = twice.pixel(2 * x + d.x(), 2 * y + d.y());
                // Counts each of the four pixels that is outside where the single one is not, or
                // the reverse, so one wrong pixel can add up to four.
                outlineMismatches += (one == outside) != (four == outside);
                sum[0] += qRed(four);
                sum[1] += qGreen(four);
                sum[2] += qBlue(four);
            }
            // The square is averaged before it is compared, so detail that only moves within it
            // cancels out: 0, 0, 200 and 200 against 100 add nothing.
            drift += std::abs(sum[0] / 4 - qRed(one)) + std::abs(sum[1] / 4 - qGreen(one))
                + std::abs(sum[2] / 4 - qBlue(one));
        }
    }
    EXPECT_EQ(outlineMismatches, 0);
    // Text and thin lines fall on other pixels at twice the size, but on average a square of four
    // keeps the colour of its pixel.
    const double mean = double(drift) / (3.0 * plain.width() * plain.height());
    // The limit is per colour channel: a 100 by 21 picture has 6300 channel values, so its drift
    // may total at most 50400.
    EXPECT_LE(mean, 8.0) << mean;
}

INSTANTIATE_TEST_SUITE_P(SkinAndRecordBars, DoubleSizePictures,
    ::testing::Values("TVSKIN", "RECORDBUTTONUP", "RECORDBUTTONDOWN", "RECORDBUTTONRECORDING"));

} // namespace
