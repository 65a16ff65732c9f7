// Error values of the forms runtime: one code list in the run-time error numbers the application
// compares and shows, each with a printable name, so a message or a log line can show both
// ("cdlCancel (32755)"). A file that cannot be found is 53 whether a file operation or a picture
// lookup found it missing.
#pragma once

#include "base/ErrorCode.h"
#include "base/Result.h"

#include <QString>
#include <cstdint>

namespace tv::forms {

#define TV_FORMS_ERRORS(X)                                                                                             \
    /* A file dialog that did not produce a file name. */                                                              \
    X(Cancelled, 32755, "cdlCancel", "The dialog was closed without choosing.")                                        \
    X(DialogFailed, 32765, "cdlDialogFailure", "The dialog could not be shown.")                                       \
    /* A file operation (FileExists, Kill, WriteFile, SavePicture). */                                                 \
    X(BadFileName, 52, "Bad file name or number", "The file name is not valid.")                                       \
    X(FileNotFound, 53, "File not found", "The file was not found.")                                                   \
    X(DeviceIOError, 57, "Device I/O error", "The file could not be read or written.")                                 \
    X(PermissionDenied, 70, "Permission denied", "Access to the file was refused.")                                    \
    X(PathNotFound, 76, "Path not found", "The folder was not found.")                                                 \
    /* A resource or picture lookup. */                                                                                \
    X(ResourceNotFound, 326, "Resource with identifier not found", "There is no resource with this name and type.")    \
    X(InvalidPicture, 481, "Invalid picture", "The data is not a picture.")
TV_DEFINE_ERROR(Error, std::int32_t, TV_FORMS_ERRORS, "Error", "Application-defined or object-defined error.")
#undef TV_FORMS_ERRORS

// "NAME (NUMBER)", for messages.
QString errorText(Error error);

} // namespace tv::forms
