#include "Font.h"

#include <QFontDatabase>
#include <algorithm>

namespace tv::gdi {

QFont Font::toQFont() const
{
    QFont font;
    font.setStyleHint(QFont::SansSerif);
    if (QFontDatabase::hasFamily(name))
        font.setFamily(name);
    else
        font.setFamily(QStringLiteral("Sans Serif"));
    font.setPointSizeF(size > 0 ? size : 8.25);
    // Weight 0 means "any weight"; both scales run from 100 (thin) to 900 (black).
    font.setWeight(QFont::Weight(weight <= 0 ? 400 : std::clamp<int>(weight, 1, 1000)));
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikethrough);
    return font;
}

} // namespace tv::gdi
