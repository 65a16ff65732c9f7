/*
 * Draws random names and lets the kernel decide whether one is free: link() and create() never
 * check first, they try the name and draw again on EEXIST. Any other error ends the attempts at
 * once with errno left for the caller.
 */
#include "FreshName.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <unistd.h>
#include <utility>

namespace tv::mci {

FreshName::FreshName(std::string prefix, std::string suffix)
    : m_prefix(std::move(prefix))
    , m_suffix(std::move(suffix))
{
}

std::string FreshName::next() const
{
    // One generator per thread, so concurrent callers share no state and need no lock.
    static thread_local std::mt19937 random(std::random_device {}());
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = m_prefix;
    // Six of 36 characters give 36^6, about 2.18 billion names. The - 1 leaves out the array's
    // closing NUL.
    for (int i = 0; i < 6; ++i)
        name += letters[random() % (sizeof letters - 1)];
    return name + m_suffix;
}

std::string FreshName::link(int fd, int folder) const
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::string name = next();
        if (::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0)
            return name;
        // Without CAP_DAC_READ_SEARCH an empty path is refused; the /proc link works for anyone.
        if (errno == ENOENT || errno == EPERM)
            if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                return name;
        if (errno != EEXIST)
            return {};
    }
    errno = EEXIST;
    return {};
}

int FreshName::create(int folder, int flags, mode_t mode, std::string& name) const
{
    for (int attempt = 0; attempt < attempts; ++attempt) {
        name = next();
        // O_EXCL makes the check and the creation one step, so an existing file is never opened or
        // cut.
        const int fd = ::openat(folder, name.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace tv::mci
