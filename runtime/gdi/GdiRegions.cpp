// The region half of the drawing interface, on Region objects kept in the handle table.
#include "Gdi.h"
#include "HandleTable.h"

namespace tv::gdi {

namespace {

    // Null stands both for an unknown handle and for a handle of another kind, so one null check
    // covers both. The pointer refers into the table and dies when the handle is removed.
    Region* findRegion(HRGN handle)
    {
        return HandleTable::instance().find<Region>(handle);
    }

    // The table takes over the region. When it is full the 0 it returns goes straight to the
    // caller as the failed handle.
    HRGN addRegion(Region region)
    {
        return HandleTable::instance().add(std::move(region));
    }

    // The two formats hold red and blue in opposite bytes, and qRgb sets the alpha byte, which the
    // mask clears again: pure red 0x000000FF becomes 0x00FF0000.
    QRgb toRgb(COLORREF colour)
    {
        return qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour)) & 0xFFFFFF;
    }

} // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    return addRegion(Region::rectangle(left, top, right, bottom));
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    return addRegion(Region::roundRectangle(left, top, right, bottom, ellipseWidth, ellipseHeight));
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom)
{
    return addRegion(Region::ellipse(left, top, right, bottom));
}

// Overwrites an existing region and creates no handle. On ERROR the destination is left as it was.
int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode)
{
    Region* target = findRegion(destination);
    const Region* first = findRegion(source1);
    if (target == nullptr || first == nullptr || mode < RGN_AND || mode > RGN_COPY)
        return ERROR;
    // A copy needs no second source, so source2 is not looked up and may be 0.
    if (mode == RGN_COPY) {
        *target = Region(*first);
        return target->kind();
    }
    const Region* second = findRegion(source2);
    if (second == nullptr)
        return ERROR;
    // Must stay in the order of the RGN_ constants: RGN_DIFF is 4 and picks entry 3. RGN_COPY,
    // which would index past the end, has returned above.
    static constexpr Region::Operation operations[]
        = { Region::Operation::And, Region::Operation::Or, Region::Operation::Xor, Region::Operation::Diff };
    // Computed aside first: the destination may be one of the sources.
    Region result = Region::combine(*first, *second, operations[mode - RGN_AND]);
    *target = std::move(result);
    return target->kind();
}

BOOL PtInRegion(HRGN region, int x, int y)
{
    const Region* found = findRegion(region);
    return found != nullptr && found->contains(x, y);
}

// An empty region is no error: the box becomes all zeros and the result is NULLREGION.
int GetRgnBox(HRGN region, RECT* box)
{
    const Region* found = findRegion(region);
    if (found == nullptr || box == nullptr)
        return ERROR;
    *box = found->bounds();
    return found->kind();
}

// An unknown handle gives the same empty result as an empty region.
QRegion toQRegion(HRGN region)
{
    const Region* found = findRegion(region);
    return found == nullptr ? QRegion() : found->toQRegion();
}

QRegion regionFromMask(const QImage& image, COLORREF maskColour)
{
    return Region::fromMask(image, toRgb(maskColour)).toQRegion();
}

HRGN CreateRgnFromMask(const QImage& image, COLORREF maskColour)
{
    return addRegion(Region::fromMask(image, toRgb(maskColour)));
}

ObjectCounts liveObjectCounts()
{
    return HandleTable::instance().counts();
}

} // namespace tv::gdi
