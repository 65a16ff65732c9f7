// The press states of the six skin buttons, all Released at start. The skin buttons set them on
// press and move; the handlers of GlassCut, GlassPlay and GlassWav test and clear their own.
#pragma once

#include "recorder/PressState.h"

#include <cstdint>

namespace tonvale {

struct SkinButtonStates {
    std::int16_t iCloseState { Released };
    std::int16_t iMinState { Released };
    std::int16_t iPlayState { Released };
    std::int16_t iTimeState { Released };
    std::int16_t iWavState { Released };
    std::int16_t iCutState { Released };
};

} // namespace tonvale
