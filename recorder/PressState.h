// The values of a button's press state: Pressed while its pressed picture shows and a release
// will act, Released while its normal picture shows.
#pragma once

#include <cstdint>

namespace tonvale {

inline constexpr std::int16_t Pressed = 2;
inline constexpr std::int16_t Released = 0;

} // namespace tonvale
