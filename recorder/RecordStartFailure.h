// The one message for a recording that could not start, manual or scheduled: the sound input
// (named by its PCM, with the device's own words and what to check) cannot be opened or cannot
// record, or the last recording still waits to be saved.
#pragma once

#include <QString>
#include <cstdint>

namespace tonvale {

// The text shown for the error number of the failed "open" or "record" command.
QString recordStartFailureText(std::uint32_t mciError);
// Shows that text in a message box titled "Tonvale" with the exclamation icon.
void reportRecordStartFailure(std::uint32_t mciError);

} // namespace tonvale
