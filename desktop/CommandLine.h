// The program's command line: --help, --version, --list-devices, --device PCM, and --record,
// --stop, --toggle, --status aimed at the running instance. Everything it decides happens before
// any window code runs, so that it works without a display.
#pragma once

#include <QString>
#include <optional>

namespace tonvale {

class CommandLine {
public:
    // Parses the arguments and does whatever needs no window. Returns the exit status when the
    // process ends here: 0 after help, version, the device list or a call to the running instance;
    // 2 for a usage error; 1 for a failure (no display, no instance to stop, a refused call).
    // Without a value the window follows; it records at once when recordAtStart() says so.
    std::optional<int> handle(int& argc, char** argv);

    // --record or --toggle found no running instance, so this process becomes it and records.
    bool recordAtStart() const { return m_recordAtStart; }

    // The sentence for a session with no display, or nothing when there is one (or a Qt platform
    // was chosen explicitly).
    static std::optional<QString> missingDisplay();

    static constexpr int exitFailure = 1;
    static constexpr int exitUsage = 2;

private:
    bool m_recordAtStart = false;
};

} // namespace tonvale
