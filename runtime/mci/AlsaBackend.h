// The real sound back end: libasound on the PCM "default" (capture: the PCM SoundDevices names),
// opened non-blocking, one thread per stream that sleeps in poll() on the PCM's descriptors and
// a stop event. Over- and underruns are recovered; a stream whose PCM fails for good, or a playback
// that takes no sound for a while, ends in the Failed state with MCIERR_HARDWARE and the reason in
// words. A stream that cannot start keeps libasound's own words for why.
#pragma once

#include "AudioBackend.h"
#include "base/Result.h"

namespace tv::mci {

class AlsaBackend : public AudioBackend {
public:
    [[nodiscard]] base::Result<std::unique_ptr<AudioStream>, Error> startCapture(
        const AudioFormat& format, FrameSink sink, StreamEnded ended) override;
    [[nodiscard]] base::Result<std::unique_ptr<AudioStream>, Error> startPlayback(
        const AudioFormat& format, FrameSource source, StreamEnded ended) override;
    std::string startFailureText() const override { return m_startFailure; }

private:
    std::string m_startFailure;
};

} // namespace tv::mci
