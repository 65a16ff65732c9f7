// Pictures drawn sharp on screens with more than one device pixel to a pixel. An application
// resource :/res/<TYPE>/<NAME>.<ext> may have a companion <NAME>@2x.<ext> drawn at twice the
// size; a picture made from the resource's bytes, however it was loaded, is matched to its
// companion by those bytes. The companion carries its device pixel ratio, so it paints over
// exactly the picture's area, and the picture itself (its size, its pixels for drawing
// operations) stays as it is.
#pragma once

#include "gdi/Picture.h"

#include <QImage>

namespace tv::forms {

class SharpPicture {
public:
    // The companion drawn at the largest ratio not above `ratio`; a null image when the picture
    // has none or the ratio is below 2.
    static QImage forRatio(const gdi::Picture& picture, qreal ratio);
};

} // namespace tv::forms
