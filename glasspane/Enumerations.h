// The twelve enumeration types of the control's type library, with their member names exactly as
// hosts see them (blanks and all), and the C++ enums the control's code uses for the few whose
// values it tests. Values are 32-bit in the interface; all but GPMoveStyle reach the surface and
// the inner box as 16-bit integers.
#pragma once

#include "base/Result.h"
#include "com/HResult.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace glasspane {

enum class GPMoveStyle : std::int32_t { Contents = 0, WireFrame = 1, Both = 2 };
enum class GPBackStyle : std::int16_t { Transparent = 0, Opaque = 1 };

struct EnumMember {
    std::string_view name;
    std::int32_t value;
};

struct EnumType {
    std::string_view name;
    std::string_view guid;
    std::span<const EnumMember> members;
};

// In type-library order: GPMoveStyle, GPAppearence, GPBorderStyle, GPBackStyle, GPDrawMode,
// GPDrawStyle, GPFillStyle, GPLinkMode, GPOLEDragMode, GPOLEDropMode, GPScaleMode,
// GPMousePointer.
std::span<const EnumType> enumerationTypes();
const EnumType* findEnumerationType(std::string_view name);

// The 16-bit value an enumeration property hands on, or nothing when the value lies outside
// -32768..32767 (the caller reports an overflow and changes nothing).
std::optional<std::int16_t> narrowEnumValue(std::int32_t value);

// "Invalid property value": a value its target refuses.
inline constexpr tv::com::HResult kInvalidPropertyValue { 0x800A017Cu };
// "Invalid procedure call or argument" (5).
inline constexpr tv::com::HResult kInvalidProcedureCall { 0x800A0005u };
// "Invalid picture" (481).
inline constexpr tv::com::HResult kInvalidPicture { 0x800A01E1u };
// "Object required" (424): the control's surface is gone.
inline constexpr tv::com::HResult kObjectRequired { 0x800A01A8u };

// The value narrowed to 16 bits (DISP_E_OVERFLOW outside -32768..32767), then checked against
// the range its target takes (kInvalidPropertyValue outside lowest..highest).
[[nodiscard]] tv::base::Result<std::int16_t, tv::com::HResult> checkedEnumValue(
    std::int32_t value, std::int16_t lowest, std::int16_t highest);

} // namespace glasspane
