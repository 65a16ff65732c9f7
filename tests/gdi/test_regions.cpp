/*
 * Exercises the region functions through their handles: membership is asked with PtInRegion, kind
 * and bounds with GetRgnBox, and the same set is read back as a QRegion through toQRegion. The
 * expected answers come from rules worked out here, pixel by pixel, and not from the functions
 * under test. Basic shapes come first, then their combinations, and at the end regions cut from an
 * image by colour. Rgn deletes the handle it holds when it leaves scope, so tests can create
 * regions inside their loops.
 */
#include "gdi/Gdi.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QPainter>
#include <vector>

using namespace tv::gdi;

namespace {

// Corners in the order the creation functions take them. Left may exceed right: the rectangle test
// passes such a box on purpose.
struct Box {
    int left, top, right, bottom;
};

// Owns a region handle for the length of a test.
class Rgn {
public:
    explicit Rgn(HRGN handle)
        : m_handle(handle)
    {
    }
    ~Rgn() { DeleteObject(m_handle); }
    // A copy would delete the same handle a second time.
    Rgn(const Rgn&) = delete;
    Rgn& operator=(const Rgn&) = delete;
    // Lets an Rgn stand wherever an HRGN is expected. Ownership stays here, so the handle must not
    // be used after the Rgn is gone.
    operator HRGN() const { return m_handle; }

private:
    HRGN m_handle;
};

// The inscribed-ellipse rule in exact doubled coordinates, independent of how rows are built.
bool centreInsideEllipse(const Box& box, int x, int y)
{
    // Doubling puts pixel centres (x + 0.5) and the box's centre on whole numbers. With dx as
    // twice the distance and w as twice the half-axis, (dx/w)^2 + (dy/h)^2 <= 1 is multiplied out
    // by w*w*h*h, so nothing is divided or rounded. In { 0, 0, 10, 10 }, pixel (0, 0) has dx = dy
    // = -9 and 8100 + 8100 > 10000, outside; (1, 1) has -7 and 4900 + 4900 = 9800, inside. The
    // products grow with the fourth power of the size, hence long long.
    const long long w = box.right - box.left, h = box.bottom - box.top;
    const long long dx = 2LL * x + 1 - box.left - box.right, dy = 2LL * y + 1 - box.top - box.bottom;
    return dx * dx * h * h + dy * dy * w * w <= w * w * h * h;
}

// The main window's outline, built in the order its start-up code builds it.
HRGN formOutline()
{
    // CombineRgn writes into an existing region and fails on a zero destination, so both targets
    // start as empty regions.
    const HRGN form = CreateRectRgn(0, 0, 0, 0);
    const HRGN work = CreateRectRgn(0, 0, 0, 0);
    const HRGN roundRect = CreateRoundRectRgn(2, 1, 163, 231, 30, 56);
    // RGN_COPY reads just the first source, so the second argument has no effect. The copy is
    // independent of roundRect, which can be deleted at once.
    CombineRgn(form, roundRect, roundRect, RGN_COPY);
    DeleteObject(roundRect);
    const HRGN ellipse = CreateEllipticRgn(38, 52, 204, 214);
    // Keeps the outline so far in work, so that the OR below reads one region and writes another.
    CombineRgn(work, form, form, RGN_COPY);
    CombineRgn(form, work, ellipse, RGN_OR);
    DeleteObject(ellipse);
    DeleteObject(work);
    // The caller owns this handle; the three helper regions are already deleted.
    return form;
}

} // namespace

TEST(Regions, RectangleHoldsLeftAndTopEdgesButNotRightAndBottom)
{
    struct Case {
        int x, y;
        bool inside;
    };
    // On either axis pixel 9 is the last one held and pixel 10 the first one outside.
    const Case cases[] = { { 0, 0, true }, { 9, 9, true }, { 9, 0, true }, { 10, 0, false }, { 0, 10, false },
        { 10, 10, false }, { -1, 5, false }, { 5, -1, false } };
    // The second box has its corners swapped and must give the same region, with bounds reported
    // in normal order.
    for (Box box : { Box { 0, 0, 10, 10 }, Box { 10, 10, 0, 0 } }) {
        Rgn region(CreateRectRgn(box.left, box.top, box.right, box.bottom));
        for (const Case& c : cases)
            EXPECT_EQ(PtInRegion(region, c.x, c.y) != 0, c.inside) << c.x << "," << c.y;
        RECT bounds;
        EXPECT_EQ(GetRgnBox(region, &bounds), SIMPLEREGION);
        EXPECT_EQ(bounds, (RECT { 0, 0, 10, 10 }));
    }
    Rgn empty(CreateRectRgn(0, 0, 0, 0));
    // Starts with other values, so the zeros expected below must have been written by GetRgnBox.
    RECT bounds { 1, 2, 3, 4 };
    EXPECT_EQ(GetRgnBox(empty, &bounds), NULLREGION);
    EXPECT_EQ(bounds, RECT {});
    EXPECT_FALSE(PtInRegion(empty, 0, 0));
}

