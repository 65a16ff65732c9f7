// Giving a window its outline: the window takes over the region (it is deleted when the window
// gets another one or dies) and the X server cuts the window to it through the widget's mask. On
// Wayland the mask becomes the window's input region and the window is translucent outside it.
#pragma once

#include "gdi/GdiTypes.h"
#include "system/Window.h"

#include <QtGlobal>
#include <functional>

namespace tonvale {

// Returns nonzero on success; 0 for an unknown window. A region of 0 gives back the rectangle.
int SetWindowRgn(tv::sys::HWND hwnd, tv::gdi::HRGN region, bool redraw);

// After SetWindowRgn: how to make the same outline at a device pixel ratio, in device pixels (the
// caller's region, deleted after use). Where the window's ratio is above 1 that outline is what
// it paints within and, on X11, its shape, instead of the region's pixels scaled up.
void setDeviceOutline(tv::sys::HWND hwnd, std::function<tv::gdi::HRGN(qreal ratio)> build);

// The region a window owns now, or 0.
tv::gdi::HRGN windowRegionOf(tv::sys::HWND hwnd);

} // namespace tonvale
