// Running a piece of a storage test in a forked child: for what must not touch the test process
// (resource limits, dropped capabilities, a process-wide flag, a private mount) or must be a second
// process (another holder of a flock, a process that is killed).
#pragma once

#include <array>
#include <csignal>
#include <filesystem>
#include <functional>
#include <linux/capability.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tv::mci::test {

// Runs `body` in a child and returns what it returned (or a note that it died).
inline std::string inChild(const std::function<std::string()>& body)
{
    std::array<int, 2> pipe {};
    if (::pipe(pipe.data()) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        const std::string result = body();
        (void)!::write(pipe[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::string result;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, std::size_t(n));
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status))
        return "child died, status " + std::to_string(status);
    return result;
}

// In a child: a tmpfs of `options` over `dir` in a mount namespace of the child's own, gone when
// the child ends. Needs root.
inline bool mountPrivateTmpfs(const std::filesystem::path& dir, const std::string& options)
{
    std::filesystem::create_directories(dir);
    return ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0
        && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
        && ::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// In a child that runs as root: the file permission checks apply again (one thread only).
inline bool dropFileCapabilities()
{
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    std::array<__user_cap_data_struct, 2> data {};
    if (::syscall(SYS_capget, &header, data.data()) != 0)
        return false;
    for (unsigned capability : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER })
        data[capability / 32].effective &= ~(1u << (capability % 32));
    return ::syscall(SYS_capset, &header, data.data()) == 0;
}

} // namespace tv::mci::test
