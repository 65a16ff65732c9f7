// The picture box as a drawing surface: pictures painted at natural size with transparency and
// raster operations, Cls to the back colour, Point, lines and pen modes, the persistent image
// across resizes, and the coordinate conversions of every scale mode.
#include "forms/Form.h"
#include "forms/PictureBox.h"
#include "forms/RasterOps.h"
#include "forms/Resources.h"
#include "forms/ScaleSystem.h"
#include "forms/Screen.h"
#include "gdi/Gdi.h"

#include <gtest/gtest.h>

using namespace tv::forms;

namespace {

constexpr OleColor grey = RGB(190, 190, 190);
constexpr OleColor green = RGB(0, 128, 0);

// Gives each test a grey box of 10 x 6 pixels on a screen fixed at 15 twips per pixel, so a twip
// coordinate in these tests is the pixel number times 15.
class PictureBoxDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before the bounds are set, since they are turned into pixels with this
        // factor: 150 / 15 = 10.
        Screen::setTwipsPerPixelForTesting(15, 15);
        box.setBoundsTwips(0, 0, 150, 90); // 10 x 6 pixels
        box.setBackColor(grey);
        // The results are dereferenced without a check, so the tests need resource 101 of type
        // CUSTOM to be present.
        button = *pictureFromBytes(*LoadResData(101, QStringLiteral("CUSTOM")));
    }
    void TearDown() override { Screen::setTwipsPerPixelForTesting(0, 0); }

    // The colour of pixel (x, y), read through Point in the box's twips.
    std::int32_t pixel(int x, int y) const { return box.Point(x * 15.0f, y * 15.0f); }

    Form form;
    // Declared after form, its parent, and therefore destroyed before it.
    PictureBox box { &form };
    tv::gdi::PicturePtr button; // 5 x 4: transparent grey with one green pixel at (2, 1)
};

TEST_F(PictureBoxDrawing, PaintPictureWithOnlyAPositionDrawsAtNaturalSizeKeepingTransparentPixels)
{
    // The end points name the last pixel, 135 / 15 = 9 and 75 / 15 = 5, so the red covers the
    // whole box.
    box.Line(0, 0, 135, 75, RGB(255, 0, 0), LineShape::FilledBox);
    box.PaintPicture(button, 0, 0);
    EXPECT_EQ(pixel(2, 1), std::int32_t(green));
    EXPECT_EQ(pixel(0, 0), std::int32_t(RGB(255, 0, 0))); // transparent: what was there stays
    // This pixel lies just outside the 5 x 4 picture, so it would change if the picture were
    // stretched over the box.
    EXPECT_EQ(pixel(5, 4), std::int32_t(RGB(255, 0, 0)));

    box.PaintPicture(button, 30, 15); // positions are twips: 2 pixels right, 1 down
    EXPECT_EQ(pixel(4, 2), std::int32_t(green));
}

TEST_F(PictureBoxDrawing, PaintPictureStretchesCutsAndCombines)
{
    // Source column 2 lands on columns 4 and 5 when the width doubles; column 6 comes from the
    // transparent source column 3.
    box.PaintPicture(button, 0, 0, 150.0f, 60.0f); // twice as wide, as high: 10 x 4
    EXPECT_EQ(pixel(4, 1), std::int32_t(green));
    EXPECT_EQ(pixel(5, 1), std::int32_t(green));
    EXPECT_EQ(pixel(6, 1), std::int32_t(grey));

    box.Cls();
    // Source (2, 1, 1 x 1) only: one green pixel at (7, 3).
    box.PaintPicture(button, 105, 45, std::nullopt, std::nullopt, 30.0f, 15.0f, 15.0f, 15.0f);
    EXPECT_EQ(pixel(7, 3), std::int32_t(green));
    EXPECT_EQ(pixel(6, 3), std::int32_t(grey));

    // SRCINVERT twice gives back what was there.
    box.PaintPicture(
        button, 0, 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0x00660046u);
    // Green over grey gives (190, 62, 190), as 190 ^ 128 = 62; the second XOR with the same green
    // brings 190 back.
    EXPECT_EQ(pixel(2, 1), std::int32_t(green ^ grey));
    box.PaintPicture(
        button, 0, 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0x00660046u);
    EXPECT_EQ(pixel(2, 1), std::int32_t(grey));

    box.PaintPicture(nullptr, 0, 0); // nothing to draw, nothing breaks
    EXPECT_EQ(pixel(2, 1), std::int32_t(grey));
}

