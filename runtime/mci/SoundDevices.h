// Which ALSA PCM records, and the capture PCMs ALSA's device hints name. The input is "default"
// unless the user chose another one (a command-line option or a setting).
#pragma once

#include <string>
#include <vector>

namespace tv::mci {

struct CaptureDeviceInfo {
    std::string name;
    std::string description;
};

// The PCM that new recordings open; safe to call from any thread.
void setSoundDevice(std::string pcm);
std::string soundDevice();

// Capture-capable PCMs from snd_device_name_hint, in ALSA's order.
std::vector<CaptureDeviceInfo> listCaptureDevices();

} // namespace tv::mci
