#include "MciError.h"

#include <array>

namespace tv::mci {

namespace {

    struct ErrorText {
        Error error;
        std::string_view name;
        std::string_view message;
    };

    constexpr std::array errorTexts {
        ErrorText { Error::None, "MCI_OK", "The command completed." },
        ErrorText { Error::InvalidDeviceId, "MCIERR_INVALID_DEVICE_ID", "Invalid device id." },
        ErrorText { Error::UnrecognizedKeyword, "MCIERR_UNRECOGNIZED_KEYWORD",
            "The command contains an unrecognized keyword." },
        ErrorText { Error::UnrecognizedCommand, "MCIERR_UNRECOGNIZED_COMMAND", "Unknown command." },
        ErrorText { Error::Hardware, "MCIERR_HARDWARE", "The sound device failed." },
        ErrorText { Error::InvalidDeviceName, "MCIERR_INVALID_DEVICE_NAME", "No device is open under this name." },
        ErrorText { Error::OutOfMemory, "MCIERR_OUT_OF_MEMORY", "Not enough memory for this command." },
        ErrorText { Error::DeviceOpen, "MCIERR_DEVICE_OPEN", "The device is already open." },
        ErrorText { Error::CannotLoadDriver, "MCIERR_CANNOT_LOAD_DRIVER", "No driver for this device type." },
        ErrorText { Error::MissingCommandString, "MCIERR_MISSING_COMMAND_STRING", "No command was given." },
        ErrorText { Error::ParamOverflow, "MCIERR_PARAM_OVERFLOW", "The reply does not fit the reply buffer." },
        ErrorText { Error::MissingStringArgument, "MCIERR_MISSING_STRING_ARGUMENT", "A text argument is missing." },
        ErrorText { Error::BadInteger, "MCIERR_BAD_INTEGER", "A number in the command is not valid." },
        ErrorText { Error::MissingParameter, "MCIERR_MISSING_PARAMETER", "The command needs a parameter." },
        ErrorText {
            Error::UnsupportedFunction, "MCIERR_UNSUPPORTED_FUNCTION", "This device cannot carry out the command." },
        ErrorText { Error::FileNotFound, "MCIERR_FILE_NOT_FOUND", "The file was not found." },
        ErrorText { Error::DeviceNotReady, "MCIERR_DEVICE_NOT_READY", "The device is not ready." },
        ErrorText { Error::Internal, "MCIERR_INTERNAL", "Internal error of the sound service." },
        ErrorText { Error::ExtensionNotFound, "MCIERR_EXTENSION_NOT_FOUND", "No device type for this file name." },
        ErrorText { Error::OutOfRange, "MCIERR_OUTOFRANGE", "A value is out of range." },
        ErrorText { Error::FileNotSaved, "MCIERR_FILE_NOT_SAVED", "The file was not saved." },
        ErrorText { Error::DeviceTypeRequired, "MCIERR_DEVICE_TYPE_REQUIRED", "A device type is required." },
        ErrorText { Error::DuplicateAlias, "MCIERR_DUPLICATE_ALIAS", "The alias is already in use." },
        ErrorText { Error::BadConstant, "MCIERR_BAD_CONSTANT", "A keyword value is not valid." },
        ErrorText { Error::MissingDeviceName, "MCIERR_MISSING_DEVICE_NAME", "The command needs a device name." },
        ErrorText { Error::BadTimeFormat, "MCIERR_BAD_TIME_FORMAT", "Unknown time format." },
        ErrorText { Error::NoClosingQuote, "MCIERR_NO_CLOSING_QUOTE", "A closing double quote is missing." },
        ErrorText { Error::DuplicateFlags, "MCIERR_DUPLICATE_FLAGS", "A keyword is given twice." },
        ErrorText { Error::InvalidFile, "MCIERR_INVALID_FILE", "The file is not a WAV file this device can play." },
        ErrorText { Error::NewRequiresAlias, "MCIERR_NEW_REQUIRES_ALIAS", "\"open new\" needs an alias." },
        ErrorText { Error::NoElementAllowed, "MCIERR_NO_ELEMENT_ALLOWED", "This device takes no file name." },
        ErrorText { Error::NonapplicableFunction, "MCIERR_NONAPPLICABLE_FUNCTION",
            "The command does not apply in the device's present state." },
        ErrorText { Error::FilenameRequired, "MCIERR_FILENAME_REQUIRED", "A file name is required." },
        ErrorText { Error::ExtraCharacters, "MCIERR_EXTRA_CHARACTERS", "The command has extra text at its end." },
        ErrorText { Error::WaveOutputsInUse, "MCIERR_WAVE_OUTPUTSINUSE", "The sound output is in use." },
        ErrorText { Error::WaveInputsInUse, "MCIERR_WAVE_INPUTSINUSE", "The sound input is in use." },
        ErrorText { Error::WaveOutputsUnsuitable, "MCIERR_WAVE_OUTPUTSUNSUITABLE",
            "The sound output cannot be opened or cannot play this format." },
        ErrorText { Error::WaveInputsUnsuitable, "MCIERR_WAVE_INPUTSUNSUITABLE",
            "The sound input cannot be opened or cannot record this format." },
        ErrorText { Error::FileRead, "MCIERR_FILE_READ", "The file cannot be read." },
        ErrorText { Error::FileWrite, "MCIERR_FILE_WRITE", "The file cannot be written." },
        ErrorText { Error::CacheFolderRefused, "MCIERR_CACHE_FOLDER_REFUSED",
            "The cache folder for recordings cannot be used." },
    };

    const ErrorText* find(Error error)
    {
        for (const ErrorText& text : errorTexts)
            if (text.error == error)
                return &text;
        return nullptr;
    }

} // namespace

std::string_view errorName(Error error)
{
    const ErrorText* text = find(error);
    return text ? text->name : std::string_view("MCIERR_UNKNOWN");
}

std::string_view errorMessage(Error error)
{
    const ErrorText* text = find(error);
    return text ? text->message : std::string_view("Unknown sound service error.");
}

std::string errorLabel(Error error)
{
    return std::string(errorName(error)) + " (" + std::to_string(errorNumber(error)) + ")";
}

std::string errorLabel(std::uint32_t number)
{
    return errorLabel(static_cast<Error>(number));
}

bool isKnownError(std::uint32_t number)
{
    return find(static_cast<Error>(number)) != nullptr;
}

} // namespace tv::mci