TEST_F(PictureBoxDrawing, ClsLeavesTheBackColourAndThePictureAndResetsThePosition)
{
    box.Line(0, 0, 135, 75, vbBlack, LineShape::FilledBox);
    box.Cls();
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(pixel(x, y), std::int32_t(grey)) << x << "," << y;
    // Line left the position at its end point, so zero here is the work of Cls.
    EXPECT_EQ(box.CurrentX(), 0);
    EXPECT_EQ(box.CurrentY(), 0);

    // A picture set on the box belongs to its background: Cls removes the black point but brings
    // the green pixel back.
    box.setPicture(button);
    box.PSet(0, 0, vbBlack);
    box.Cls();
    EXPECT_EQ(pixel(2, 1), std::int32_t(green));
    EXPECT_EQ(pixel(0, 0), std::int32_t(grey));
}

TEST_F(PictureBoxDrawing, PointIsMinusOneOutsideAndSystemColoursResolve)
{
    // Valid positions run from 0 to just below 150 and 90, so 150 and 90 are the first ones
    // outside. A colour uses 24 bits and cannot be mistaken for -1.
    EXPECT_EQ(box.Point(-1, 0), -1);
    EXPECT_EQ(box.Point(150, 0), -1);
    EXPECT_EQ(box.Point(0, 90), -1);
    box.setBackColor(vbButtonFace);
    EXPECT_EQ(pixel(0, 0), std::int32_t(RGB(192, 192, 192)));
    EXPECT_EQ(resolveOleColor(vbWindowText), RGB(0, 0, 0));
    // The high bit marks a system colour; an index that names none gives black.
    EXPECT_EQ(resolveOleColor(0x800000FFu), 0u);
}

TEST_F(PictureBoxDrawing, TheDeviceContextDrawsIntoThePersistentImage)
{
    const auto dc = box.hDC();
    ASSERT_NE(dc, 0);
    // Asking again must return the same handle, because callers may keep it.
    EXPECT_EQ(box.hDC(), dc);
    tv::gdi::SetPixel(dc, 3, 2, tv::gdi::RGB(1, 2, 3));
    EXPECT_EQ(pixel(3, 2), std::int32_t(RGB(1, 2, 3)));
    box.setBoundsTwips(0, 0, 300, 180); // the context follows the grown image
    // Pixel (15, 9) did not exist in the old 10 x 6 image, so the handle taken before the resize
    // must now reach the new 20 x 12 one.
    tv::gdi::SetPixel(dc, 15, 9, tv::gdi::RGB(4, 5, 6));
    EXPECT_EQ(pixel(15, 9), std::int32_t(RGB(4, 5, 6)));
}

TEST_F(PictureBoxDrawing, LinesAndBoxesFollowDrawModeAndReachTheirEnds)
{
    // The corners are pixels (1, 1) and (4, 3), and both are drawn; (2, 2) is inside and stays
    // grey, as Box draws just the outline.
    box.Line(15, 15, 60, 45, vbBlue, LineShape::Box);
    EXPECT_EQ(pixel(1, 1), std::int32_t(vbBlue));
    EXPECT_EQ(pixel(4, 3), std::int32_t(vbBlue));
    EXPECT_EQ(pixel(2, 2), std::int32_t(grey));
    EXPECT_EQ(box.CurrentX(), 60);

    box.setDrawMode(vbXorPen);
    // XOR with white turns 190 into 65, and the same line drawn again turns 65 back into 190.
    box.Line(0, 75, 135, 75, vbWhite);
    EXPECT_EQ(pixel(3, 5), std::int32_t(grey ^ vbWhite));
    box.Line(0, 75, 135, 75, vbWhite);
    EXPECT_EQ(pixel(3, 5), std::int32_t(grey));

    box.setDrawMode(vbInvert);
    box.PSet(15, 0);
    // The complement also sets the bits above the 24 colour bits, so they are masked off before
    // comparing.
    EXPECT_EQ(pixel(1, 0), std::int32_t(~grey & 0xFFFFFF));
    box.setDrawMode(99); // ignored
    EXPECT_EQ(box.DrawMode(), vbInvert);
}

