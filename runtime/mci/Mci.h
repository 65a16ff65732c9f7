// The string-command sound service. Commands are texts such as "open new type waveaudio alias
// capture" or "status voice1 mode"; the service keeps a table of open devices by alias, each a
// recording (streamed to a WAV file in the user's cache folder) or a WAV file opened for playback.
// Every call returns an error number (0 for success) and writes its reply, NUL-terminated, into
// the caller's buffer without ever passing replyLength. Safe to call from any thread.
//
// Commands (keywords ignore letter case; a quoted word is always data, never a keyword):
//   open new type waveaudio alias A       a recording, 44100 Hz, 16-bit, 2 channels
//   open "PATH" [type waveaudio] [alias A] a WAV file for playback (alias defaults to PATH)
//   record A | play A | stop A | close A | close all
//   save A "PATH"                         stops a running recording first; the recording stays
//   set A time format ms|milliseconds|bytes|samples
//   status A length|position|mode|ready|error|time format|channels|samplespersec|bitspersample
//   status A idle|level|clipped|meter    a recording's input; "meter" replies "LEVEL CLIPPED IDLE"
// "play" returns at once; "status A mode" replies "playing", "recording", "stopped" or "not ready"
// (the device failed; the next "stop" returns MCIERR_HARDWARE, what was recorded can be saved);
// "status A error" replies why the device failed or the last save did not succeed, in words.
#pragma once

#include "MciError.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tv::mci {

// Runs one command. A reply that does not fit is cut to replyLength - 1 characters and the call
// returns MCIERR_PARAM_OVERFLOW, so a cut number is never taken for a whole one. On failure the
// reply is the empty text.
std::uint32_t mciSendString(std::string_view command, char* reply, std::uint32_t replyLength);

// True when `path` can be sent as one quoted token: not empty, and no double quote, NUL or line
// break in it. A path that fails this cannot be expressed in a command; refuse it before sending.
bool isQuotablePath(std::string_view path);

// "\"" + path + "\"" for a quotable path.
std::string quotePath(std::string_view path);

// A descriptor (an eventfd) that turns readable whenever a device's stream ends by itself: a
// playback reaching the end of its file, or a device failing. A caller waiting for "status A mode"
// to change can sleep on it instead of polling; reading its 8 bytes rearms it. It stays open for
// the life of the process and is never readable because of a "stop" or "close".
int streamEndDescriptor();

// A descriptor (an eventfd) that turns readable once a recording has written a block of frames
// to its file and measured its level, so that a level meter can look when there is something new
// to see rather than on a clock. takeCaptureBlock() rearms it and says whether a block came since
// it was last called; the block's level ("status A meter") is read after it.
int captureBlockDescriptor();
bool takeCaptureBlock();
// Blocks whose loudest sample is below this magnitude (of 32768) leave the descriptor alone; 0,
// the default, tells every block.
void setCaptureBlockQuietBelow(std::uint32_t magnitude);

// Closes every open device (as "close all") and goes back to the real sound back end (ALSA, PCM
// "default"). The simulated back end is chosen with useSimulatedAudio() in SimulatedAudio.h.
void useRealAudio();

} // namespace tv::mci

// The platform spellings. The callback window is never used (no notifications) and may be null.
std::uint32_t mciSendStringA(const char* command, char* reply, unsigned replyLength, void* callback);
// Writes the error's message, NUL-terminated, into buffer; false for an unknown number.
bool mciGetErrorStringA(std::uint32_t error, char* buffer, unsigned length);
