// The value types of the drawing interface as callers see them: handles (small integers from one
// table, 0 = none), colours as COLORREF (0x00BBGGRR, red in the low byte) and rectangles whose
// right and bottom edges lie outside.
#pragma once

#include <cstdint>

namespace tv::gdi {

using HGDIOBJ = std::int32_t;
using HRGN = HGDIOBJ;
using HBITMAP = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HDC = std::int32_t;

using COLORREF = std::uint32_t;
using DWORD = std::uint32_t;
using BOOL = std::int32_t;

inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

constexpr COLORREF RGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return COLORREF(red) | COLORREF(green) << 8 | COLORREF(blue) << 16;
}
constexpr std::uint8_t GetRValue(COLORREF colour)
{
    return std::uint8_t(colour);
}
constexpr std::uint8_t GetGValue(COLORREF colour)
{
    return std::uint8_t(colour >> 8);
}
constexpr std::uint8_t GetBValue(COLORREF colour)
{
    return std::uint8_t(colour >> 16);
}

struct RECT {
    std::int32_t left { 0 };
    std::int32_t top { 0 };
    std::int32_t right { 0 };
    std::int32_t bottom { 0 };

    bool operator==(const RECT&) const = default;
};

struct POINT {
    std::int32_t x { 0 };
    std::int32_t y { 0 };
};

// CombineRgn modes.
inline constexpr int RGN_AND = 1;
inline constexpr int RGN_OR = 2;
inline constexpr int RGN_XOR = 3;
inline constexpr int RGN_DIFF = 4;
inline constexpr int RGN_COPY = 5;

// What a region call reports about the region it produced.
inline constexpr int ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;

// Raster operations: the high word's low byte is the ternary operation index (bit P<<2|S<<1|D of
// the index is the result for pattern P, source S and destination D).
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD SRCPAINT = 0x00EE0086;
inline constexpr DWORD SRCAND = 0x008800C6;
inline constexpr DWORD SRCINVERT = 0x00660046;
inline constexpr DWORD SRCERASE = 0x00440328;
inline constexpr DWORD NOTSRCCOPY = 0x00330008;
inline constexpr DWORD NOTSRCERASE = 0x001100A6;
inline constexpr DWORD MERGECOPY = 0x00C000CA;
inline constexpr DWORD MERGEPAINT = 0x00BB0226;
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr DWORD PATPAINT = 0x00FB0A09;
inline constexpr DWORD PATINVERT = 0x005A0049;
inline constexpr DWORD DSTINVERT = 0x00550009;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;

} // namespace tv::gdi
