// Starting programs: each argument one argv entry (no shell ever parses them), the program in
// its own session so it outlives us, reaped when it ends, optionally inside a terminal window.
#pragma once

#include "SystemErrors.h"
#include "Window.h"
#include "base/Result.h"

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace tv::sys {

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;

struct ProgramStart {
    std::string program; // a path, or a bare name looked up on PATH
    std::vector<std::string> arguments;
    // Where the program runs; anything that is not a directory means our current directory.
    std::string workingDirectory;
    // Run it inside a terminal emulator when a display and one ($TERMINAL, x-terminal-emulator,
    // xterm) exist, so a console program shows its progress; otherwise run it directly.
    bool inTerminal = false;
};

// Returns the started process's id (of the terminal, when one wraps the program).
[[nodiscard]] base::Result<pid_t, StartError> startDetached(const ProgramStart& start);

// The program by name: first in `firstFolder` (when not empty), then on PATH. A name holding "/"
// is taken as a path. Only executable regular files count.
std::optional<std::string> findProgram(std::string_view name, std::string_view firstFolder = {});

// The desktop call: starts `file` with `parameters` (one entry per argument) in `directory`;
// SW_SHOWNORMAL asks for a terminal window. The window handle is not used.
[[nodiscard]] base::Result<pid_t, StartError> ShellExecuteA(HWND hwnd, const char* operation, const std::string& file,
    const std::vector<std::string>& parameters, const std::string& directory, int showCommand);

} // namespace tv::sys
