// OLE colours: 32-bit values that are either RGB with red in the low byte (0x00BBGGRR) or
// 0x80000000 + a system colour index, resolved through a fixed table of desktop colours so that
// pixels come out the same on every machine.
#pragma once

#include <QColor>
#include <cstdint>

namespace tv::forms {

using OleColor = std::uint32_t;

constexpr OleColor RGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return OleColor(red) | OleColor(green) << 8 | OleColor(blue) << 16;
}

inline constexpr OleColor vbBlack = 0x000000;
inline constexpr OleColor vbWhite = 0xFFFFFF;
inline constexpr OleColor vbRed = 0x0000FF;
inline constexpr OleColor vbGreen = 0x00FF00;
inline constexpr OleColor vbBlue = 0xFF0000;

inline constexpr OleColor vbScrollBars = 0x80000000;
inline constexpr OleColor vbDesktop = 0x80000001;
inline constexpr OleColor vbWindowBackground = 0x80000005;
inline constexpr OleColor vbWindowText = 0x80000008;
inline constexpr OleColor vbButtonFace = 0x8000000F;
inline constexpr OleColor vbButtonShadow = 0x80000010;
inline constexpr OleColor vbButtonText = 0x80000012;
inline constexpr OleColor vbHighlight = 0x8000000D;
inline constexpr OleColor vbHighlightText = 0x8000000E;
inline constexpr OleColor vbInfoText = 0x80000017;
inline constexpr OleColor vbInfoBackground = 0x80000018;

// The RGB value (0x00BBGGRR) of a colour; system colours are looked up, an unknown system index
// gives black.
OleColor resolveOleColor(OleColor colour);
QColor toQColor(OleColor colour);
OleColor fromQColor(const QColor& colour);

} // namespace tv::forms