class EllipseBoxes : public testing::TestWithParam<Box> { };

TEST_P(EllipseBoxes, HoldsExactlyThePixelsWhoseCentresLieInside)
{
    const Box box = GetParam();
    Rgn region(CreateEllipticRgn(box.left, box.top, box.right, box.bottom));
    int inside = 0;
    // Scans two pixels beyond the box on each side, which also catches pixels held outside it.
    for (int y = box.top - 2; y < box.bottom + 2; ++y) {
        for (int x = box.left - 2; x < box.right + 2; ++x) {
            const bool expected
                = x >= box.left && x < box.right && y >= box.top && y < box.bottom && centreInsideEllipse(box, x, y);
            ASSERT_EQ(PtInRegion(region, x, y) != 0, expected) << x << "," << y;
            inside += expected;
            // Symmetric about both centre lines.
            ASSERT_EQ(PtInRegion(region, x, y), PtInRegion(region, box.left + box.right - 1 - x, y));
            // A row mirrors to top + bottom - 1 - y: in { 38, 52, 204, 214 } row 52 pairs with
            // 213, the last row of the box.
            ASSERT_EQ(PtInRegion(region, x, y), PtInRegion(region, x, box.top + box.bottom - 1 - y));
        }
    }
    // Rules out agreement by emptiness. Even the 1 by 1 box holds its pixel, as dx and dy are both
    // 0 there.
    EXPECT_GT(inside, 0);
}

// Covers the main window's ellipse, odd and even sizes, a box starting at a negative x, and boxes
// only one pixel high, where rounding errors would show first.
INSTANTIATE_TEST_SUITE_P(Boxes, EllipseBoxes,
    testing::Values(Box { 0, 0, 10, 10 }, Box { 38, 52, 204, 214 }, Box { -7, 3, 6, 4 }, Box { 0, 0, 1, 1 },
        Box { 5, 5, 8, 40 }, Box { 0, 0, 2, 2 }, Box { 0, 0, 3000, 1 }));

TEST(Regions, RoundRectangleCornersAreQuartersOfItsCornerEllipse)
{
    // The corner ellipse is 4 by 4, and the centre rule drops a single pixel per corner: (0, 0)
    // gives 144 + 144 > 256, while (1, 0) gives 16 + 144 = 160.
    Rgn rounded(CreateRoundRectRgn(0, 0, 10, 10, 4, 4));
    EXPECT_FALSE(PtInRegion(rounded, 0, 0));
    EXPECT_TRUE(PtInRegion(rounded, 1, 0));
    EXPECT_TRUE(PtInRegion(rounded, 0, 1));
    EXPECT_FALSE(PtInRegion(rounded, 9, 9));
    EXPECT_TRUE(PtInRegion(rounded, 5, 0));
    EXPECT_FALSE(PtInRegion(rounded, 10, 5));

    // A corner ellipse as large as the box is the ellipse; a flat one is the rectangle.
    for (Box box : { Box { 0, 0, 10, 10 }, Box { 2, 1, 163, 231 }, Box { 3, 3, 8, 20 }, Box { 4, 0, 6, 20 } }) {
        const int width = box.right - box.left, height = box.bottom - box.top;
        Rgn full(CreateRoundRectRgn(box.left, box.top, box.right, box.bottom, width, height));
        // A corner ellipse three times the box's size is limited to the box, so it ends up the
        // same as full.
        Rgn oversized(CreateRoundRectRgn(box.left, box.top, box.right, box.bottom, width * 3, height * 3));
        Rgn ellipse(CreateEllipticRgn(box.left, box.top, box.right, box.bottom));
        // A corner width of 0 leaves nothing to round, even with a height of 10.
        Rgn flat(CreateRoundRectRgn(box.left, box.top, box.right, box.bottom, 0, 10));
        Rgn rect(CreateRectRgn(box.left, box.top, box.right, box.bottom));
        EXPECT_EQ(toQRegion(full), toQRegion(ellipse));
        EXPECT_EQ(toQRegion(oversized), toQRegion(ellipse));
        EXPECT_EQ(toQRegion(flat), toQRegion(rect));
    }
}

