// Module1 on a real inner picture box: the five blits replace exactly the pixels of one colour,
// whatever else the image holds, and leave the box's background colour white.
#include "glasspane/InnerPictureBox.h"
#include "glasspane/Module1.h"

#include "gdi/Gdi.h"

#include <gtest/gtest.h>
#include <vector>

using namespace glasspane;
using tv::gdi::COLORREF;

namespace {

// One row of pixels before and after the replacement; expected needs an entry for each entry of
// pixels, since both are read with the same index.
struct ReplaceCase {
    const char* what;
    std::vector<COLORREF> pixels;
    COLORREF from;
    COLORREF to;
    COLORREF textColour;
    std::vector<COLORREF> expected;
};

class MaskReplaceColorTest : public ::testing::TestWithParam<ReplaceCase> { };

TEST_P(MaskReplaceColorTest, ReplacesExactlyTheMatchingPixels)
{
    const ReplaceCase& c = GetParam();
    InnerPictureBox box(nullptr);
    // Pixel scale mode makes ScaleWidth comparable with the number of pixels; the assertion below
    // stops the case if the box is not exactly one pixel wide per entry.
    box.setScaleMode(tv::forms::vbPixels);
    box.fitTo(QRect(0, 0, int(c.pixels.size()), 1));
    box.setForeColor(c.textColour);
    ASSERT_EQ(box.ScaleWidth(), float(c.pixels.size()));
    for (std::size_t x = 0; x < c.pixels.size(); ++x)
        tv::gdi::SetPixel(box.hDC(), int(x), 0, c.pixels[x]);

    MaskReplaceColor(box, std::int32_t(c.from), std::int32_t(c.to));

    for (std::size_t x = 0; x < c.pixels.size(); ++x)
        EXPECT_EQ(tv::gdi::GetPixel(box.hDC(), int(x), 0), c.expected[x]) << "pixel " << x;
    EXPECT_EQ(tv::gdi::GetBkColor(box.hDC()), 0xFFFFFFu);
}

// A COLORREF holds red in its lowest byte and blue in its third, so 0x0000FF is red and 0xFF0000
// is blue.
constexpr COLORREF kGrey = 0xBEBEBE;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlue = 0xFF0000;

// kGrey ^ 1 is 0xBEBEBF, one step of red away from the key, and must survive. In the last case
// 0xBEBEBE & 0x0F0F0F gives 0x0E0E0E, and OR with blue gives 0xFF0E0E; the red pixel does not
// match and stays as it was.
INSTANTIATE_TEST_SUITE_P(Module1, MaskReplaceColorTest,
    ::testing::Values(ReplaceCase { "ExactMatchOnly", { kGrey, kGrey ^ 1, kRed, kGrey, 0, 0xFFFFFF }, kGrey, kBlue, 0,
                          { kBlue, kGrey ^ 1, kRed, kBlue, 0, 0xFFFFFF } },
        ReplaceCase { "SameColourChangesNothing", { kGrey, kRed, 0 }, kGrey, kGrey, 0, { kGrey, kRed, 0 } },
        ReplaceCase {
            "NoMatchChangesNothing", { kRed, kBlue, 0xFFFFFF }, kGrey, 0x00FF00, 0, { kRed, kBlue, 0xFFFFFF } },
        ReplaceCase { "BlackToWhite", { 0, kRed, 0 }, 0, 0xFFFFFF, 0, { 0xFFFFFF, kRed, 0xFFFFFF } },
        // With a text colour other than black a matching pixel keeps FromColor AND text colour.
        ReplaceCase {
            "TextColourNotBlack", { kGrey, kRed }, kGrey, kBlue, 0x0F0F0F, { (kGrey & 0x0F0F0F) | kBlue, kRed } }),
    [](const auto& info) { return std::string(info.param.what); });

TEST(Module1, CreateMemoryBitmapMakesMonochromeAndColourBitmaps)
{
    InnerPictureBox box(nullptr);
    box.setScaleMode(tv::forms::vbPixels);
    box.fitTo(QRect(0, 0, 8, 8));
    for (bool monochrome : { true, false }) {
        tv::gdi::HDC dc = 0;
        tv::gdi::HBITMAP bitmap = 0;
        tv::gdi::HGDIOBJ old = 0;
        ASSERT_TRUE(CreateMemoryBitmap(box, 8, 8, dc, bitmap, old, monochrome));
        EXPECT_NE(dc, 0);
        EXPECT_NE(old, 0);
        // The old bitmap goes back first because GDI does not delete a bitmap that is still
        // selected into a device context.
        tv::gdi::SelectObject(dc, old);
        EXPECT_TRUE(tv::gdi::DeleteObject(bitmap));
        tv::gdi::DeleteDC(dc);
    }
    // Starting from 7 rather than 0 shows that the failing call itself resets dc; the width of -1
    // is what makes it fail.
    tv::gdi::HDC dc = 7;
    tv::gdi::HBITMAP bitmap = 0;
    tv::gdi::HGDIOBJ old = 0;
    EXPECT_FALSE(CreateMemoryBitmap(box, -1, 8, dc, bitmap, old, true));
    EXPECT_EQ(dc, 0);
}

TEST(Module1, RoundsHalvesToEven)
{
    // 2.5 goes down to 2 and 3.5 up to 4, each to the even neighbour, where rounding halves up
    // would give 3 and 4. 1e12 is beyond 32 bits and is held at the largest value instead of
    // wrapping.
    const std::pair<double, std::int32_t> cases[] { { 2.5, 2 }, { 3.5, 4 }, { -2.5, -2 }, { 1.49, 1 }, { 824.5, 824 },
        { 825.5, 826 }, { 1e12, 2147483647 } };
    for (auto [value, expected] : cases)
        EXPECT_EQ(roundHalfEven(value), expected) << value;
}

} // namespace
