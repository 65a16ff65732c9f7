/*
 * Checks the drawing interface by blitting between small surfaces and reading single pixels back
 * with GetPixel. The first tests cover raster operations, conversion between colour and
 * monochrome, and clipping; the next ones cover the rules for selecting and deleting handles and
 * for drawing into a QImage. The colour replacement tests then run the whole chain of blits on an
 * image and compare it with a copy taken before. Objects must be released in order throughout: put
 * the old object back, delete the bitmap or brush, then delete the context.
 */
#include "ColourReplacement.h"
#include "gdi/Gdi.h"

#include <gtest/gtest.h>

#include <QColor>
#include <array>
#include <functional>

using namespace tv::gdi;

namespace {

// A memory device context with its own bitmap, released at the end of a test.
class MemoryDc {
public:
    // A bitmap takes its format from the context it is made for. A fresh memory context is
    // monochrome, so a colour bitmap needs another context to copy the format from.
    MemoryDc(bool monochrome, int width, int height)
        : m_dc(CreateCompatibleDC(0))
    {
        // Needed just to pass on the colour format of the 1 x 1 image, so it is deleted as soon as
        // the bitmap exists.
        const HDC colourReference = CreateDCForImage(&m_reference);
        m_bitmap = CreateCompatibleBitmap(monochrome ? m_dc : colourReference, width, height);
        DeleteDC(colourReference);
        m_old = SelectObject(m_dc, m_bitmap);
    }
    ~MemoryDc()
    {
        // The old bitmap goes back first, because DeleteObject refuses a bitmap that is still
        // selected.
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    // A copy would release the same handles a second time.
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    operator HDC() const { return m_dc; }

    void fill(COLORREF colour) const
    {
        const HBRUSH brush = CreateSolidBrush(colour);
        // Larger than any surface in these tests; the fill is clipped to the bitmap.
        FillRect(m_dc, RECT { 0, 0, 1000, 1000 }, brush);
        DeleteObject(brush);
    }

private:
    QImage m_reference { 1, 1, QImage::Format_RGB32 };
    HDC m_dc;
    HBITMAP m_bitmap { 0 };
    HGDIOBJ m_old { 0 };
};

// Runs body with a brush of the given colour selected as the pattern, then puts the old brush back
// before deleting the new one.
void selectBrush(HDC dc, COLORREF colour, std::function<void()> body)
{
    const HBRUSH brush = CreateSolidBrush(colour);
    const HGDIOBJ old = SelectObject(dc, brush);
    body();
    SelectObject(dc, old);
    DeleteObject(brush);
}

constexpr COLORREF grey(std::uint8_t value)
{
    return RGB(value, value, value);
}

} // namespace

// With pattern 0xF0, source 0xCC and destination 0xAA in every channel, each result bit is the
// operation's own index bit: this checks every ternary operation, fast paths included.
TEST(BitBlt, EveryTernaryOperationOnColour)
{
    MemoryDc destination(false, 3, 1), source(false, 3, 1);
    source.fill(grey(0xCC));
    for (int index = 0; index < 256; ++index) {
        // Filled again on each turn, since the blit before has overwritten it; the source is only
        // read and keeps its colour.
        destination.fill(grey(0xAA));
        // The index sits in bits 16 to 23 of the operation code. A failing ASSERT leaves just the
        // lambda, so the brush is still put back.
        selectBrush(destination, grey(0xF0),
            [&] { ASSERT_TRUE(BitBlt(destination, 0, 0, 3, 1, source, 0, 0, DWORD(index) << 16)); });
        // For example index 0x88 is source AND destination, and 0xCC & 0xAA = 0x88.
        ASSERT_EQ(GetPixel(destination, 1, 0), grey(std::uint8_t(index))) << "index " << index;
    }
}

TEST(BitBlt, EveryTernaryOperationOnMonochrome)
{
    // Pixels 0..3 hold the source/destination combinations (S, D) = (0,0), (0,1), (1,0), (1,1).
    MemoryDc destination(true, 4, 1), source(true, 4, 1);
    // Bit 1 of x is the source and bit 0 the destination, so the four pixels cover the four
    // combinations in one blit.
    for (int x = 0; x < 4; ++x)
        SetPixel(source, x, 0, x & 2 ? grey(255) : grey(0));
    for (int index = 0; index < 256; ++index) {
        for (int pattern = 0; pattern < 2; ++pattern) {
            for (int x = 0; x < 4; ++x)
                SetPixel(destination, x, 0, x & 1 ? grey(255) : grey(0));
            selectBrush(destination, pattern ? grey(255) : grey(0),
                [&] { BitBlt(destination, 0, 0, 4, 1, source, 0, 0, DWORD(index) << 16); });
            for (int x = 0; x < 4; ++x) {
                // Pattern, source and destination form a number from 0 to 7 that picks a bit of
                // the index. Index 0xCC with pattern 0 and pixel 2 gives 0xCC >> 2 & 1 = 1: white,
                // like the source.
                const bool expected = index >> (pattern << 2 | x) & 1;
                ASSERT_EQ(GetPixel(destination, x, 0), expected ? grey(255) : grey(0))
                    << "index " << index << " pattern " << pattern << " pixel " << x;
            }
        }
    }
}

TEST(BitBlt, NamedOperations)
{
    // expected works on one channel as an int; its result may have bits set above the low eight.
    struct Case {
        const char* name;
        DWORD code;
        std::function<int(int p, int s, int d)> expected;
    };
    const Case cases[] = {
        { "SRCCOPY", SRCCOPY, [](int, int s, int) { return s; } },
        { "SRCAND", SRCAND, [](int, int s, int d) { return s & d; } },
        { "SRCINVERT", SRCINVERT, [](int, int s, int d) { return s ^ d; } },
        { "SRCPAINT", SRCPAINT, [](int, int s, int d) { return s | d; } },
        { "SRCERASE", SRCERASE, [](int, int s, int d) { return s & ~d; } },
        { "NOTSRCCOPY", NOTSRCCOPY, [](int, int s, int) { return ~s; } },
        { "NOTSRCERASE", NOTSRCERASE, [](int, int s, int d) { return ~(s | d); } },
        { "MERGECOPY", MERGECOPY, [](int p, int s, int) { return p & s; } },
        { "MERGEPAINT", MERGEPAINT, [](int, int s, int d) { return ~s | d; } },
        { "PATCOPY", PATCOPY, [](int p, int, int) { return p; } },
        { "PATPAINT", PATPAINT, [](int p, int s, int d) { return p | ~s | d; } },
        { "PATINVERT", PATINVERT, [](int p, int, int d) { return p ^ d; } },
        { "DSTINVERT", DSTINVERT, [](int, int, int d) { return ~d; } },
        { "BLACKNESS", BLACKNESS, [](int, int, int) { return 0; } },
        { "WHITENESS", WHITENESS, [](int, int, int) { return 0xFF; } },
    };
    MemoryDc destination(false, 2, 2), source(false, 2, 2);
    source.fill(RGB(0x12, 0x34, 0x56));
    for (const Case& c : cases) {
        destination.fill(RGB(0x9A, 0xBC, 0xDE));
        // Pattern, source and destination differ in every channel, so a channel mix-up shows as a
        // wrong colour.
        selectBrush(destination, RGB(0x0F, 0x70, 0xC3), [&] { BitBlt(destination, 0, 0, 2, 2, source, 0, 0, c.code); });
        // Cuts the result to one byte, because a complement such as ~s sets the higher bits too.
        const auto channel = [&](int p, int s, int d) { return std::uint8_t(c.expected(p, s, d)); };
        EXPECT_EQ(GetPixel(destination, 1, 1),
            RGB(channel(0x0F, 0x12, 0x9A), channel(0x70, 0x34, 0xBC), channel(0xC3, 0x56, 0xDE)))
            << c.name;
    }
}

TEST(BitBlt, ColourToMonochromeMarksTheSourceBackgroundColour)
{
    MemoryDc colour(false, 4, 1), mono(true, 4, 1);
    const COLORREF key = RGB(10, 200, 30);
    // The second colour misses the key by one step of red, and white is the brightest: both must
    // become black, so neither closeness nor brightness counts, just an exact match.
    const std::array<COLORREF, 4> pixels { key, RGB(11, 200, 30), RGB(255, 255, 255), key };
    for (int x = 0; x < 4; ++x)
        SetPixel(colour, x, 0, pixels[x]);
    // The background colour of the source is the one that turns white in the monochrome copy;
    // everything else turns black.
    SetBkColor(colour, key);
    SetBkColor(mono, RGB(11, 200, 30)); // the destination's colours play no part
    SetTextColor(mono, key);
    BitBlt(mono, 0, 0, 4, 1, colour, 0, 0, SRCCOPY);
    const std::array<COLORREF, 4> expected { grey(255), grey(0), grey(0), grey(255) };
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(GetPixel(mono, x, 0), expected[x]) << x;
}

TEST(BitBlt, MonochromeToColourUsesTheDestinationColours)
{
    MemoryDc mono(true, 2, 1), colour(false, 2, 1);
    SetPixel(mono, 0, 0, grey(255));
    SetPixel(mono, 1, 0, grey(0));
    SetBkColor(mono, RGB(1, 2, 3)); // the source's colours play no part
    SetTextColor(mono, RGB(4, 5, 6));
    const COLORREF background = RGB(200, 100, 50), text = RGB(20, 40, 60);
    // In this direction white bits take the destination's background colour and black bits its
    // text colour.
    SetBkColor(colour, background);
    SetTextColor(colour, text);
    BitBlt(colour, 0, 0, 2, 1, mono, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(colour, 0, 0), background);
    EXPECT_EQ(GetPixel(colour, 1, 0), text);
}

TEST(BitBlt, ClipsToBothSurfacesAndHandlesOverlap)
{
    MemoryDc destination(false, 4, 4), source(false, 2, 2);
    destination.fill(grey(0));
    source.fill(grey(255));
    // Only the 2 x 2 pixels that exist in the source land, shifted by (1, 1).
    EXPECT_TRUE(BitBlt(destination, 1, 1, 10, 10, source, 0, 0, SRCCOPY));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(GetPixel(destination, x, y), (x >= 1 && x < 3 && y >= 1 && y < 3) ? grey(255) : grey(0));
    // Lies wholly outside the destination: nothing is drawn, yet the call succeeds. A negative
    // width is refused instead.
    EXPECT_TRUE(BitBlt(destination, -5, -5, 3, 3, source, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(destination, 0, 0, -1, 1, source, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(destination, 0, 0, 1, 1, 0, 0, 0, SRCCOPY)) << "the operation reads a source";
    EXPECT_TRUE(BitBlt(destination, 0, 0, 1, 1, 0, 0, 0, WHITENESS)) << "no source needed";
    // This pixel was outside the copied square and still black, so the white comes from the call
    // without a source.
    EXPECT_EQ(GetPixel(destination, 0, 0), grey(255));

    // Moving a column of distinct rows down by one within the same surface copies, not smears.
    MemoryDc strip(false, 1, 4);
    for (int y = 0; y < 4; ++y)
        SetPixel(strip, 0, y, grey(std::uint8_t(y * 10)));
    // The rows 0, 10, 20, 30 become 0, 0, 10, 20. A copy from top to bottom without care for the
    // overlap would spread the first row over all of them.
    BitBlt(strip, 0, 1, 1, 3, strip, 0, 0, SRCCOPY);
    for (int y = 1; y < 4; ++y)
        EXPECT_EQ(GetPixel(strip, 0, y), grey(std::uint8_t((y - 1) * 10)));
}

TEST(DeviceContexts, DefaultsSelectionAndBitmapFormats)
{
    const HDC dc = CreateCompatibleDC(0);
    ASSERT_NE(dc, 0);
    EXPECT_EQ(GetBkColor(dc), grey(255));
    EXPECT_EQ(GetTextColor(dc), grey(0));
    // Setting a colour returns the one it replaces, here the default white.
    EXPECT_EQ(SetBkColor(dc, RGB(1, 2, 3)), grey(255));
    EXPECT_EQ(GetBkColor(dc), RGB(1, 2, 3));

    // A fresh context holds a 1 x 1 monochrome bitmap, so bitmaps made from it are monochrome.
    EXPECT_EQ(SetPixel(dc, 0, 0, RGB(250, 240, 230)), grey(255));
    EXPECT_EQ(GetPixel(dc, 1, 0), CLR_INVALID);
    const HBITMAP mono = CreateCompatibleBitmap(dc, 8, 8);
    // The bitmap that was selected has to be kept, because it must be put back before mono can be
    // deleted.
    const HGDIOBJ stock = SelectObject(dc, mono);
    EXPECT_NE(stock, 0);
    EXPECT_EQ(SetPixel(dc, 7, 7, RGB(200, 10, 10)), grey(0)) << "a colour on monochrome becomes black or white";
    // Without a context there is no format to copy, so no bitmap is made.
    EXPECT_EQ(CreateCompatibleBitmap(0, 8, 8), 0);

    QImage image(5, 5, QImage::Format_RGB888);
    image.fill(Qt::white);
    const HDC imageDc = CreateDCForImage(&image);
    const HDC colourDc = CreateCompatibleDC(imageDc);
    const HBITMAP colour = CreateCompatibleBitmap(imageDc, 8, 8);
    EXPECT_EQ(SelectObject(imageDc, colour), 0) << "bitmaps go into memory contexts only";
    const HGDIOBJ colourStock = SelectObject(colourDc, colour);
    EXPECT_EQ(SetPixel(colourDc, 3, 3, RGB(200, 10, 10)), RGB(200, 10, 10));
    EXPECT_EQ(SelectObject(dc, colour), 0) << "a bitmap is in one context at a time";
    EXPECT_FALSE(DeleteObject(colour)) << "still selected";
    // SelectObject returns the bitmap it takes out; from here on colour is free and can be
    // deleted, once.
    EXPECT_EQ(SelectObject(colourDc, colourStock), colour);
    EXPECT_TRUE(DeleteObject(colour));
    EXPECT_FALSE(DeleteObject(colour)) << "already gone";

    // Sizes that are negative or too large give 0 instead of a bitmap.
    EXPECT_EQ(CreateCompatibleBitmap(dc, -1, 4), 0);
    EXPECT_EQ(CreateCompatibleBitmap(dc, 100000, 100000), 0);
    EXPECT_FALSE(DeleteObject(dc)) << "contexts go through DeleteDC";
    EXPECT_EQ(SelectObject(dc, stock), mono);
    EXPECT_TRUE(DeleteObject(mono));
    EXPECT_TRUE(DeleteDC(colourDc));
    EXPECT_TRUE(DeleteDC(imageDc));
    EXPECT_TRUE(DeleteDC(dc));
    // A deleted context stays a harmless invalid handle: deleting it again fails and reading from
    // it gives CLR_INVALID.
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(GetBkColor(dc), CLR_INVALID);
}

TEST(DeviceContexts, ImageContextDrawsIntoTheOwnersImage)
{
    QImage image(4, 3, QImage::Format_RGB888); // converted on first use
    image.fill(QColor(10, 20, 30));
    // A plain QImage copy shares its pixels until one side is written to, so drawing through the
    // context must first separate the two.
    const QImage copyTakenBefore = image;
    const HDC dc = CreateDCForImage(&image);
    const HBRUSH brush = CreateSolidBrush(RGB(200, 0, 100));
    // Right and bottom are exclusive: columns 1 and 2 are filled and column 3 is not. The bottom
    // of 10 is clipped to the image's three rows.
    FillRect(dc, RECT { 1, 1, 3, 10 }, brush);
    DeleteObject(brush);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(10, 20, 30));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(image.pixelColor(1, 1), QColor(200, 0, 100));
    EXPECT_EQ(image.pixelColor(2, 2), QColor(200, 0, 100));
    EXPECT_EQ(image.pixelColor(3, 1), QColor(10, 20, 30));
    EXPECT_EQ(copyTakenBefore.pixelColor(1, 1), QColor(10, 20, 30)) << "copies keep their own pixels";
    EXPECT_EQ(CreateDCForImage(nullptr), 0);
}

TEST(DeviceContexts, FocusRectangleIsDottedAndUndoesItself)
{
    MemoryDc dc(false, 8, 6);
    dc.fill(RGB(0, 128, 255));
    // With exclusive right and bottom edges, the last column of the frame is 6 and the last row 4.
    const RECT frame { 1, 1, 7, 5 };
    DrawFocusRect(dc, frame);
    int changed = 0;
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool onFrame = (x == 1 || x == 6 || y == 1 || y == 4) && x >= 1 && x <= 6 && y >= 1 && y <= 4;
            // Dots fall where x + y is even, and each is inverted: (0, 128, 255) becomes (255,
            // 127, 0). That is why drawing the frame again restores it.
            const bool dotted = onFrame && (x + y) % 2 == 0;
            EXPECT_EQ(GetPixel(dc, x, y), dotted ? RGB(255, 127, 0) : RGB(0, 128, 255)) << x << "," << y;
            changed += dotted;
        }
    }
    // The frame is 6 x 4 pixels with 16 on its edge, and half of them are dots.
    EXPECT_EQ(changed, 8);
    DrawFocusRect(dc, frame);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(GetPixel(dc, x, y), RGB(0, 128, 255));
}

