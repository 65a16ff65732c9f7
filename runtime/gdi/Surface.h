// A view of the pixels a device context draws on: rows of one byte per pixel (monochrome, 0 or 1)
// or of 32-bit 0xAARRGGBB values (colour). Valid until the next change to the image behind it.
#pragma once

#include <cstdint>

namespace tv::gdi {

struct Surface {
    int width { 0 };
    int height { 0 };
    bool monochrome { false };
    std::uint8_t* data { nullptr };
    long long bytesPerLine { 0 };

    bool isEmpty() const { return width <= 0 || height <= 0 || data == nullptr; }
    std::uint8_t* monoRow(int y) const { return data + y * bytesPerLine; }
    std::uint32_t* colourRow(int y) const { return reinterpret_cast<std::uint32_t*>(data + y * bytesPerLine); }
};

} // namespace tv::gdi
