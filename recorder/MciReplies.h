// Where the sound commands leave their replies: the 1024-character buffer the recording commands
// reply into, and the last playback command's result as decimal text (written, never read).
#pragma once

#include <QString>
#include <array>

namespace tonvale {

struct MciReplies {
    std::array<char, 1024> sMciBuffer {};
    QString sMciResult;
};

} // namespace tonvale
