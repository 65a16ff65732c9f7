// Playback's variables that others read: the last reply of the mode query, "playing" exactly
// while the last query found a file playing, empty at start. Playback writes it; the recording
// cycle and the schedule test it before they stop a playback.
#pragma once

#include <QString>

namespace tonvale {

struct PlaybackState {
    QString sPlayMode;
};

} // namespace tonvale