// Sets up a 6 x 5 image in the colour to replace, with a few pixels that must survive, and a
// context that draws into it.
class ColourReplacement : public testing::Test {
protected:
    static constexpr COLORREF from = RGB(190, 190, 190);
    static constexpr COLORREF to = RGB(255, 0, 128);

    void SetUp() override
    {
        image.fill(QColor(190, 190, 190));
        // One step of blue away from the colour to replace, so it must not match. The other pixels
        // are black, white and the new colour itself.
        image.setPixelColor(1, 1, QColor(190, 190, 191));
        image.setPixelColor(2, 1, QColor(0, 0, 0));
        image.setPixelColor(3, 2, QColor(255, 255, 255));
        image.setPixelColor(4, 3, QColor(255, 0, 128));
        // A deep copy, independent of what is later drawn into image.
        before = image.copy();
        dc = CreateDCForImage(&image);
    }
    void TearDown() override { DeleteDC(dc); }

    QColor colour(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

    QImage image { 6, 5, QImage::Format_RGB32 };
    QImage before;
    HDC dc { 0 };
};

TEST_F(ColourReplacement, ReplacesExactlyTheFromColour)
{
    const ObjectCounts counts = liveObjectCounts();
    ASSERT_TRUE(blits::maskReplaceColor(dc, image.width(), image.height(), from, to));
    EXPECT_EQ(liveObjectCounts(), counts) << "every object made is released";
    // The replacement leaves the background colour white, whatever it was before.
    EXPECT_EQ(GetBkColor(dc), grey(255));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            EXPECT_EQ(
                image.pixelColor(x, y), before.pixelColor(x, y) == colour(from) ? colour(to) : before.pixelColor(x, y))
                << x << "," << y;
}

TEST_F(ColourReplacement, LeavesTheImageAloneWhenNothingChanges)
{
    // Replacing a colour by itself runs all the blits and must still give the same picture, as
    // must a colour that occurs nowhere.
    ASSERT_TRUE(blits::maskReplaceColor(dc, image.width(), image.height(), from, from));
    EXPECT_EQ(image, before);
    ASSERT_TRUE(blits::maskReplaceColor(dc, image.width(), image.height(), RGB(1, 2, 3), to));
    EXPECT_EQ(image, before);
    const ObjectCounts counts = liveObjectCounts();
    // The failure comes before the first blit, so the image is untouched; the unchanged counts
    // show that the context already made was released.
    EXPECT_FALSE(blits::maskReplaceColor(dc, 40000, 40000, from, to)) << "bitmaps this large cannot be made";
    EXPECT_EQ(image, before);
    EXPECT_EQ(liveObjectCounts(), counts);
}

TEST_F(ColourReplacement, NonBlackTextColourLeaksIntoReplacedPixels)
{
    const COLORREF text = RGB(0x0F, 0xF0, 0x3C);
    SetTextColor(dc, text);
    ASSERT_TRUE(blits::maskReplaceColor(dc, image.width(), image.height(), from, to));
    // The AND step puts the text colour where a pixel matches, and black there is what clears it.
    // With this text colour, (190, 190, 190) keeps (14, 176, 60), and OR with (255, 0, 128) gives
    // (255, 176, 188). Pixels that do not match meet the white background and stay as they are.
    EXPECT_EQ(image.pixelColor(0, 0), colour((from & text) | to));
    EXPECT_EQ(image.pixelColor(2, 1), before.pixelColor(2, 1));
}

TEST(HandleTable, CountsEveryLiveObjectByKind)
{
    // Everything is compared with this starting point, so objects alive elsewhere do not matter.
    const ObjectCounts start = liveObjectCounts();
    const HRGN region = CreateRectRgn(0, 0, 1, 1);
    const HBRUSH brush = CreateSolidBrush(0);
    const HDC dc = CreateCompatibleDC(0);
    const HBITMAP bitmap = CreateCompatibleBitmap(dc, 2, 2);
    ObjectCounts expected = start;
    ++expected.regions;
    ++expected.brushes;
    ++expected.deviceContexts;
    ++expected.bitmaps;
    EXPECT_EQ(liveObjectCounts(), expected);
    // The bitmap was never selected into the context, so it can be deleted while the context still
    // exists.
    for (HGDIOBJ handle : { region, brush, bitmap })
        EXPECT_TRUE(DeleteObject(handle));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(liveObjectCounts(), start);
    // Made right after the first region was deleted, when a reused handle would be most likely to
    // appear.
    const HRGN next = CreateRectRgn(0, 0, 1, 1);
    EXPECT_NE(next, region) << "handles are not reused";
    DeleteObject(next);
}