TEST_F(PictureBoxDrawing, ResizeKeepsWhatWasDrawnAndFillsTheNewPartWithTheBackColour)
{
    int resizes = 0;
    box.Resize = [&] { ++resizes; };
    box.PSet(0, 0, vbBlack);
    // Taken before the resize to show that it keeps its old width afterwards.
    const auto before = box.Image();
    box.setBoundsTwips(0, 0, 300, 90);
    EXPECT_EQ(resizes, 1);
    EXPECT_EQ(box.image().width(), 20);
    EXPECT_EQ(pixel(0, 0), std::int32_t(vbBlack));
    // Column 15 is in the added part, columns 10 to 19.
    EXPECT_EQ(pixel(15, 2), std::int32_t(grey));
    EXPECT_EQ(before->width(), 10); // an Image is a snapshot
    EXPECT_FLOAT_EQ(box.ScaleWidth(), 300);
}

TEST_F(PictureBoxDrawing, TextIsMeasuredInTheBoxUnits)
{
    // Measured in twips first; after the switch to pixels the same text must measure a fifteenth
    // of that.
    const float twips = box.TextWidth(QStringLiteral("Record"));
    box.setScaleMode(vbPixels);
    EXPECT_NEAR(box.TextWidth(QStringLiteral("Record")) * 15, twips, 0.01);
    // Two lines need not be exactly twice as high as one, so the bound is loose, but a line break
    // that was ignored would fail it.
    EXPECT_GT(box.TextHeight(QStringLiteral("A\nB")), 1.5 * box.TextHeight(QStringLiteral("A")));
    box.setCurrentX(2);
    box.Print(QStringLiteral("x"));
    // Print ends its line: X goes back to 0 from 2, and Y moves down by the height of one line.
    EXPECT_EQ(box.CurrentX(), 0);
    EXPECT_NEAR(box.CurrentY(), box.TextHeight(QStringLiteral("x")), 0.01);
}

TEST(TernaryRasterOps, KnownCodesCombineBitsAsNamed)
{
    // In each byte the bits of the three values run through all eight combinations of pattern,
    // source and destination, so a result byte equals the operation's index. For example 0xCC &
    // 0xAA is 0x88, the index of the code 0x008800C6.
    constexpr std::uint32_t p = 0xF0F0F0, s = 0xCCCCCC, d = 0xAAAAAA;
    struct Case {
        std::uint32_t rop;
        std::uint32_t expected;
    };
    for (const Case c :
        { Case { 0x00CC0020, s }, Case { 0x00EE0086, s | d }, Case { 0x008800C6, s & d }, Case { 0x00660046, s ^ d },
            Case { 0x00440328, s & ~d }, Case { 0x00330008, ~s }, Case { 0x001100A6, ~(s | d) },
            Case { 0x00C000CA, p & s }, Case { 0x00BB0226, ~s | d }, Case { 0x00F00021, p }, Case { 0x005A0049, p ^ d },
            Case { 0x00550009, ~d }, Case { 0x00000042, 0 }, Case { 0x00FF0062, 0xFFFFFF } })
        EXPECT_EQ(ternaryRasterOp(std::uint8_t(c.rop >> 16), p, s, d), c.expected & 0xFFFFFF) << std::hex << c.rop;
}

// One conversion with its result on each axis; an empty mode stands for an argument the caller
// left out.
struct ScaleCase {
    float value;
    std::optional<std::int16_t> from;
    std::optional<std::int16_t> to;
    float expectedX;
    float expectedY;
};

