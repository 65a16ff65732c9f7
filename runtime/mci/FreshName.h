// Names that no entry of a folder has yet, for files the service makes: a random name between a
// prefix and a suffix, an unnamed (O_TMPFILE) file linked in under one, or a new file made under
// one where the file system has no unnamed files. Each tries a few names before it gives up.
#pragma once

#include <string>
#include <sys/types.h>

namespace tv::mci {

class FreshName {
public:
    static constexpr int attempts = 16;

    FreshName(std::string prefix, std::string suffix);

    // A new random name; it may still be taken.
    std::string next() const;
    // Links the unnamed file `fd` into `folder` under a free name: the name, or empty with errno
    // set.
    std::string link(int fd, int folder) const;
    // Creates a file under a free name in `folder` (`flags` gain O_CREAT, O_EXCL and O_NOFOLLOW):
    // the descriptor with `name` set, or -1 with errno set.
    int create(int folder, int flags, mode_t mode, std::string& name) const;

private:
    std::string m_prefix;
    std::string m_suffix;
};

} // namespace tv::mci
