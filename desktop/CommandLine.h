// The program's command line carried out: printing, listing the capture devices, calling the
// running instance over the session bus and choosing the capture device, all before any window
// code runs, so that it works without a display. What the arguments ask for is CommandLineAction.
#pragma once

#include "desktop/CommandLineAction.h"

#include <QString>
#include <optional>

namespace tonvale {

class CommandLine {
public:
    // Reads the arguments and does whatever needs no window. Returns the exit status when the
    // process ends here: 0 after help, version, the device list or a call to the running instance;
    // 2 for a usage error; 1 for a failure (no display, no instance to stop, a refused call).
    // Without a value the window follows; it records at once when recordAtStart() says so.
    std::optional<int> handle(int& argc, char** argv);

    // --record or --toggle found no running instance, so this process becomes it and records.
    bool recordAtStart() const { return m_recordAtStart; }

    // The sentence for a session with no display, or nothing when there is one (or a Qt platform
    // was chosen explicitly).
    static std::optional<QString> missingDisplay();

private:
    std::optional<int> callInstance(int& argc, char** argv, const RemoteCommand& command);

    bool m_recordAtStart = false;
};

} // namespace tonvale
