#include "OleColor.h"

#include <array>

namespace tv::forms {
namespace {
    // A classic grey desktop scheme, fixed so that pictures compare equal on every machine.
    constexpr std::array<OleColor, 25> systemColours {
        RGB(200, 200, 200), // 0 scroll bars
        RGB(0, 128, 128), // 1 desktop
        RGB(0, 0, 128), // 2 active title
        RGB(128, 128, 128), // 3 inactive title
        RGB(192, 192, 192), // 4 menu
        RGB(255, 255, 255), // 5 window background
        RGB(0, 0, 0), // 6 window frame
        RGB(0, 0, 0), // 7 menu text
        RGB(0, 0, 0), // 8 window text
        RGB(255, 255, 255), // 9 title text
        RGB(192, 192, 192), // 10 active border
        RGB(192, 192, 192), // 11 inactive border
        RGB(128, 128, 128), // 12 application workspace
        RGB(0, 0, 128), // 13 highlight
        RGB(255, 255, 255), // 14 highlight text
        RGB(192, 192, 192), // 15 button face
        RGB(128, 128, 128), // 16 button shadow
        RGB(128, 128, 128), // 17 grey text
        RGB(0, 0, 0), // 18 button text
        RGB(192, 192, 192), // 19 inactive title text
        RGB(255, 255, 255), // 20 3-D highlight
        RGB(0, 0, 0), // 21 3-D dark shadow
        RGB(223, 223, 223), // 22 3-D light
        RGB(0, 0, 0), // 23 info text
        RGB(255, 255, 225), // 24 info background
    };
}

OleColor resolveOleColor(OleColor colour)
{
    if ((colour & 0x80000000u) == 0)
        return colour & 0x00FFFFFFu;
    const auto index = colour & 0x00FFFFFFu;
    return index < systemColours.size() ? systemColours[index] : 0;
}

QColor toQColor(OleColor colour)
{
    const auto rgb = resolveOleColor(colour);
    return QColor(int(rgb & 0xFF), int(rgb >> 8 & 0xFF), int(rgb >> 16 & 0xFF));
}

OleColor fromQColor(const QColor& colour)
{
    return RGB(std::uint8_t(colour.red()), std::uint8_t(colour.green()), std::uint8_t(colour.blue()));
}

} // namespace tv::forms
