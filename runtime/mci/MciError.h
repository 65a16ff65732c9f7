// Error numbers of the sound command service. Every command returns one of these as a plain
// number (0 for success); each has a printable name, e.g. "MCIERR_FILE_NOT_FOUND (275)".
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace tv::mci {

enum class Error : std::uint32_t {
    None = 0,
    InvalidDeviceId = 257,
    UnrecognizedKeyword = 259,
    UnrecognizedCommand = 261,
    Hardware = 262,
    InvalidDeviceName = 263,
    OutOfMemory = 264,
    DeviceOpen = 265,
    CannotLoadDriver = 266,
    MissingCommandString = 267,
    ParamOverflow = 268,
    MissingStringArgument = 269,
    BadInteger = 270,
    MissingParameter = 273,
    UnsupportedFunction = 274,
    FileNotFound = 275,
    DeviceNotReady = 276,
    Internal = 277,
    ExtensionNotFound = 281,
    OutOfRange = 282,
    FileNotSaved = 286,
    DeviceTypeRequired = 287,
    DuplicateAlias = 289,
    BadConstant = 290,
    MissingDeviceName = 292,
    BadTimeFormat = 293,
    NoClosingQuote = 294,
    DuplicateFlags = 295,
    InvalidFile = 296,
    NewRequiresAlias = 299,
    NoElementAllowed = 301,
    NonapplicableFunction = 302,
    FilenameRequired = 304,
    ExtraCharacters = 305,
    WaveOutputsInUse = 320,
    WaveInputsInUse = 322,
    WaveOutputsUnsuitable = 326,
    WaveInputsUnsuitable = 328,
    FileRead = 348,
    FileWrite = 349,
    // Our own, in the range left to drivers: the cache folder is a link, someone else's or read-only.
    CacheFolderRefused = 512,
};

constexpr std::uint32_t errorNumber(Error error)
{
    return static_cast<std::uint32_t>(error);
}

// "MCIERR_FILE_NOT_FOUND"; "MCIERR_UNKNOWN" for a number that is not one of ours, "0" is "MCI_OK".
std::string_view errorName(Error error);
// "MCIERR_FILE_NOT_FOUND (275)"
std::string errorLabel(Error error);
std::string errorLabel(std::uint32_t number);
// A sentence for the user: "The file was not found."
std::string_view errorMessage(Error error);
bool isKnownError(std::uint32_t number);

inline std::ostream& operator<<(std::ostream& out, Error error)
{
    return out << errorLabel(error);
}

// The platform spellings, for code that compares the numbers mciSendString returns.
inline constexpr std::uint32_t MCIERR_UNRECOGNIZED_KEYWORD = 259;
inline constexpr std::uint32_t MCIERR_UNRECOGNIZED_COMMAND = 261;
inline constexpr std::uint32_t MCIERR_HARDWARE = 262;
inline constexpr std::uint32_t MCIERR_INVALID_DEVICE_NAME = 263;
inline constexpr std::uint32_t MCIERR_DEVICE_OPEN = 265;
inline constexpr std::uint32_t MCIERR_CANNOT_LOAD_DRIVER = 266;
inline constexpr std::uint32_t MCIERR_PARAM_OVERFLOW = 268;
inline constexpr std::uint32_t MCIERR_MISSING_PARAMETER = 273;
inline constexpr std::uint32_t MCIERR_UNSUPPORTED_FUNCTION = 274;
inline constexpr std::uint32_t MCIERR_FILE_NOT_FOUND = 275;
inline constexpr std::uint32_t MCIERR_FILE_NOT_SAVED = 286;
inline constexpr std::uint32_t MCIERR_DUPLICATE_ALIAS = 289;
inline constexpr std::uint32_t MCIERR_BAD_TIME_FORMAT = 293;
inline constexpr std::uint32_t MCIERR_NO_CLOSING_QUOTE = 294;
inline constexpr std::uint32_t MCIERR_INVALID_FILE = 296;
inline constexpr std::uint32_t MCIERR_NEW_REQUIRES_ALIAS = 299;
inline constexpr std::uint32_t MCIERR_EXTRA_CHARACTERS = 305;
inline constexpr std::uint32_t MCIERR_WAVE_OUTPUTSUNSUITABLE = 326;
inline constexpr std::uint32_t MCIERR_WAVE_INPUTSUNSUITABLE = 328;
inline constexpr std::uint32_t MCIERR_FILE_READ = 348;
inline constexpr std::uint32_t MCIERR_FILE_WRITE = 349;
inline constexpr std::uint32_t MCIERR_CACHE_FOLDER_REFUSED = 512;

} // namespace tv::mci
