/*
 * Turns the sound device's text replies into an early-stop record, a length and a yes or no. The
 * length and reason are asked for after the stop but before the capture is closed.
 */
#include "schedule/EarlyStop.h"

#include "recorder/RecordingCommands.h"

namespace tonvale {

namespace {
    constexpr std::uint32_t replySize = 256;
}

std::optional<EarlyStop> stopCaptureNoticingEarlyStop(MciReplies& replies)
{
    const std::uint32_t error = sendRecordingCommand(replies, "stop capture");
    if (error == 0)
        return std::nullopt;
    EarlyStop stop;
    // Whole seconds, cut off: 12900 ms gives 12.
    stop.seconds = std::int32_t(capturedMilliseconds() / 1000);
    stop.reason = sendQuery("status capture error", replySize).trimmed();
    // Without a reason from the device, the stop command's own error text serves.
    if (stop.reason.isEmpty())
        stop.reason = commandErrorText(error);
    return stop;
}

bool captureInputStopped()
{
    return sendQuery("status capture mode", replySize) == QLatin1String("not ready");
}

double capturedMilliseconds()
{
    bool ok = false;
    const double milliseconds = sendQuery("status capture length", replySize).toDouble(&ok);
    return ok && milliseconds > 0 ? milliseconds : 0;
}

QString earlyStopText(const EarlyStop& stop)
{
    return QStringLiteral("The sound input stopped after %1 sec: %2").arg(stop.seconds).arg(stop.reason);
}

} // namespace tonvale
