// The bitmap half of the drawing interface: device contexts, bitmaps, brushes and blits.
// Colour pixels are worked on as 0x00RRGGBB (bitwise operations do not care about byte order)
// and written back opaque; monochrome pixels as 0 or 1.
#include "Gdi.h"
#include "HandleTable.h"
#include "RasterOperation.h"
#include "Surface.h"

#include <algorithm>
#include <vector>

namespace tv::gdi {

namespace {

    HandleTable& table()
    {
        return HandleTable::instance();
    }

    DeviceContext* findContext(HDC handle)
    {
        return table().find<DeviceContext>(handle);
    }

    // A COLORREF keeps red in its lowest byte, while the pixels keep blue there, so the two outer
    // bytes change places: pure red 0x0000FF becomes 0xFF0000. The top byte is dropped.
    std::uint32_t toRgb(COLORREF colour)
    {
        return std::uint32_t(GetRValue(colour)) << 16 | std::uint32_t(GetGValue(colour)) << 8 | GetBValue(colour);
    }

    // The inverse of toRgb. The casts cut off whatever lies above each channel, so a pixel's
    // opaque top byte never reaches the result.
    COLORREF toColorRef(std::uint32_t rgb)
    {
        return RGB(std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb));
    }

    // A colour drawn on a monochrome surface becomes the nearer of black and white.
    std::uint32_t toMonochrome(COLORREF colour)
    {
        // The three channels add up to at most 765, and white starts at 383: (128, 128, 127) gives
        // 1, (127, 127, 128) gives 0.
        return GetRValue(colour) + GetGValue(colour) + GetBValue(colour) > 382 ? 1 : 0;
    }

    // Formats whose pixels are 32-bit words with red, green and blue in the low 24 bits, which
    // colourRow can hand out directly.
    bool isDirect32(QImage::Format format)
    {
        return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
            || format == QImage::Format_ARGB32_Premultiplied;
    }

