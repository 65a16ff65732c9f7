// The real sound back end: libasound on the PCM "default", one thread per stream doing blocking
// reads or writes, recovering from over- and underruns. A stream whose PCM fails for good ends
// in the Failed state with MCIERR_HARDWARE.
#pragma once

#include "AudioBackend.h"

namespace tv::mci {

class AlsaBackend : public AudioBackend {
public:

    std::expected<std::unique_ptr<AudioStream>, Error> startCapture(const AudioFormat& format, FrameSink sink) override;
    std::expected<std::unique_ptr<AudioStream>, Error> startPlayback(
        const AudioFormat& format, FrameSource source) override;
};

} // namespace tv::mci
