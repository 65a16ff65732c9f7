// The five-blit colour replacement the picture control runs on its persistent image, written out
// step by step on the drawing interface: a monochrome mask of the matching pixels, a colour
// bitmap holding the new colour there, then AND and OR onto the image.
#pragma once

#include "gdi/Gdi.h"

namespace tv::gdi::blits {

struct MemoryBitmap {
    HDC dc { 0 };
    HBITMAP bitmap { 0 };
    HGDIOBJ oldBitmap { 0 };
};

inline bool createMemoryBitmap(HDC boxDc, int width, int height, MemoryBitmap& out, bool monochrome)
{
    out.dc = CreateCompatibleDC(monochrome ? 0 : boxDc);
    if (out.dc == 0)
        return false;
    out.bitmap = CreateCompatibleBitmap(monochrome ? out.dc : boxDc, width, height);
    if (out.bitmap == 0) {
        DeleteDC(out.dc);
        out.dc = 0;
        return false;
    }
    out.oldBitmap = SelectObject(out.dc, out.bitmap);
    return true;
}

inline void releaseMemoryBitmap(MemoryBitmap& memory)
{
    SelectObject(memory.dc, memory.oldBitmap);
    DeleteObject(memory.bitmap);
    DeleteDC(memory.dc);
}

inline void fillWithColour(HDC dc, int width, int height, COLORREF colour)
{
    const HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, RECT { 0, 0, width, height }, brush);
    DeleteObject(brush);
}

// Returns false, changing nothing, when a memory bitmap cannot be made.
inline bool maskReplaceColor(HDC boxDc, int width, int height, COLORREF fromColor, COLORREF toColor)
{
    MemoryBitmap mask, colour;
    if (!createMemoryBitmap(boxDc, width, height, mask, true))
        return false;
    if (!createMemoryBitmap(boxDc, width, height, colour, false)) {
        releaseMemoryBitmap(mask);
        return false;
    }
    SetBkColor(boxDc, fromColor);
    BitBlt(mask.dc, 0, 0, width, height, boxDc, 0, 0, SRCCOPY);
    fillWithColour(colour.dc, width, height, toColor);
    BitBlt(colour.dc, 0, 0, width, height, mask.dc, 0, 0, SRCAND);
    fillWithColour(mask.dc, width, height, RGB(255, 255, 255));
    BitBlt(mask.dc, 0, 0, width, height, boxDc, 0, 0, SRCINVERT);
    SetBkColor(boxDc, RGB(255, 255, 255));
    BitBlt(boxDc, 0, 0, width, height, mask.dc, 0, 0, SRCAND);
    BitBlt(boxDc, 0, 0, width, height, colour.dc, 0, 0, SRCPAINT);
    releaseMemoryBitmap(colour);
    releaseMemoryBitmap(mask);
    return true;
}

} // namespace tv::gdi::blits
