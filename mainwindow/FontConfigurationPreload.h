// The desktop's font configuration, loaded on a second thread while Qt connects to the display.
// The first caption the main window draws would otherwise load it on the GUI thread, parsing
// every fontconfig file and font cache (several milliseconds) between the display connection and
// the first frame. Nothing but fontconfig runs on the thread; fontconfig guards its own state.
#pragma once

#include <thread>

namespace tonvale {

class FontConfigurationPreload {
public:
    FontConfigurationPreload();
    ~FontConfigurationPreload();

    FontConfigurationPreload(const FontConfigurationPreload&) = delete;
    FontConfigurationPreload& operator=(const FontConfigurationPreload&) = delete;

    // Returns once the configuration is loaded (or its load failed: the first font asked for then
    // loads it again, as it would have without this).
    void wait();

private:
    std::thread m_thread;
};

} // namespace tonvale
