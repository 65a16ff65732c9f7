// A ternary raster operation: bit (P << 2 | S << 1 | D) of the index is the result for pattern
// bit P, source bit S and destination bit D, applied to every bit of a pixel at once.
#pragma once

#include "GdiTypes.h"

#include <cstdint>

namespace tv::gdi {

class RasterOperation {
public:
    explicit constexpr RasterOperation(DWORD code)
        : m_index(std::uint8_t(code >> 16))
    {
    }

    constexpr std::uint8_t index() const { return m_index; }
    // An operand is used when flipping it changes the result for some combination of the others.
    constexpr bool usesSource() const { return ((m_index >> 2) ^ m_index) & 0x33; }

    constexpr std::uint32_t apply(std::uint32_t pattern, std::uint32_t source, std::uint32_t destination) const
    {
        std::uint32_t result = 0;
        for (int term = 0; term < 8; ++term) {
            if (m_index >> term & 1) {
                result |= (term & 4 ? pattern : ~pattern) & (term & 2 ? source : ~source)
                    & (term & 1 ? destination : ~destination);
            }
        }
        return result;
    }

private:
    std::uint8_t m_index;
};

} // namespace tv::gdi