TEST(Regions, MainWindowOutline)
{
    Rgn outline(formOutline());
    // (180, 20) is right of the rounded rectangle and above the ellipse, (80, 120) lies in both,
    // and (200, 133) is past the rectangle's right edge at 163, so only the ellipse holds it.
    EXPECT_FALSE(PtInRegion(outline, 0, 0));
    EXPECT_FALSE(PtInRegion(outline, 180, 20));
    EXPECT_TRUE(PtInRegion(outline, 80, 120));
    EXPECT_TRUE(PtInRegion(outline, 200, 133));
    RECT bounds;
    EXPECT_EQ(GetRgnBox(outline, &bounds), COMPLEXREGION);
    // The union of both boxes: left, top and bottom come from the rounded rectangle, the right
    // edge from the ellipse.
    EXPECT_EQ(bounds, (RECT { 2, 1, 204, 231 }));

    // The Qt region is the same set, so a window mask cut from it matches the handle.
    const QRegion mask = toQRegion(outline);
    for (int y = -2; y < 235; ++y)
        for (int x = -2; x < 210; ++x)
            ASSERT_EQ(mask.contains(QPoint(x, y)), PtInRegion(outline, x, y) != 0) << x << "," << y;
}

TEST(Regions, CombineModesAndTheirResults)
{
    struct Case {
        const char* name;
        int mode;
        Box second;
        int result;
        std::vector<int> insideXs; // tested on row 2; other xs in 0..15 are outside
    };
    const Box first { 0, 0, 10, 10 };
    // The kind follows the resulting set: NULLREGION for none, SIMPLEREGION for one rectangle,
    // COMPLEXREGION for anything else. "or touching" is simple because 0..10 and 10..15 at equal
    // height join into one rectangle; "or offset" has a stepped outline and "diff hole" a gap, so
    // both are complex.
    const std::vector<Case> cases = {
        { "and", RGN_AND, { 5, 0, 15, 10 }, SIMPLEREGION, { 5, 9 } },
        { "and disjoint", RGN_AND, { 12, 0, 15, 10 }, NULLREGION, {} },
        { "or", RGN_OR, { 5, 0, 15, 10 }, SIMPLEREGION, { 0, 5, 9, 10, 14 } },
        { "or touching", RGN_OR, { 10, 0, 15, 10 }, SIMPLEREGION, { 0, 9, 10, 14 } },
        { "or offset", RGN_OR, { 5, 5, 15, 15 }, COMPLEXREGION, { 0, 9 } },
        { "xor", RGN_XOR, { 5, 0, 15, 10 }, COMPLEXREGION, { 0, 4, 10, 14 } },
        { "xor itself", RGN_XOR, first, NULLREGION, {} },
        { "diff", RGN_DIFF, { 5, 0, 15, 10 }, SIMPLEREGION, { 0, 4 } },
        { "diff hole", RGN_DIFF, { 3, 1, 6, 4 }, COMPLEXREGION, { 0, 2, 6, 9 } },
        { "copy", RGN_COPY, { 100, 100, 101, 101 }, SIMPLEREGION, { 0, 9 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rgn a(CreateRectRgn(first.left, first.top, first.right, first.bottom));
        Rgn b(CreateRectRgn(c.second.left, c.second.top, c.second.right, c.second.bottom));
        Rgn destination(CreateRectRgn(0, 0, 0, 0));
        EXPECT_EQ(CombineRgn(destination, a, b, c.mode), c.result);
        for (int x = 0; x < 16; ++x) {
            const bool listed = std::find(c.insideXs.begin(), c.insideXs.end(), x) != c.insideXs.end();
            if (listed) {
                EXPECT_TRUE(PtInRegion(destination, x, 2)) << x;
            }
        }
        // No second box that takes part reaches past column 14, so these columns stay outside in
        // every mode.
        for (int x : { -1, 15, 16 })
            EXPECT_FALSE(PtInRegion(destination, x, 2)) << x;
        // The sources are untouched.
        EXPECT_TRUE(PtInRegion(a, 0, 0));
        // In the "or" case (10, 0) belongs to the result, so a source overwritten by it would show
        // here.
        EXPECT_FALSE(PtInRegion(a, 10, 0));
    }
}

// Combining shapes with many bands: every pixel follows the mode's truth table.
class CombineShapes : public testing::TestWithParam<int> { };

TEST_P(CombineShapes, MembershipFollowsTheMode)
{
    const int mode = GetParam();
    // The default branch stands for RGN_DIFF, the one remaining mode the suite passes.
    const auto expected = [mode](bool a, bool b) {
        switch (mode) {
        case RGN_AND:
            return a && b;
        case RGN_OR:
            return a || b;
        case RGN_XOR:
            return a != b;
        default:
            return a && !b;
        }
    };
    // These are bare handles; the Rgn objects in the loop take them over and delete them. The last
    // pair has an empty second region: AND must give nothing, the other modes the whole rectangle.
    const std::vector<std::pair<HRGN, HRGN>> pairs = {
        { CreateEllipticRgn(0, 0, 40, 30), CreateEllipticRgn(15, 10, 60, 50) },
        { CreateRoundRectRgn(5, 5, 50, 45, 20, 30), CreateEllipticRgn(0, 20, 30, 48) },
        { CreateEllipticRgn(0, 0, 60, 50), CreateRoundRectRgn(10, 10, 50, 40, 12, 12) },
        { CreateRectRgn(0, 0, 60, 50), CreateRectRgn(0, 0, 0, 0) },
    };
    for (const auto& [first, second] : pairs) {
        Rgn a(first), b(second), result(CreateRectRgn(0, 0, 0, 0));
        const int kind = CombineRgn(result, a, b, mode);
        bool any = false;
        // The shapes end at column 60 and row 50, so the scan includes a margin round them.
        for (int y = -1; y < 52; ++y) {
            for (int x = -1; x < 62; ++x) {
                const bool inside = expected(PtInRegion(a, x, y), PtInRegion(b, x, y));
                ASSERT_EQ(PtInRegion(result, x, y) != 0, inside) << x << "," << y;
                any |= inside;
            }
        }
        // The returned kind must agree with the pixels: NULLREGION exactly when no pixel was
        // inside.
        EXPECT_EQ(kind == NULLREGION, !any);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, CombineShapes, testing::Values(RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF));

TEST(Regions, CombineIntoOneOfItsSourcesAndRejectBadArguments)
{
    Rgn a(CreateRectRgn(0, 0, 10, 10));
    Rgn b(CreateRectRgn(5, 5, 20, 20));
    // The destination is also the first source, so it must not be overwritten before it has been
    // read. (19, 19) comes from b, (0, 0) from the old a, and (15, 2) is right of a and above b.
    EXPECT_EQ(CombineRgn(a, a, b, RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(a, 19, 19));
    EXPECT_TRUE(PtInRegion(a, 0, 0));
    EXPECT_FALSE(PtInRegion(a, 15, 2));

    Rgn c(CreateRectRgn(0, 0, 4, 4));
    const QRegion before = toQRegion(c);
    // The Windows mode constants run from 1 to 5; these values lie outside them.
    for (int mode : { 0, 6, -1 })
        EXPECT_EQ(CombineRgn(c, a, b, mode), ERROR);
    EXPECT_EQ(CombineRgn(c, a, 0, RGN_AND), ERROR);
    EXPECT_EQ(CombineRgn(0, a, b, RGN_AND), ERROR);
    const HDC dc = CreateCompatibleDC(0);
    EXPECT_EQ(CombineRgn(dc, a, b, RGN_AND), ERROR) << "a device context is not a region";
    // a has been a union of two offset boxes since the first call, so its copy is complex too.
    EXPECT_EQ(CombineRgn(c, a, 0, RGN_COPY), COMPLEXREGION) << "RGN_COPY ignores the second source";
    EXPECT_FALSE(PtInRegion(dc, 0, 0));
    DeleteDC(dc);
    // The copy did reach c, which is no longer the 4 by 4 box.
    EXPECT_NE(before, toQRegion(c));
}

TEST(Regions, MaskImageGivesEveryPixelOfAnotherColourInRuns)
{
    const QColor maskColour(190, 190, 190);
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(maskColour);
    {
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(200, 10, 10));
        painter.drawEllipse(10, 5, 60, 60);
        painter.fillRect(90, 10, 20, 50, QColor(190, 190, 191)); // one bit off the mask colour
    }
    // A lone pixel at the start of the last row tests a run of length one on the image's edge.
    image.setPixelColor(0, 79, Qt::black);
    const COLORREF mask = RGB(190, 190, 190);
    // The two formats store a pixel in 4 and in 3 bytes, yet must give the same region.
    for (const QImage& variant : { image, image.convertToFormat(QImage::Format_RGB888) }) {
        const QRegion region = regionFromMask(variant, mask);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ASSERT_EQ(region.contains(QPoint(x, y)), image.pixelColor(x, y) != maskColour) << x << "," << y;
        // Runs per row, never a rectangle per pixel.
        EXPECT_LE(region.rectCount(), 2 * image.height());
    }
    Rgn handle(CreateRgnFromMask(image, mask));
    // Column 95 is in the bar, column 85 in the gap between ellipse and bar.
    EXPECT_TRUE(PtInRegion(handle, 95, 30));
    EXPECT_FALSE(PtInRegion(handle, 85, 30));
    EXPECT_TRUE(regionFromMask(QImage(), mask).isEmpty());
}
