// Raster operations on 24-bit colours (the alpha byte is ignored): the ternary operations of
// PaintPicture and the binary pen operations of DrawMode. Internal to the forms runtime.
#pragma once

#include <QImage>
#include <QPainter>
#include <cstdint>

namespace tv::forms {

// Bit (P << 2 | S << 1 | D) of `operation` (the low byte of the high word of a ROP3 code) is the
// result bit for pattern P, source S and destination D.
constexpr std::uint32_t ternaryRasterOp(
    std::uint8_t operation, std::uint32_t pattern, std::uint32_t source, std::uint32_t destination)
{
    std::uint32_t result = 0;
    for (unsigned index = 0; index < 8; ++index) {
        if (!(operation >> index & 1u))
            continue;
        const std::uint32_t p = index & 4u ? pattern : ~pattern;
        const std::uint32_t s = index & 2u ? source : ~source;
        const std::uint32_t d = index & 1u ? destination : ~destination;
        result |= p & s & d;
    }
    return result & 0x00FFFFFFu;
}

// The painter mode that applies DrawMode 1..16 to what is drawn with a pen or brush.
QPainter::CompositionMode compositionFor(std::int16_t drawMode);

// Combines `source` (any format, alpha 0 meaning transparent) into `target` (RGB32) at `at`
// with the operation of a ROP3 code; `pattern` is the brush colour as 0x00RRGGBB.
void blendTernary(QImage& target, QPoint at, const QImage& source, std::uint32_t rop3, std::uint32_t pattern);

} // namespace tv::forms
