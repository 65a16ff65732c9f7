// Where things sit on the main window, in pixels from its top-left corner, and the fixed colours
// the artwork is keyed to.
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace tonvale::artwork {

inline constexpr QSize kSkinSize { 203, 231 };

// The window outline: a round rectangle united with an ellipse (right and bottom exclusive).
inline constexpr QRect kPanelRect { QPoint { 2, 1 }, QPoint { 162, 230 } };
inline constexpr QSize kPanelCorner { 30, 56 };
inline constexpr QRect kDiscRect { QPoint { 38, 52 }, QPoint { 203, 213 } };

// Where the button pictures are painted; the pictures start at these corners.
inline constexpr QPoint kMinAt { 9, 8 };
inline constexpr QPoint kCloseAt { 136, 8 };
inline constexpr QPoint kRecordAt { 31, 8 };
inline constexpr QPoint kCutAt { 104, 64 };
inline constexpr QPoint kWavAt { 64, 110 };
inline constexpr QPoint kPlayAt { 144, 110 };
inline constexpr QPoint kTimeAt { 104, 155 };

inline constexpr QSize kTabSize { 18, 20 };
inline constexpr QSize kRoundSize { 50, 48 };
inline constexpr QSize kWavSize { 50, 49 };
inline constexpr QSize kRecordSize { 100, 21 };
inline constexpr QSize kRecordingSize { 100, 22 };

// The control cuts this colour out of every button picture.
inline constexpr QColor kTransparentKey { 190, 190, 190 };
// Whatever lies outside the outline is cut away by the window shape.
inline constexpr QColor kOutside { 112, 112, 112 };

} // namespace tonvale::artwork
