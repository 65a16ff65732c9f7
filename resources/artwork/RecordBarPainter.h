// Draws the pink record bar: raised with "Record", pressed flat, and lit with "Recording..".
#pragma once

#include <QImage>

namespace tonvale::artwork {

class RecordBarPainter {
public:
    enum class Look { Up, Down, Recording };

    // The bar drawn over the strip of skin it covers, so its rounded ends blend in.
    QImage paint(Look look, const QImage& skin) const;
};

} // namespace tonvale::artwork
