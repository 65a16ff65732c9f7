// The user's own settings: one INI file in the XDG configuration folder
// (~/.config/tonvale/tonvale.conf): the input device, the kind of file a recording is saved as
// when its name has no known ending, and the thresholds of the input's warnings. The program never
// writes the file, the user does.
#pragma once

#include "recorder/InputWarnings.h"

#include <QString>

namespace tonvale {

class UserSettings {
public:
    // $XDG_CONFIG_HOME/tonvale/tonvale.conf, ~/.config standing in for an unset XDG_CONFIG_HOME.
    static QString filePath();
    // The ALSA capture PCM under input/device; empty when the file or the key is missing, or when
    // the file is no regular file (which is said on standard error).
    static QString inputDevice();

    // The kind under save/format (wav, flac, opus, vorbis or mp3, any letter case); empty when the
    // file or the key is missing, and `unknown` set when the key names no such kind.
    static QString saveFormat(bool* unknown = nullptr);

    // The thresholds under [warnings]: silence_dbfs, silence_seconds, clipped_per_second,
    // stall_seconds, low_room_minutes; the defaults stand in for missing keys and for values that
    // are no number or out of range.
    static InputWarningThresholds warningThresholds();

    static constexpr const char* inputDeviceKey = "input/device";
    static constexpr const char* saveFormatKey = "save/format";
};

} // namespace tonvale
