// A Playback wired as the main window wires it, with its states and a length and a size label on a
// form of its own, for the test and the benchmark that play a file without the window. Header only,
// so that the benchmark can use it without the test support library.
#pragma once

#include "playback/Playback.h"
#include "recorder/RecordingState.h"
#include "recorder/SkinButtonStates.h"

#include "forms/Form.h"
#include "forms/Label.h"

namespace tonvale::test {

struct PlaybackRig {
    tv::forms::Form host;
    tv::forms::Label lengthLabel { &host };
    tv::forms::Label sizeLabel { &host };
    RecordingState state;
    MciReplies replies;
    PlaybackState mode;
    SkinButtonStates buttons;
    AppModule module;
    Playback playback { mode, replies, state.sLastSaveFile, buttons.iPlayState, module, lengthLabel, sizeLabel,
        [] { return QString(); } };

    // Plays file to its end, as a release of the pressed play button does.
    void play(const QString& file)
    {
        state.sLastSaveFile = file;
        buttons.iPlayState = Pressed;
        playback.GlassPlay_MouseUp(1, 0, 400, 400);
    }
};

} // namespace tonvale::test
