// The chosen capture PCM and ALSA's list of capture PCMs.
#include "SoundDevices.h"

#include <alsa/asoundlib.h>
#include <mutex>

namespace tv::mci {

namespace {
    std::mutex deviceLock;
    // A function-local static, built on first use, so it is ready even for a call made during
    // static initialisation. Use the reference only while holding deviceLock.
    std::string& chosenDevice()
    {
        static std::string device = "default";
        return device;
    }
} // namespace

void setSoundDevice(std::string pcm)
{
    std::lock_guard lock(deviceLock);
    chosenDevice() = pcm.empty() ? std::string("default") : std::move(pcm);
}

std::string soundDevice()
{
    std::lock_guard lock(deviceLock);
    // The copy is made under the lock, so a later setSoundDevice() cannot change it.
    return chosenDevice();
}

std::vector<CaptureDeviceInfo> listCaptureDevices()
{
    std::vector<CaptureDeviceInfo> devices;
    void** hints = nullptr;
    // -1 asks for the hints of all cards. A failure gives an empty list, not an error.
    if (snd_device_name_hint(-1, "pcm", &hints) < 0 || !hints)
        return devices;
    for (void** hint = hints; *hint; ++hint) {
        char* name = snd_device_name_get_hint(*hint, "NAME");
        char* description = snd_device_name_get_hint(*hint, "DESC");
        char* direction = snd_device_name_get_hint(*hint, "IOID");
        // No IOID means the PCM works both ways.
        const bool captures = !direction || std::string_view(direction) == "Input";
        if (name && captures)
            devices.push_back({ name, description ? description : "" });
        // The hint strings are allocated for the caller, and free() accepts the null of a missing
        // hint.
        free(name);
        free(description);
        free(direction);
    }
    snd_device_name_free_hint(hints);
    return devices;
}

} // namespace tv::mci
