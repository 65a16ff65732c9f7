#include "Module1.h"

#include "InnerPictureBox.h"
#include "gdi/Gdi.h"

#include <cmath>
#include <limits>

namespace glasspane {

using namespace tv::gdi;

std::int32_t roundHalfEven(double value)
{
    const double rounded = std::nearbyint(value); // the default rounding mode is to nearest, ties to even
    if (!(rounded >= std::numeric_limits<std::int32_t>::min() && rounded <= std::numeric_limits<std::int32_t>::max()))
        return rounded < 0 ? std::numeric_limits<std::int32_t>::min() : std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(rounded);
}

bool CreateMemoryBitmap(InnerPictureBox& box, std::int32_t width, std::int32_t height, HDC& dc, HBITMAP& bitmap,
    HGDIOBJ& oldBitmap, bool monochrome)
{
    dc = monochrome ? CreateCompatibleDC(0) : CreateCompatibleDC(box.hDC());
    if (dc == 0)
        return false;
    // A fresh memory context holds a one-pixel monochrome bitmap, so a bitmap compatible with it
    // is monochrome; the box's own context gives the image's colour format.
    bitmap = monochrome ? CreateCompatibleBitmap(dc, width, height) : CreateCompatibleBitmap(box.hDC(), width, height);
    if (bitmap == 0) {
        DeleteDC(dc);
        dc = 0;
        return false;
    }
    oldBitmap = SelectObject(dc, bitmap);
    return true;
}

void MaskReplaceColor(InnerPictureBox& box, std::int32_t FromColor, std::int32_t ToColor)
{
    const std::int32_t width = roundHalfEven(box.ScaleWidth());
    const std::int32_t height = roundHalfEven(box.ScaleHeight());

    HDC maskDC = 0;
    HBITMAP maskBitmap = 0;
    HGDIOBJ oldMask = 0;
    if (!CreateMemoryBitmap(box, width, height, maskDC, maskBitmap, oldMask, true))
        return;

    HDC colourDC = 0;
    HBITMAP colourBitmap = 0;
    HGDIOBJ oldColour = 0;
    if (CreateMemoryBitmap(box, width, height, colourDC, colourBitmap, oldColour, false)) {
        const COLORREF from = static_cast<COLORREF>(FromColor);
        const COLORREF to = static_cast<COLORREF>(ToColor);

        // 1 where the image has FromColor.
        SetBkColor(box.hDC(), from);
        BitBlt(maskDC, 0, 0, width, height, box.hDC(), 0, 0, SRCCOPY);

        // ToColor where the image has FromColor, black elsewhere.
        const RECT whole { 0, 0, width, height };
        HBRUSH brush = CreateSolidBrush(to);
        FillRect(colourDC, whole, brush);
        DeleteObject(brush);
        BitBlt(colourDC, 0, 0, width, height, maskDC, 0, 0, SRCAND);

        // The inverted mask: 0 at FromColor, 1 elsewhere.
        brush = CreateSolidBrush(0xFFFFFF);
        FillRect(maskDC, whole, brush);
        DeleteObject(brush);
        BitBlt(maskDC, 0, 0, width, height, box.hDC(), 0, 0, SRCINVERT);

        // Black out the FromColor pixels, then OR ToColor into them.
        SetBkColor(box.hDC(), 0xFFFFFF);
        BitBlt(box.hDC(), 0, 0, width, height, maskDC, 0, 0, SRCAND);
        BitBlt(box.hDC(), 0, 0, width, height, colourDC, 0, 0, SRCPAINT);

        box.Refresh();
        SelectObject(colourDC, oldColour);
        DeleteObject(colourBitmap);
        DeleteDC(colourDC);
    }

    SelectObject(maskDC, oldMask);
    DeleteObject(maskBitmap);
    DeleteDC(maskDC);
}

} // namespace glasspane