class ScaleConversions : public ::testing::TestWithParam<ScaleCase> {
protected:
    void SetUp() override { Screen::setTwipsPerPixelForTesting(15, 15); }
    void TearDown() override { Screen::setTwipsPerPixelForTesting(0, 0); }
};

TEST_P(ScaleConversions, ScaleXAndScaleYConvertBetweenModes)
{
    ScaleSystem scale(vbTwips);
    scale.setPixelSize({ 100, 50 });
    const auto& c = GetParam();
    EXPECT_NEAR(scale.ScaleX(c.value, c.from, c.to), c.expectedX, 1e-3);
    EXPECT_NEAR(scale.ScaleY(c.value, c.from, c.to), c.expectedY, 1e-3);
}

// Characters are the one unit here that differs by axis, 120 twips wide and 240 high. A twip is
// 1/1440 inch, so 567 of them are 567 / 1440 * 2.54 = 1.00012 cm. With an unknown mode such as 42
// the value comes back unchanged.
INSTANTIATE_TEST_SUITE_P(Modes, ScaleConversions,
    ::testing::Values(ScaleCase { 2540, std::nullopt, std::nullopt, 1440, 1440 }, // HiMetric to own twips
        ScaleCase { 1, vbPixels, vbTwips, 15, 15 }, ScaleCase { 15, vbTwips, vbPixels, 1, 1 },
        ScaleCase { 1, vbInches, vbPoints, 72, 72 }, ScaleCase { 1, vbCharacters, vbTwips, 120, 240 },
        ScaleCase { 10, vbMillimeters, vbCentimeters, 1, 1 },
        ScaleCase { 567, vbTwips, vbCentimeters, 1.00012f, 1.00012f }, ScaleCase { 1, vbUser, vbTwips, 1, 1 },
        ScaleCase { 7, vbTwips, 42, 7, 7 }));

TEST(ScaleSystemModes, UserScaleStretchesOverTheSizeAndNamedModesFollowIt)
{
    Screen::setTwipsPerPixelForTesting(12, 12);
    ScaleSystem scale(vbTwips);
    scale.setPixelSize({ 100, 50 });
    EXPECT_FLOAT_EQ(scale.ScaleWidth(), 1200);
    // The width becomes 20 and the height -20 units over 100 x 50 pixels: 5 pixels per unit across
    // and 2.5 upwards. Point (0, 0) is thus 10 * 5 = 50 pixels from the left and 10 * 2.5 = 25
    // from the top.
    scale.Scale(-10, 10, 10, -10); // y grows upwards
    EXPECT_EQ(scale.ScaleMode(), vbUser);
    EXPECT_FLOAT_EQ(scale.ScaleHeight(), -20);
    EXPECT_EQ(scale.toPixels(0, 0), QPointF(50, 25));
    EXPECT_EQ(scale.toPixels(-10, 10), QPointF(0, 0));
    EXPECT_FLOAT_EQ(scale.ScaleX(1, vbUser, vbPixels), 5);
    // The bottom edge: 10 + 50 / 50 * -20 = -10.
    EXPECT_FLOAT_EQ(scale.fromPixelsY(50), -10);
    scale.setScaleWidth(0); // refused
    EXPECT_FLOAT_EQ(scale.ScaleWidth(), 20);
    scale.setScaleMode(vbPixels);
    EXPECT_FLOAT_EQ(scale.ScaleLeft(), 0);
    EXPECT_FLOAT_EQ(scale.ScaleWidth(), 100);
    // In a named mode the size in units follows the surface, so 40 pixels give a width of 40.
    scale.setPixelSize({ 40, 50 });
    EXPECT_FLOAT_EQ(scale.ScaleWidth(), 40);
    // Setting one extent by hand switches to the user scale, but the other extent keeps its value.
    scale.setScaleHeight(5);
    EXPECT_EQ(scale.ScaleMode(), vbUser);
    EXPECT_FLOAT_EQ(scale.ScaleWidth(), 40);
    Screen::setTwipsPerPixelForTesting(0, 0);
}

} // namespace