    // Read-only surfaces take the image's constant bits, so reading an image whose data is shared
    // with copies elsewhere does not detach it.
    Surface surfaceOf(const DeviceContext& context, bool writable)
    {
        if (QImage* image = context.image()) {
            if (image->isNull())
                return {};
            // Converting may replace the pixel buffer, so it has to come before the data pointer
            // is taken. It happens for read-only surfaces too, so even GetPixel can change the
            // format of the owner's image.
            if (!isDirect32(image->format()))
                image->convertTo(image->hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
            // The cast only fits the pointer into Surface; a surface obtained with writable false
            // must not be written through, as its pixels may be shared with other images.
            auto* data = writable ? image->bits() : const_cast<std::uint8_t*>(image->constBits());
            return { image->width(), image->height(), false, data, image->bytesPerLine() };
        }
        Bitmap* bitmap = table().find<Bitmap>(context.bitmap);
        if (bitmap == nullptr)
            return {};
        QImage& pixels = bitmap->pixels();
        return { pixels.width(), pixels.height(), bitmap->isMonochrome(), pixels.bits(), pixels.bytesPerLine() };
    }

    // Combines one row of pattern, source and destination in place. Nothing is checked here: the
    // caller must have clipped y and left..right to the surface. source[0] belongs to column left,
    // not to column 0, and a null source reads as 0.
    template<class Operation>
    void applyRow(const Surface& surface, int y, int left, int right, const std::uint32_t* source,
        std::uint32_t pattern, Operation operation)
    {
        if (surface.monochrome) {
            std::uint8_t* row = surface.monoRow(y);
            // Operations work on whole words, so only the lowest bit counts: inverting 1 gives
            // 0xFFFFFFFE, and the mask makes that 0.
            for (int x = left; x < right; ++x)
                row[x] = std::uint8_t(operation(pattern, source ? source[x - left] : 0, row[x]) & 1);
        } else {
            std::uint32_t* row = surface.colourRow(y);
            for (int x = left; x < right; ++x) {
                // The opaque byte is masked off before the operation and put back after it;
                // otherwise an XOR or an inversion would alter it.
                const std::uint32_t result = operation(pattern, source ? source[x - left] : 0, row[x] & 0xFFFFFF);
                row[x] = (result & 0xFFFFFF) | 0xFF000000;
            }
        }
    }

    using Word = std::uint32_t;

    // Picks a plain loop for the common operations and the general ternary one for the rest.
    template<class Body> void withOperation(RasterOperation operation, Body body)
    {
        // The index is the operation's truth table, where pattern, source and destination form
        // bits 2, 1 and 0 of the position looked up. 0x88 has bits 3 and 7 set, the two positions
        // where source and destination are both 1, hence s & d. Each case passes its own lambda
        // type, so body is instantiated per operation and the choice is made once, not per pixel.
        switch (operation.index()) {
        case 0xCC:
            return body([](Word, Word s, Word) { return s; });
        case 0x88:
            return body([](Word, Word s, Word d) { return s & d; });
        case 0x66:
            return body([](Word, Word s, Word d) { return s ^ d; });
        case 0xEE:
            return body([](Word, Word s, Word d) { return s | d; });
        case 0x33:
            return body([](Word, Word s, Word) { return ~s; });
        case 0xF0:
            return body([](Word p, Word, Word) { return p; });
        case 0x5A:
            return body([](Word p, Word, Word d) { return p ^ d; });
        case 0x55:
            return body([](Word, Word, Word d) { return ~d; });
        case 0x00:
            return body([](Word, Word, Word) { return Word(0); });
        case 0xFF:
            return body([](Word, Word, Word) { return ~Word(0); });
        default:
            return body([operation](Word p, Word s, Word d) { return operation.apply(p, s, d); });
        }
    }

    // The source pixels of one row, converted to the destination's format.
    void convertRow(const Surface& source, const DeviceContext& sourceContext, int sourceY, int sourceX,
        const Surface& destination, const DeviceContext& destinationContext, std::vector<Word>& row)
    {
        // The size of row sets how many pixels are read, so the caller must have clipped sourceX
        // and the count to the source.
        const int count = int(row.size());
        if (source.monochrome) {
            const std::uint8_t* bits = source.monoRow(sourceY) + sourceX;
            if (destination.monochrome) {
                std::copy(bits, bits + count, row.begin());
            } else {
                // Going to colour, the destination context supplies both colours; in the opposite
                // direction below, the source context's background decides.
                const Word one = toRgb(destinationContext.backgroundColour);
                const Word zero = toRgb(destinationContext.textColour);
                for (int i = 0; i < count; ++i)
                    row[i] = bits[i] ? one : zero;
            }
        } else {
            const std::uint32_t* pixels = source.colourRow(sourceY) + sourceX;
            if (destination.monochrome) {
                // With the default white background, white pixels become 1 and the rest 0, which
                // makes a mask of the picture.
                const Word background = toRgb(sourceContext.backgroundColour);
                for (int i = 0; i < count; ++i)
                    row[i] = (pixels[i] & 0xFFFFFF) == background ? 1 : 0;
            } else {
                for (int i = 0; i < count; ++i)
                    row[i] = pixels[i] & 0xFFFFFF;
            }
        }
    }

    // The brush colour in the surface's own pixel form. A handle that finds no brush counts as
    // white, so callers that must reject a bad handle check it themselves, as FillRect does.
    Word patternFor(const Surface& surface, HBRUSH handle)
    {
        const Brush* brush = table().find<Brush>(handle);
        const COLORREF colour = brush ? brush->colour : RGB(255, 255, 255);
        return surface.monochrome ? toMonochrome(colour) : toRgb(colour);
    }

    // Stock bitmaps may sit in many contexts at once, so their selectedInto is neither set nor
    // cleared. A handle that finds no bitmap, such as the 0 of an image context, is ignored.
    void deselectBitmap(HBITMAP handle)
    {
        if (Bitmap* bitmap = table().find<Bitmap>(handle); bitmap && !table().isStock(handle))
            bitmap->selectedInto = 0;
    }

    // Must mirror the increment in SelectObject, including its exception for stock brushes, or the
    // count drifts and DeleteObject misjudges whether the brush is in use.
    void deselectBrush(HBRUSH handle)
    {
        if (Brush* brush = table().find<Brush>(handle); brush && !table().isStock(handle))
            --brush->selections;
    }

    // Clips pixel by pixel, so DrawFocusRect can pass coordinates beyond the surface. XOR is its
    // own inverse and leaves the top byte of a colour pixel alone.
    void invertPixel(const Surface& surface, int x, int y)
    {
        if (x < 0 || y < 0 || x >= surface.width || y >= surface.height)
            return;
        if (surface.monochrome)
            surface.monoRow(y)[x] ^= 1;
        else
            surface.colourRow(y)[x] ^= 0xFFFFFF;
    }

} // namespace

// The reference is only checked for being a context; its format has no influence. The stock bitmap
// and brush the new context starts with need no selection bookkeeping.
HDC CreateCompatibleDC(HDC reference)
{
    if (reference != 0 && findContext(reference) == nullptr)
        return 0;
    return table().add(DeviceContext::memory(table().stockBitmap(), table().stockWhiteBrush()));
}

HDC CreateDCForImage(QImage* image)
{
    if (image == nullptr)
        return 0;
    return table().add(DeviceContext::forImage(image, table().stockWhiteBrush()));
}

BOOL DeleteDC(HDC dc)
{
    const DeviceContext* context = findContext(dc);
    if (context == nullptr)
        return false;
    // Both selections are released while the context still exists. Left in place, they would make
    // DeleteObject refuse the bitmap and the brush after the context is gone.
    deselectBitmap(context->bitmap);
    deselectBrush(context->brush);
    return table().remove(dc);
}

BOOL DeleteObject(HGDIOBJ object)
{
    // Deleting a stock object reports success but leaves it in the table.
    if (table().isStock(object))
        return true;
    if (const Bitmap* bitmap = table().find<Bitmap>(object))
        return bitmap->selectedInto == 0 && table().remove(object);
    if (const Brush* brush = table().find<Brush>(object))
        return brush->selections == 0 && table().remove(object);
    if (table().find<Region>(object))
        return table().remove(object);
    // Device contexts end up here as well; they go through DeleteDC, which releases their
    // selections.
    return false;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    DeviceContext* context = findContext(dc);
    if (context == nullptr)
        return 0;
    if (Bitmap* bitmap = table().find<Bitmap>(object)) {
        const bool stock = table().isStock(object);
        // Selecting a bitmap again into the context that already holds it is allowed.
        if (!context->isMemory() || (!stock && bitmap->selectedInto != 0 && bitmap->selectedInto != dc))
            return 0;
        const HBITMAP previous = context->bitmap;
        // The old bitmap is released before the new one is marked. When both are the same, the
        // reverse order would leave selectedInto at 0 for a bitmap still in use, and DeleteObject
        // would then free it.
        deselectBitmap(previous);
        if (!stock)
            bitmap->selectedInto = dc;
        context->bitmap = object;
        return previous;
    }
    if (Brush* brush = table().find<Brush>(object)) {
        const HBRUSH previous = context->brush;
        // For the brush already selected, the decrement and the increment cancel out and the count
        // stays right.
        deselectBrush(previous);
        if (!table().isStock(object))
            ++brush->selections;
        context->brush = object;
        return previous;
    }
    return 0;
}

COLORREF SetBkColor(HDC dc, COLORREF colour)
{
    DeviceContext* context = findContext(dc);
    if (context == nullptr)
        return CLR_INVALID;
    // Dropping the top byte also keeps a stored colour from ever equalling CLR_INVALID, so a
    // returned previous colour cannot be taken for a failure.
    return std::exchange(context->backgroundColour, colour & 0xFFFFFF);
}

COLORREF GetBkColor(HDC dc)
{
    const DeviceContext* context = findContext(dc);
    return context ? context->backgroundColour : CLR_INVALID;
}

COLORREF SetTextColor(HDC dc, COLORREF colour)
{
    DeviceContext* context = findContext(dc);
    if (context == nullptr)
        return CLR_INVALID;
    return std::exchange(context->textColour, colour & 0xFFFFFF);
}

COLORREF GetTextColor(HDC dc)
{
    const DeviceContext* context = findContext(dc);
    return context ? context->textColour : CLR_INVALID;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    const DeviceContext* context = findContext(dc);
    if (context == nullptr)
        return 0;
    // Image contexts give colour bitmaps. A fresh memory context still holds the monochrome stock
    // bitmap, so a bitmap made from it is monochrome until a colour one is selected.
    bool monochrome = false;
    if (context->isMemory()) {
        const Bitmap* selected = table().find<Bitmap>(context->bitmap);
        monochrome = selected == nullptr || selected->isMonochrome();
    }
    auto bitmap = Bitmap::create(monochrome, width, height);
    return bitmap ? table().add(std::move(*bitmap)) : 0;
}

HBRUSH CreateSolidBrush(COLORREF colour)
{
    return table().add(Brush { colour & 0xFFFFFF });
}

int FillRect(HDC dc, const RECT& rect, HBRUSH brush)
{
    const DeviceContext* context = findContext(dc);
    // The brush is checked here because patternFor would quietly paint white for a bad handle.
    if (context == nullptr || table().find<Brush>(brush) == nullptr)
        return 0;
    const Surface surface = surfaceOf(*context, true);
    const int left = std::max(rect.left, 0), right = std::min(rect.right, surface.width);
    const int top = std::max(rect.top, 0), bottom = std::min(rect.bottom, surface.height);
    const Word pattern = patternFor(surface, brush);
    // A rectangle wholly outside the surface leaves nothing to loop over and still counts as
    // success.
    for (int y = top; y < bottom && left < right; ++y)
        applyRow(surface, y, left, right, nullptr, pattern, [](Word p, Word, Word) { return p; });
    return 1;
}

BOOL BitBlt(
    HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rasterOperation)
{
    const RasterOperation operation(rasterOperation);
    const DeviceContext* target = findContext(destination);
    // The source handle is looked up only when the operation reads it, so pattern fills and
    // inversions may pass 0. From here on a null origin means "no source".
    const DeviceContext* origin = operation.usesSource() ? findContext(source) : nullptr;
    if (target == nullptr || width < 0 || height < 0 || (operation.usesSource() && origin == nullptr))
        return false;
    // The writable surface is taken first. If both contexts share one image, this call may detach
    // its data, and only a pointer read afterwards equals to.data, which the overlap test below
    // depends on.
    const Surface to = surfaceOf(*target, true);
    const Surface from = origin ? surfaceOf(*origin, false) : Surface {};

    // Clipped to the destination and, when the source is read, to where source pixels exist.
    long long left = std::max<long long>(x, 0), right = std::min<long long>(1LL * x + width, to.width);
    long long top = std::max<long long>(y, 0), bottom = std::min<long long>(1LL * y + height, to.height);
    // Adding the shift to a destination coordinate gives the source coordinate. With x 10 and
    // sourceX -4, shiftX is -14, so left rises to 14, the column that reads source column 0. The
    // 64-bit sums cannot overflow for extreme arguments.
    const long long shiftX = 1LL * sourceX - x, shiftY = 1LL * sourceY - y;
    if (origin) {
        left = std::max(left, -shiftX);
        right = std::min(right, from.width - shiftX);
        top = std::max(top, -shiftY);
        bottom = std::min(bottom, from.height - shiftY);
    }
    if (left >= right || top >= bottom || to.isEmpty())
        return true;

    const Word pattern = patternFor(to, target->brush);
    // Each source row is copied here in full before its destination row is written, so a sideways
    // overlap within one surface needs no special direction.
    std::vector<Word> row(origin ? std::size_t(right - left) : 0);
    // A blit within one surface that moves pixels down reads rows before they are overwritten.
    const bool bottomUp = origin && from.data == to.data && shiftY < 0;
    withOperation(operation, [&](auto combine) {
        for (long long i = 0; i < bottom - top; ++i) {
            // Moving rows 0 to 2 down by 2 writes rows 4, 3, 2 in that order; top first, row 2
            // would be overwritten before row 4 had read it.
            const int rowY = int(bottomUp ? bottom - 1 - i : top + i);
            if (origin)
                convertRow(from, *origin, int(rowY + shiftY), int(left + shiftX), to, *target, row);
            applyRow(to, rowY, int(left), int(right), origin ? row.data() : nullptr, pattern, combine);
        }
    });
    return true;
}

BOOL DrawFocusRect(HDC dc, const RECT& rect)
{
    const DeviceContext* context = findContext(dc);
    if (context == nullptr)
        return false;
    if (rect.left >= rect.right || rect.top >= rect.bottom)
        return true;
    const Surface surface = surfaceOf(*context, true);
    // The dots follow a checkerboard anchored at the surface's origin; each frame pixel is
    // visited once, so drawing twice restores every pixel.
    auto dot = [&](int x, int y) {
        if (((x + y) & 1) == 0)
            invertPixel(surface, x, y);
    };
    // The horizontal edges include the corners, and the vertical loop below leaves out the first
    // and last row.
    for (int x = rect.left; x < rect.right; ++x) {
        dot(x, rect.top);
        // In a frame one pixel high both edges are the same row, and a second inversion would
        // cancel the first; the width is tested likewise below.
        if (rect.bottom - 1 > rect.top)
            dot(x, rect.bottom - 1);
    }
    for (int y = rect.top + 1; y < rect.bottom - 1; ++y) {
        dot(rect.left, y);
        if (rect.right - 1 > rect.left)
            dot(rect.right - 1, y);
    }
    return true;
}

COLORREF GetPixel(HDC dc, int x, int y)
{
    const DeviceContext* context = findContext(dc);
    if (context == nullptr)
        return CLR_INVALID;
    const Surface surface = surfaceOf(*context, false);
    if (x < 0 || y < 0 || x >= surface.width || y >= surface.height)
        return CLR_INVALID;
    if (surface.monochrome)
        return surface.monoRow(y)[x] ? RGB(255, 255, 255) : RGB(0, 0, 0);
    return toColorRef(surface.colourRow(y)[x]);
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour)
{
    const DeviceContext* context = findContext(dc);
    if (context == nullptr)
        return CLR_INVALID;
    const Surface surface = surfaceOf(*context, true);
    if (x < 0 || y < 0 || x >= surface.width || y >= surface.height)
        return CLR_INVALID;
    if (surface.monochrome) {
        surface.monoRow(y)[x] = std::uint8_t(toMonochrome(colour));
        // Returns the colour really stored: (200, 200, 0) adds up to 400 and comes back as white.
        return surface.monoRow(y)[x] ? RGB(255, 255, 255) : RGB(0, 0, 0);
    }
    surface.colourRow(y)[x] = toRgb(colour) | 0xFF000000;
    return colour & 0xFFFFFF;
}

} // namespace tv::gdi
