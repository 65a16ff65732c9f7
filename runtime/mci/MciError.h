// Error numbers of the sound command service. Every command returns one of these as a plain
// number (0 for success); each has a printable name, e.g. "MCIERR_FILE_NOT_FOUND (275)", and a
// sentence for the user.
#pragma once

#include "base/ErrorCode.h"
#include "base/Result.h"

#include <cstdint>
#include <string>

namespace tv::mci {

#define TV_MCI_ERRORS(X)                                                                                               \
    X(None, 0, "MCI_OK", "The command completed.")                                                                     \
    X(InvalidDeviceId, 257, "MCIERR_INVALID_DEVICE_ID", "Invalid device id.")                                          \
    X(UnrecognizedKeyword, 259, "MCIERR_UNRECOGNIZED_KEYWORD", "The command contains an unrecognized keyword.")        \
    X(UnrecognizedCommand, 261, "MCIERR_UNRECOGNIZED_COMMAND", "Unknown command.")                                     \
    X(Hardware, 262, "MCIERR_HARDWARE", "The sound device failed.")                                                    \
    X(InvalidDeviceName, 263, "MCIERR_INVALID_DEVICE_NAME", "No device is open under this name.")                      \
    X(OutOfMemory, 264, "MCIERR_OUT_OF_MEMORY", "Not enough memory for this command.")                                 \
    X(DeviceOpen, 265, "MCIERR_DEVICE_OPEN", "The device is already open.")                                            \
    X(CannotLoadDriver, 266, "MCIERR_CANNOT_LOAD_DRIVER", "No driver for this device type.")                           \
    X(MissingCommandString, 267, "MCIERR_MISSING_COMMAND_STRING", "No command was given.")                             \
    X(ParamOverflow, 268, "MCIERR_PARAM_OVERFLOW", "The reply does not fit the reply buffer.")                         \
    X(MissingStringArgument, 269, "MCIERR_MISSING_STRING_ARGUMENT", "A text argument is missing.")                     \
    X(BadInteger, 270, "MCIERR_BAD_INTEGER", "A number in the command is not valid.")                                  \
    X(MissingParameter, 273, "MCIERR_MISSING_PARAMETER", "The command needs a parameter.")                             \
    X(UnsupportedFunction, 274, "MCIERR_UNSUPPORTED_FUNCTION", "This device cannot carry out the command.")            \
    X(FileNotFound, 275, "MCIERR_FILE_NOT_FOUND", "The file was not found.")                                           \
    X(DeviceNotReady, 276, "MCIERR_DEVICE_NOT_READY", "The device is not ready.")                                      \
    X(Internal, 277, "MCIERR_INTERNAL", "Internal error of the sound service.")                                        \
    X(ExtensionNotFound, 281, "MCIERR_EXTENSION_NOT_FOUND", "No device type for this file name.")                      \
    X(OutOfRange, 282, "MCIERR_OUTOFRANGE", "A value is out of range.")                                                \
    X(FileNotSaved, 286, "MCIERR_FILE_NOT_SAVED", "The file was not saved.")                                           \
    X(DeviceTypeRequired, 287, "MCIERR_DEVICE_TYPE_REQUIRED", "A device type is required.")                            \
    X(DuplicateAlias, 289, "MCIERR_DUPLICATE_ALIAS", "The alias is already in use.")                                   \
    X(BadConstant, 290, "MCIERR_BAD_CONSTANT", "A keyword value is not valid.")                                        \
    X(MissingDeviceName, 292, "MCIERR_MISSING_DEVICE_NAME", "The command needs a device name.")                        \
    X(BadTimeFormat, 293, "MCIERR_BAD_TIME_FORMAT", "Unknown time format.")                                            \
    X(NoClosingQuote, 294, "MCIERR_NO_CLOSING_QUOTE", "A closing double quote is missing.")                            \
    X(DuplicateFlags, 295, "MCIERR_DUPLICATE_FLAGS", "A keyword is given twice.")                                      \
    X(InvalidFile, 296, "MCIERR_INVALID_FILE", "The file is not a WAV file this device can play.")                     \
    X(NewRequiresAlias, 299, "MCIERR_NEW_REQUIRES_ALIAS", "\"open new\" needs an alias.")                              \
    X(NoElementAllowed, 301, "MCIERR_NO_ELEMENT_ALLOWED", "This device takes no file name.")                           \
    X(NonapplicableFunction, 302, "MCIERR_NONAPPLICABLE_FUNCTION",                                                     \
        "The command does not apply in the device's present state.")                                                   \
    X(FilenameRequired, 304, "MCIERR_FILENAME_REQUIRED", "A file name is required.")                                   \
    X(ExtraCharacters, 305, "MCIERR_EXTRA_CHARACTERS", "The command has extra text at its end.")                       \
    X(WaveOutputsInUse, 320, "MCIERR_WAVE_OUTPUTSINUSE", "The sound output is in use.")                                \
    X(WaveInputsInUse, 322, "MCIERR_WAVE_INPUTSINUSE", "The sound input is in use.")                                   \
    X(WaveOutputsUnsuitable, 326, "MCIERR_WAVE_OUTPUTSUNSUITABLE",                                                     \
        "The sound output cannot be opened or cannot play this format.")                                               \
    X(WaveInputsUnsuitable, 328, "MCIERR_WAVE_INPUTSUNSUITABLE",                                                       \
        "The sound input cannot be opened or cannot record this format.")                                              \
    X(FileRead, 348, "MCIERR_FILE_READ", "The file cannot be read.")                                                   \
    X(FileWrite, 349, "MCIERR_FILE_WRITE", "The file cannot be written.")                                              \
    /* Our own, in the range left to drivers: the cache folder is a link, someone else's or read-only. */              \
    X(CacheFolderRefused, 512, "MCIERR_CACHE_FOLDER_REFUSED", "The cache folder for recordings cannot be used.")
// Builds the Error type from the rows, with std::uint32_t as the type of its numbers. The last two
// arguments are the name and the sentence for a number that has no row. The list macro has done
// its work after this line and is removed, so that it does not reach files that include this
// header.
TV_DEFINE_ERROR(Error, std::uint32_t, TV_MCI_ERRORS, "MCIERR_UNKNOWN", "Unknown sound service error.")
#undef TV_MCI_ERRORS

// "MCIERR_FILE_NOT_FOUND (275)" for a number mciSendString returned, "MCIERR_UNKNOWN (12345)" for
// one that is none of ours.
std::string errorLabel(std::uint32_t number);

// The platform spellings, for code that compares the numbers mciSendString returns.
inline constexpr std::uint32_t MCIERR_UNRECOGNIZED_KEYWORD = base::number(Error::UnrecognizedKeyword);
// 261, for a command that is unknown as a whole; 259 is about a keyword within one.
inline constexpr std::uint32_t MCIERR_UNRECOGNIZED_COMMAND = base::number(Error::UnrecognizedCommand);
// 262. A stop can return it for a failure that happened earlier, as PlaybackDevice keeps the
// failure until stop() hands it over.
inline constexpr std::uint32_t MCIERR_HARDWARE = base::number(Error::Hardware);
// 263, when no open device has the name. It is the reverse of 289, where the name is already
// taken.
inline constexpr std::uint32_t MCIERR_INVALID_DEVICE_NAME = base::number(Error::InvalidDeviceName);
// 265. Saving or discarding a left recording also returns it while another process holds the lock
// on the file.
inline constexpr std::uint32_t MCIERR_DEVICE_OPEN = base::number(Error::DeviceOpen);
// 266 concerns the device type; a file name for which no type is found has its own number, 281.
inline constexpr std::uint32_t MCIERR_CANNOT_LOAD_DRIVER = base::number(Error::CannotLoadDriver);
// 268. The command itself was carried out and only its reply was cut, so sending it again with a
// larger buffer also runs it again.
inline constexpr std::uint32_t MCIERR_PARAM_OVERFLOW = base::number(Error::ParamOverflow);
// 273. A missing text argument is told apart as 269.
inline constexpr std::uint32_t MCIERR_MISSING_PARAMETER = base::number(Error::MissingParameter);
// 274, for something this kind of device cannot do at all; 302 is for a command that just does not
// fit its present state.
inline constexpr std::uint32_t MCIERR_UNSUPPORTED_FUNCTION = base::number(Error::UnsupportedFunction);
// 275. For left recordings it also covers a path outside the cache folder, something that is not a
// regular file, and a file removed before it could be locked.
inline constexpr std::uint32_t MCIERR_FILE_NOT_FOUND = base::number(Error::FileNotFound);
// 286, the only error FileSave::put() returns. Whether the disk was full or the folder missing is
// told by its reason text alone.
inline constexpr std::uint32_t MCIERR_FILE_NOT_SAVED = base::number(Error::FileNotSaved);
// 289. The open was refused because of its alias, so another alias is the way round it.
inline constexpr std::uint32_t MCIERR_DUPLICATE_ALIAS = base::number(Error::DuplicateAlias);
// 293, kept apart from 290, the number for keyword values in general.
inline constexpr std::uint32_t MCIERR_BAD_TIME_FORMAT = base::number(Error::BadTimeFormat);
// 294. quotePath() escapes nothing, so a double quote inside a path would end the token early;
// isQuotablePath() finds such paths beforehand.
inline constexpr std::uint32_t MCIERR_NO_CLOSING_QUOTE = base::number(Error::NoClosingQuote);
// 296: the file is there but is not a WAV file that can be played, unlike 275 (not found) and 348
// (cannot be read).
inline constexpr std::uint32_t MCIERR_INVALID_FILE = base::number(Error::InvalidFile);
// 299. A playback can fall back on its path as the alias, but a new recording has no path yet.
inline constexpr std::uint32_t MCIERR_NEW_REQUIRES_ALIAS = base::number(Error::NewRequiresAlias);
inline constexpr std::uint32_t MCIERR_EXTRA_CHARACTERS = base::number(Error::ExtraCharacters);
// 326, for an output that cannot be opened or cannot take the format; one that is merely in use is
// 320.
inline constexpr std::uint32_t MCIERR_WAVE_OUTPUTSUNSUITABLE = base::number(Error::WaveOutputsUnsuitable);
// 328, the same distinction for recording, where an input in use is 322.
inline constexpr std::uint32_t MCIERR_WAVE_INPUTSUNSUITABLE = base::number(Error::WaveInputsUnsuitable);
// 348. Among others, PlaybackDevice::play() returns it when a finished file cannot be wound back
// to its start.
inline constexpr std::uint32_t MCIERR_FILE_READ = base::number(Error::FileRead);
// 349. discardLeftRecording() returns it when the file cannot be removed; a failed save is 286
// instead.
inline constexpr std::uint32_t MCIERR_FILE_WRITE = base::number(Error::FileWrite);
// 512. findLeftRecordings() has no way to return it: a folder that cannot be used gives an empty
// list there.
inline constexpr std::uint32_t MCIERR_CACHE_FOLDER_REFUSED = base::number(Error::CacheFolderRefused);

} // namespace tv::mci
