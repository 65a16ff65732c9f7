// Stopping the capture and noticing an input that had already stopped by itself (a device that
// went away, a full disk): the seconds it recorded and the reason in words, from the sound
// service's status replies.
#pragma once

#include "recorder/MciReplies.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace tonvale {

struct EarlyStop {
    std::int32_t seconds { 0 };
    QString reason;
};

// Sends "stop capture"; when its result says the input had stopped before, what was recorded and
// why. What was recorded stays with the device and can still be saved.
std::optional<EarlyStop> stopCaptureNoticingEarlyStop(MciReplies& replies);
// True when the running capture's input has stopped by itself ("status capture mode" replies
// "not ready").
bool captureInputStopped();
// Milliseconds of sound the capture holds ("status capture length"); 0 when unknown.
double capturedMilliseconds();
// "The sound input stopped after N sec: <reason>"
QString earlyStopText(const EarlyStop& stop);

} // namespace tonvale
