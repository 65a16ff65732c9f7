// The sound commands of the application, in their three reply conventions: recording commands
// reply into sMciBuffer, playback commands keep their result as decimal text in
// sMciResult, queries read a reply of a given length up to its first NUL. Paths travel as UTF-8.
#pragma once

#include "recorder/MciReplies.h"

#include <QString>
#include <cstdint>
#include <string>

namespace tonvale {

// Returns the error number (0 for success); the reply replaces the buffer's contents.
std::uint32_t sendRecordingCommand(MciReplies& replies, const std::string& command);
// Sent without a reply buffer; the result lands in sMciResult.
std::uint32_t sendPlaybackCommand(MciReplies& replies, const std::string& command);
// The reply up to its first NUL; empty when the command failed.
QString sendQuery(const std::string& command, std::uint32_t replyLength, std::uint32_t* error = nullptr);

// The command text of a path: UTF-8 in double quotes. Only for paths isQuotable accepts.
std::string quotedPath(const QString& path);
// False for a path that cannot travel as one quoted token (empty, or holding a double quote, NUL
// or line break): sending it could change what the command does.
bool isQuotable(const QString& path);

// The sound service's own sentence for an error number, for messages to the user.
QString commandErrorText(std::uint32_t error);
// Why the last command on the recording failed, without a final stop: the device's own words
// ("No space left on device") when it has them, else the sentence for `error`; empty for 0.
QString recordingFailureReason(std::uint32_t error);

class WorkProgress;

// Sends a recording command on a worker thread and runs the window's events until it has ended,
// so that a save that copies or encodes, or the removal of a long recording, never freezes the
// window: it repaints and hot keys are answered meanwhile. With `progress`, a command that takes
// longer than a moment shows there as `what`, with a save's share done and, if `cancellable`,
// the button that cancels the save.
std::uint32_t sendRecordingCommandAside(MciReplies& replies, const std::string& command,
    WorkProgress* progress = nullptr, const QString& what = {}, bool cancellable = false);
// True while such a command runs (a handler run meanwhile must not start or stop a recording).
bool recordingCommandAside();

// "save capture" with the quoted path, sent aside; a path that cannot travel quoted is refused as
// unnamed.
std::uint32_t saveCaptureAs(MciReplies& replies, const QString& path, WorkProgress* progress = nullptr);

// "open new type waveaudio alias capture" then "record capture". When either fails, the half-made
// device is closed again and the first error is returned, so the caller can stay idle.
std::uint32_t startCapture(MciReplies& replies);
// The sound device's own words for why the last startCapture failed; empty when it gave none.
QString lastStartFailureText();

} // namespace tonvale
