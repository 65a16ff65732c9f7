// Conversions of late-bound arguments: an optional argument that came as Missing stays missing,
// anything else is converted or fails with the conversion's error.
#pragma once

#include "base/Result.h"
#include "com/Variant.h"

#include <cstdint>
#include <optional>

namespace glasspane {

template<class T> using Optional = tv::base::Result<std::optional<T>, tv::com::HResult>;

inline Optional<float> optionalSingle(const tv::com::Variant& argument)
{
    if (argument.isMissing())
        return std::nullopt;
    return TV_TRY(argument.toR4());
}

inline Optional<std::int16_t> optionalInteger(const tv::com::Variant& argument)
{
    if (argument.isMissing())
        return std::nullopt;
    return TV_TRY(argument.toI2());
}

inline Optional<std::uint32_t> optionalLong(const tv::com::Variant& argument)
{
    if (argument.isMissing())
        return std::nullopt;
    return static_cast<std::uint32_t>(TV_TRY(argument.toI4()));
}

} // namespace glasspane
