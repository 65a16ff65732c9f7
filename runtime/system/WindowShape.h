// A top-level window's shape on the X server in the server's own pixels. Qt takes a widget's mask
// in device-independent pixels and scales it, so at a device pixel ratio of 2 an outline would
// have 2-pixel steps; this sets the bounding shape from a region already at the device's pixels.
#pragma once

#include <QRegion>

class QWidget;

namespace tv::sys {

// False (and nothing set) without an X11 connection or before the window exists.
bool setWindowShapeInDevicePixels(QWidget* topLevel, const QRegion& devicePixels);

} // namespace tv::sys
