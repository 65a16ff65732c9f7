#include "Process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tv::sys {

namespace {

    enum class FileKind { Missing, NotExecutable, Executable };

    // Follows symbolic links, so a link to a program counts as the program. Missing covers every
    // failed lookup, including a folder on the way that we may not search; a directory is
    // NotExecutable even though its execute bit is set.
    FileKind kindOf(const std::string& path)
    {
        struct stat info { };
        if (path.empty() || ::stat(path.c_str(), &info) != 0)
            return FileKind::Missing;
        if (!S_ISREG(info.st_mode) || ::access(path.c_str(), X_OK) != 0)
            return FileKind::NotExecutable;
        return FileKind::Executable;
    }

    std::string absolute(const std::string& path)
    {
        std::error_code error;
        std::filesystem::path full = std::filesystem::absolute(path, error);
        // When the current directory cannot be read, the path is returned as it came.
        return error ? path : full.lexically_normal().string();
    }

    std::string joined(std::string_view folder, std::string_view name)
    {
        // An empty folder means the current one, as an empty entry in PATH does: "" and "make"
        // give "./make". It also keeps `back` off an empty string.
        std::string path(folder.empty() ? "." : folder);
        if (path.back() != '/')
            path += '/';
        path += name;
        return path;
    }

    bool isDirectory(const std::string& path)
    {
        struct stat info { };
        return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }

    bool hasDisplay()
    {
        for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY" }) {
            if (const char* value = std::getenv(name); value && *value)
                return true;
        }
        return false;
    }

    std::optional<std::string> terminalProgram()
    {
        // A terminal emulator without a display would end at once and the program would never run,
        // so none is offered.
        if (!hasDisplay())
            return std::nullopt;
        // The whole value is looked up as one program name; if it is not found, the usual names
        // are still tried.
        if (const char* chosen = std::getenv("TERMINAL"); chosen && *chosen) {
            if (auto found = findProgram(chosen))
                return found;
        }
        for (const char* name : { "x-terminal-emulator", "xterm" }) {
            if (auto found = findProgram(name))
                return found;
        }
        return std::nullopt;
    }

    // Frees the process table entry when the program ends; if we end first, init adopts it.
    void reapLater(pid_t pid)
    {
        // Each child gets a detached thread that blocks until it ends, so the caller never waits.
        // Once that thread has collected the child, the system may give the same process id to
        // another process. The loop repeats only when a signal interrupted the wait.
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
        }).detach();
    }

    [[nodiscard]] base::Result<pid_t, StartError> spawn(
        const std::vector<std::string>& argv, const std::string& directory)
    {
        std::vector<char*> pointers;
        for (const std::string& argument : argv)
            pointers.push_back(const_cast<char*>(argument.c_str()));
        pointers.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
        if (!directory.empty())
            posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());

        sigset_t noSignals;
        sigemptyset(&noSignals);
        sigset_t defaults;
        sigfillset(&defaults);
        sigdelset(&defaults, SIGKILL);
        sigdelset(&defaults, SIGSTOP);
        posix_spawnattr_setsigmask(&attributes, &noSignals);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        pid_t pid = 0;
        int failure = posix_spawn(&pid, pointers.front(), &actions, &attributes, pointers.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        if (failure != 0) {
            if (failure == ENOENT)
                return std::unexpected(StartError::NotFound);
            if (failure == EACCES || failure == ENOEXEC)
                return std::unexpected(StartError::NotExecutable);
            return std::unexpected(StartError::SpawnFailed);
        }
        reapLater(pid);
        return pid;
    }

} // namespace

std::optional<std::string> findProgram(std::string_view name, std::string_view firstFolder)
{
    // A NUL inside the name would cut the path short at the system call, and a different file
    // would be checked.
    if (name.empty() || name.find('\0') != std::string_view::npos)
        return std::nullopt;
    if (name.find('/') != std::string_view::npos) {
        std::string path(name);
        return kindOf(path) == FileKind::Executable ? std::optional(absolute(path)) : std::nullopt;
    }
    if (!firstFolder.empty()) {
        std::string path = joined(firstFolder, name);
        if (kindOf(path) == FileKind::Executable)
            return absolute(path);
    }
    const char* searchPath = std::getenv("PATH");
    std::string_view folders = searchPath ? searchPath : "/usr/local/bin:/usr/bin:/bin";
    // Walks the list one folder at a time: for "/a::/b" it tries /a, then the current directory,
    // then /b. At the last entry `colon` is npos, so `substr` takes all that is left, and the loop
    // ends after that try.
    while (true) {
        std::size_t colon = folders.find(':');
        std::string path = joined(folders.substr(0, colon), name);
        if (kindOf(path) == FileKind::Executable)
            return absolute(path);
        if (colon == std::string_view::npos)
            return std::nullopt;
        folders.remove_prefix(colon + 1);
    }
}

[[nodiscard]] base::Result<pid_t, StartError> startDetached(const ProgramStart& start)
{
    std::string program;
    if (start.program.find('/') != std::string::npos) {
        switch (kindOf(start.program)) {
        case FileKind::Missing:
            return std::unexpected(StartError::NotFound);
        case FileKind::NotExecutable:
            return std::unexpected(StartError::NotExecutable);
        case FileKind::Executable:
            program = absolute(start.program); // the working directory must not change its meaning
            break;
        }
    } else if (auto found = findProgram(start.program)) {
        program = *found;
    } else {
        return std::unexpected(StartError::NotFound);
    }

    std::vector<std::string> argv;
    if (std::optional<std::string> terminal = start.inTerminal ? terminalProgram() : std::nullopt) {
        argv.push_back(*terminal);
        argv.push_back("-e");
    }
    argv.push_back(program);
    argv.insert(argv.end(), start.arguments.begin(), start.arguments.end());
    return spawn(argv, isDirectory(start.workingDirectory) ? start.workingDirectory : std::string());
}

[[nodiscard]] base::Result<pid_t, StartError> ShellExecuteA(HWND, const char* operation, const std::string& file,
    const std::vector<std::string>& parameters, const std::string& directory, int showCommand)
{
    if (operation && *operation) {
        std::string verb(operation);
        std::transform(verb.begin(), verb.end(), verb.begin(), [](unsigned char c) { return std::tolower(c); });
        if (verb != "open")
            return std::unexpected(StartError::UnsupportedVerb);
    }
    return startDetached(ProgramStart { file, parameters, directory, showCommand != SW_HIDE });
}

} // namespace tv::sys
