// Draws the pink record bar: raised with "Record", pressed flat, and lit with "Recording..".
#pragma once

#include <QImage>

namespace tonvale::artwork {

class RecordBarPainter {
public:
    enum class Look { Up, Down, Recording };

    // The bar drawn over the strip of skin it covers, so its rounded ends blend in; a skin drawn
    // at scale device pixels per logical pixel gives a bar at that scale.
    QImage paint(Look look, const QImage& skin, int scale = 1) const;
};

} // namespace tonvale::artwork
