// The user's own settings: one INI file in the XDG configuration folder
// (~/.config/tonvale/tonvale.conf). Only the input device is kept there; the program never writes
// the file, the user does.
#pragma once

#include <QString>

namespace tonvale {

class UserSettings {
public:
    // $XDG_CONFIG_HOME/tonvale/tonvale.conf, ~/.config standing in for an unset XDG_CONFIG_HOME.
    static QString filePath();
    // The ALSA capture PCM under input/device; empty when the file or the key is missing, or when
    // the file is no regular file (which is said on standard error).
    static QString inputDevice();

    static constexpr const char* inputDeviceKey = "input/device";
};

} // namespace tonvale
