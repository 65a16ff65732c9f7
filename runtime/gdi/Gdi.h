// The drawing interface under its platform names: regions, memory device contexts, bitmaps,
// brushes and raster-operation blits. Every object lives in one handle table (see HandleTable.h);
// a call with an unknown or wrong-kind handle fails the way the platform reports it (0, FALSE,
// ERROR or CLR_INVALID) and changes nothing. Single-threaded: call from the GUI thread only.
#pragma once

#include "GdiTypes.h"
#include "ObjectCounts.h"

#include <QImage>
#include <QRegion>

namespace tv::gdi {

// --- Regions. Coordinates are pixels; right and bottom edges are outside the region.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
// A rectangle whose corners are quarters of an ellipse `ellipseWidth` x `ellipseHeight`.
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
// The pixels whose centres lie inside the ellipse inscribed in the box.
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
// `destination` must exist already; it may be one of the sources. RGN_COPY reads `source1` only.
int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode);
BOOL PtInRegion(HRGN region, int x, int y);
// The smallest rectangle holding the region; NULLREGION with an all-zero box when empty.
int GetRgnBox(HRGN region, RECT* box);

// The region as a Qt region, for QWidget::setMask; empty for an unknown handle.
QRegion toQRegion(HRGN region);
// Every pixel whose colour (red, green, blue) differs from `maskColour`.
QRegion regionFromMask(const QImage& image, COLORREF maskColour);
HRGN CreateRgnFromMask(const QImage& image, COLORREF maskColour);

// --- Objects.
// Deletes a region, bitmap or brush. Fails (FALSE) for an object still selected into a device
// context, so that no context is left drawing into freed memory. Stock objects are never freed.
BOOL DeleteObject(HGDIOBJ object);
// The objects alive now, for leak checks.
ObjectCounts liveObjectCounts();

// --- Device contexts.
// A memory device context holding a 1 x 1 monochrome bitmap; `reference` may be 0 (the screen).
HDC CreateCompatibleDC(HDC reference);
// A device context that draws straight into `image`, which stays its owner's and must outlive the
// context. The image is read afresh on every call, so the owner may resize or replace it; images
// that are not 32 bits per pixel are converted in place on first use. Pixels drawn are opaque.
HDC CreateDCForImage(QImage* image);
// Deletes any device context. The bitmap selected into it is not deleted.
BOOL DeleteDC(HDC dc);
// Bitmaps go into memory device contexts only (one context at a time); brushes into any;
// regions not at all (contexts keep no clipping).
// Returns the object that was selected before, or 0 on failure.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);

COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF GetBkColor(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);

// --- Bitmaps and brushes.
// Monochrome when `dc` holds a monochrome bitmap, else 32-bit colour. A width or height of 0
// gives a 1 x 1 monochrome bitmap; negative or too large sizes fail with 0.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HBRUSH CreateSolidBrush(COLORREF colour);

// --- Drawing. All drawing is clipped to the context's surface.
int FillRect(HDC dc, const RECT& rect, HBRUSH brush);
// Any ternary raster operation. Between formats: a colour source going to a monochrome
// destination gives 1 where the pixel equals the source context's background colour; a
// monochrome source going to a colour destination gives the destination's background colour
// for 1 and its text colour for 0. The pattern is the destination's selected brush.
BOOL BitBlt(
    HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rasterOperation);
// A dotted one-pixel frame drawn by inverting every other pixel; drawing it again removes it.
BOOL DrawFocusRect(HDC dc, const RECT& rect);
COLORREF GetPixel(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);

} // namespace tv::gdi
