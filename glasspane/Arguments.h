// Conversions of late-bound arguments: an optional argument that came as Missing stays missing,
// anything else is converted or fails with the conversion's error.
#pragma once

#include "com/Variant.h"

#include <cstdint>
#include <expected>
#include <optional>

namespace glasspane {

template<class T> using Optional = std::expected<std::optional<T>, tv::com::HResult>;

inline Optional<float> optionalSingle(const tv::com::Variant& argument)
{
    if (argument.isMissing())
        return std::nullopt;
    auto value = argument.toR4();
    if (!value)
        return std::unexpected(value.error());
    return *value;
}

inline Optional<std::int16_t> optionalInteger(const tv::com::Variant& argument)
{
    if (argument.isMissing())
        return std::nullopt;
    auto value = argument.toI2();
    if (!value)
        return std::unexpected(value.error());
    return *value;
}

inline Optional<std::uint32_t> optionalLong(const tv::com::Variant& argument)
{
    if (argument.isMissing())
        return std::nullopt;
    auto value = argument.toI4();
    if (!value)
        return std::unexpected(value.error());
    return static_cast<std::uint32_t>(*value);
}

} // namespace glasspane
