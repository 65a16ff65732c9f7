// Starts fontconfig's own initialisation on a thread of its own.
#include "mainwindow/FontConfigurationPreload.h"

#include <fontconfig/fontconfig.h>
#include <system_error>

namespace tonvale {

FontConfigurationPreload::FontConfigurationPreload()
{
    try {
        m_thread = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to spare: the configuration is loaded where it is first needed.
    }
}

FontConfigurationPreload::~FontConfigurationPreload()
{
    wait();
}

void FontConfigurationPreload::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace tonvale
