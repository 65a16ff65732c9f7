/*
 * Maps DrawMode numbers to QPainter composition modes and blends images with three-operand bitwise
 * operations. The two halves do not meet: pens and brushes leave the combining to QPainter, while
 * blendTernary walks the scan lines itself and calls ternaryRasterOp for each pixel.
 */
#include "RasterOps.h"

namespace tv::forms {

QPainter::CompositionMode compositionFor(std::int16_t drawMode)
{
    switch (drawMode) {
    case 1:
        return QPainter::RasterOp_ClearDestination;
    case 2:
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case 3:
        return QPainter::RasterOp_NotSourceAndDestination;
    case 4:
        return QPainter::RasterOp_NotSource;
    case 5:
        return QPainter::RasterOp_SourceAndNotDestination;
    case 6:
        return QPainter::RasterOp_NotDestination;
    case 7:
        return QPainter::RasterOp_SourceXorDestination;
    case 8:
        return QPainter::RasterOp_NotSourceOrNotDestination;
    case 9:
        return QPainter::RasterOp_SourceAndDestination;
    case 10:
        return QPainter::RasterOp_NotSourceXorDestination;
    case 11:
        return QPainter::CompositionMode_Destination;
    case 12:
        return QPainter::RasterOp_NotSourceOrDestination;
    case 14:
        return QPainter::RasterOp_SourceOrNotDestination;
    case 15:
        return QPainter::RasterOp_SourceOrDestination;
    case 16:
        return QPainter::RasterOp_SetDestination;
    default:
        // Mode 13 and numbers outside 1..16 paint normally.
        return QPainter::CompositionMode_SourceOver;
    }
}

void blendTernary(QImage& target, QPoint at, const QImage& source, std::uint32_t rop3, std::uint32_t pattern)
{
    const QImage src = source.convertToFormat(QImage::Format_ARGB32);
    // 0x00CC0020 gives 0xCC, whose set bits 2, 3, 6 and 7 are those with S = 1: a plain copy.
    const std::uint8_t operation = std::uint8_t(rop3 >> 16);
    // Clipping keeps both scan line lookups in range, also when `at` is negative.
    const QRect area = QRect(at, src.size()).intersected(target.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(target.scanLine(y));
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y - at.y()));
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb s = in[x - at.x()];
            // Partly transparent pixels are combined as if opaque.
            if (qAlpha(s) == 0)
                continue;
            // ternaryRasterOp clears the top byte, which RGB32 wants as 0xFF.
            out[x] = 0xFF000000u | ternaryRasterOp(operation, pattern, s, out[x]);
        }
    }
}

} // namespace tv::forms
