// Putting a finished recording file at the path the user chose. The target is either left as it
// was or replaced whole by one rename: a hard link when both are on one file system, else a copy
// into an unnamed file in the target's folder (it vanishes on any exit, even SIGKILL) that gets a
// short temporary name just before the rename, so a name of any allowed length can be saved. A WAV
// source gets its plain header (PlainWavHeader) before it is linked or copied; a target whose name
// asks for another kind (SavedFormat) is encoded into the unnamed file instead of copied. A copy
// or encoding reports its progress and can be cancelled (SaveProgress).
#pragma once

#include "MciError.h"

#include <filesystem>
#include <string>

namespace tv::mci {

class FileSave {
public:
    enum class Method {
        LinkOrCopy,
        // Always copies, as a save onto another file system does.
        Copy,
    };

    // FileNotSaved with `reason` in words ("No such folder", "File name too long", "No space left
    // on device") when the target could not be written.
    [[nodiscard]] static base::Result<void, Error> put(const std::filesystem::path& source,
        const std::filesystem::path& target, std::string& reason, Method method = Method::LinkOrCopy);
};

} // namespace tv::mci
