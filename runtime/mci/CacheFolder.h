// The folder recordings stream into: $XDG_CACHE_HOME/tonvale, else ~/.cache/tonvale. Where it is
// is worked out once (the environment and the password database are read on one thread, not on
// every recording) and the folder is checked each time a recording starts: made 0700 when missing,
// stripped of group and other rights when it is ours, and refused when it is a symbolic link,
// belongs to another user or cannot be written, or when a folder on the way to it (links followed)
// belongs to another user or can be written by others, with a sentence that names it and what is
// wrong.
#pragma once

#include "MciError.h"

#include <filesystem>
#include <string>

namespace tv::mci {

struct OpenCacheFolder {
    int fd; // O_DIRECTORY, close-on-exec; the caller closes it
    std::filesystem::path path;
};

class CacheFolder {
public:
    // The folder of this process, worked out the first time it is asked for.
    static std::filesystem::path location();
    // Works the location out again when it is next asked for. The sound service does this when
    // its back end is set, which the program does once at start.
    static void relocate();
    // The location for these values of XDG_CACHE_HOME, HOME and the user's home directory from
    // the password database (each may be null); relative values are ignored.
    static std::filesystem::path locate(const char* xdgCacheHome, const char* home, const char* passwdHome);

    // Makes the folder ready and opens it for a new cache file. CacheFolderRefused when it cannot
    // be used; `problem` then says why.
    [[nodiscard]] static base::Result<OpenCacheFolder, Error> open(std::string* problem = nullptr);
    // Opens an existing folder that passes the same checks, without making or changing it.
    [[nodiscard]] static base::Result<OpenCacheFolder, Error> openExisting();
    // Why a recording cannot start in the folder now, as a sentence; empty when it can.
    static std::string problem();
};

} // namespace tv::mci
