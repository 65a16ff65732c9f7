// The variables of the main window, held by the window and grouped by the part that owns them:
// the recording cycle's, playback's, the sound commands' replies, the skin buttons' press states
// and the MP3 conversion's. Each handler is given only the groups, or the single variables, it
// works on.
#pragma once

#include "playback/Mp3ConversionState.h"
#include "recorder/MciReplies.h"
#include "recorder/PlaybackState.h"
#include "recorder/RecordingState.h"
#include "recorder/SkinButtonStates.h"

namespace tonvale {

struct MainWindowState {
    RecordingState cycle;
    PlaybackState playback;
    MciReplies replies;
    SkinButtonStates buttons;
    Mp3ConversionState conversion;
};

} // namespace tonvale
