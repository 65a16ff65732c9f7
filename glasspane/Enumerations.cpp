#include "Enumerations.h"

#include "Guids.h"
#include "base/Result.h"

#include <array>
#include <limits>

namespace glasspane {

namespace {

    constexpr EnumMember kMoveStyle[] = { { "Contents", 0 }, { "WireFrame", 1 }, { "Both", 2 } };
    constexpr EnumMember kAppearence[] = { { "Flat", 0 }, { "3D", 1 } };
    constexpr EnumMember kBorderStyle[] = { { "None", 0 }, { "Fixed Single", 1 } };
    constexpr EnumMember kBackStyle[] = { { "Transparent", 0 }, { "Opaque", 1 } };
    // The one table here that starts at 1: a zero draw mode has no name and setDrawMode refuses
    // it.
    constexpr EnumMember kDrawMode[] = {
        { "Blackness", 1 },
        { "Not Merge Pen", 2 },
        { "Mask Not Pen", 3 },
        { "Not Copy Pen", 4 },
        { "Mask Pen Not", 5 },
        { "Invert", 6 },
        { "Xor Pen", 7 },
        { "Not Mask Pen", 8 },
        { "Mask Pen", 9 },
        { "Not Xor Pen", 10 },
        { "Nop", 11 },
        { "Merge Not Pen", 12 },
        { "Copy Pen", 13 },
        { "Merge Pen Not", 14 },
        { "Merge Pen", 15 },
        { "Whiteness", 16 },
    };
    constexpr EnumMember kDrawStyle[] = {
        { "Solid", 0 },
        { "Dash", 1 },
        { "Dot", 2 },
        { "Dash-Dot", 3 },
        { "Dash-Dot-Dot", 4 },
        { "Transparent", 5 },
        { "Inside Solid", 6 },
    };
    constexpr EnumMember kFillStyle[] = {
        { "Solid", 0 },
        { "Transparent", 1 },
        { "Horizontal Line", 2 },
        { "Vertical Line", 3 },
        { "Upward Diagonal", 4 },
        { "Downward Diagonal", 5 },
        { "Cross", 6 },
        { "Diagonal Cross", 7 },
    };
    constexpr EnumMember kLinkMode[] = { { "None", 0 }, { "Automatic", 1 }, { "Manual", 2 }, { "Notify", 3 } };
    constexpr EnumMember kOLEDragMode[] = { { "Manual", 0 }, { "Automatic", 1 } };
    constexpr EnumMember kOLEDropMode[] = { { "None", 0 }, { "Manual", 1 }, { "Automatic", 2 } };
    constexpr EnumMember kScaleMode[] = {
        { "User", 0 },
        { "Twip", 1 },
        { "Point ", 2 },
        { "Pixel", 3 },
        { "Character", 4 },
        { "Inch", 5 },
        { "Millimeter", 6 },
        { "Centimeter", 7 },
    };
    // The values run from 0 to 15 and then jump to 99, so a single range check cannot validate
    // them.
    constexpr EnumMember kMousePointer[] = {
        { "Default", 0 },
        { "Arrow", 1 },
        { "Cross", 2 },
        { "I-Beam", 3 },
        { "Icon", 4 },
        { "Size", 5 },
        { "Size NE SW", 6 },
        { "Size N S", 7 },
        { "Size NW SE", 8 },
        { "Size W E", 9 },
        { "Up Arrow", 10 },
        { "Hourglass", 11 },
        { "No Drop", 12 },
        { "Arrow and Hourglass", 13 },
        { "Arrow and Question", 14 },
        { "Size All", 15 },
        { "Custom", 99 },
    };

    // The array takes its length from its rows, and each row's span takes its length from the
    // member table. A new type therefore needs only a row, placed in type-library order.
    constexpr std::array kTypes {
        EnumType { "GPMoveStyle", GUID_GPMoveStyle, kMoveStyle },
        EnumType { "GPAppearence", GUID_GPAppearence, kAppearence },
        EnumType { "GPBorderStyle", GUID_GPBorderStyle, kBorderStyle },
        EnumType { "GPBackStyle", GUID_GPBackStyle, kBackStyle },
        EnumType { "GPDrawMode", GUID_GPDrawMode, kDrawMode },
        EnumType { "GPDrawStyle", GUID_GPDrawStyle, kDrawStyle },
        EnumType { "GPFillStyle", GUID_GPFillStyle, kFillStyle },
        EnumType { "GPLinkMode", GUID_GPLinkMode, kLinkMode },
        EnumType { "GPOLEDragMode", GUID_GPOLEDragMode, kOLEDragMode },
        EnumType { "GPOLEDropMode", GUID_GPOLEDropMode, kOLEDropMode },
        EnumType { "GPScaleMode", GUID_GPScaleMode, kScaleMode },
        EnumType { "GPMousePointer", GUID_GPMousePointer, kMousePointer },
    };

} // namespace

std::span<const EnumType> enumerationTypes()
{
    return kTypes;
}

// A linear search with an exact, case-sensitive match. The result points into the static table, so
// the caller does not own it; an unknown name gives null.
const EnumType* findEnumerationType(std::string_view name)
{
    for (const EnumType& type : kTypes)
        if (type.name == name)
            return &type;
    return nullptr;
}

std::optional<std::int16_t> narrowEnumValue(std::int32_t value)
{
    // The limits are compared in 32 bits, before the cast. Casting first would wrap 65537 to 1 and
    // let it pass as a valid member.
    if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(value);
}

[[nodiscard]] tv::base::Result<std::int16_t, tv::com::HResult> checkedEnumValue(
    std::int32_t value, std::int16_t lowest, std::int16_t highest)
{
    auto narrowed = narrowEnumValue(value);
    if (!narrowed)
        return std::unexpected(tv::com::DISP_E_OVERFLOW);
    if (*narrowed < lowest || *narrowed > highest)
        return std::unexpected(kInvalidPropertyValue);
    return *narrowed;
}

} // namespace glasspane
