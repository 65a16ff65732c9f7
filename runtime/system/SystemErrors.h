// Error codes of the system layer, one list per numbering space: file operations (the forms
// runtime's file error numbers), hot keys (our own) and starting programs (the desktop call's
// return codes). The spaces share numbers, so each is its own enum; all print "NAME (NUMBER)".
#pragma once

#include "base/ErrorCode.h"
#include "base/Result.h"

namespace tv::sys {

// Each row holds the enumerator, its number, its printed name and its message. The list takes the
// macro to apply as its parameter X, so one table can produce several pieces of code that stay in
// step. A new error needs one new row, with a backslash on every row but the last. A number has
// meaning only together with its enum: NotFound is 53 here but 2 among the start errors, where 2
// among the hot key errors is NoX11. Only the hot key list has a row for success, with number 0.
#define TV_SYS_FILE_ERRORS(X)                                                                                          \
    X(NotFound, 53, "NotFound", "The file does not exist.")                                                            \
    X(AccessDenied, 75, "AccessDenied", "Access to the file was refused.")                                             \
    X(IsDirectory, 76, "IsDirectory", "The name is a folder, not a file.")                                             \
    X(Failed, 57, "Failed", "The file could not be changed.")
// The list is passed by name and expanded while this line is processed, so it must be defined
// above and can be undefined straight after, which keeps the helper macro out of files that
// include this header. "Unknown" and the last text are not rows and have no number of their own
// here.
TV_DEFINE_ERROR(FileError, int, TV_SYS_FILE_ERRORS, "Unknown", "The file operation failed.")
#undef TV_SYS_FILE_ERRORS

#define TV_SYS_HOT_KEY_ERRORS(X)                                                                                       \
    X(None, 0, "None", "The hot key call succeeded.")                                                                  \
    X(Taken, 1, "Taken", "Another program, or another of our identifiers, holds the combination.")                     \
    X(NoX11, 2, "NoX11", "No X11 connection: offscreen, or Wayland without XWayland.")                                 \
    X(UnknownKey, 3, "UnknownKey", "The virtual key has no key on this keyboard map.")                                 \
    X(BadModifiers, 4, "BadModifiers", "The modifiers hold bits we do not know.")                                      \
    X(BadWindow, 5, "BadWindow", "The handle names no living window.")                                                 \
    X(AlreadyRegistered, 6, "AlreadyRegistered", "The window already has a hot key with this identifier.")             \
    X(NotRegistered, 7, "NotRegistered", "There is no such hot key to unregister.")                                    \
    X(ServerError, 8, "ServerError", "The X server refused the grab for another reason.")
TV_DEFINE_ERROR(HotKeyError, int, TV_SYS_HOT_KEY_ERRORS, "Unknown", "The hot key call failed.")
#undef TV_SYS_HOT_KEY_ERRORS

#define TV_SYS_START_ERRORS(X)                                                                                         \
    X(NotFound, 2, "NotFound", "There is no such program.")                                                            \
    X(NotExecutable, 5, "NotExecutable", "The file is not one we may run.")                                            \
    X(SpawnFailed, 8, "SpawnFailed", "The system could not start the program.")                                        \
    X(UnsupportedVerb, 31, "UnsupportedVerb", "Only the default verb or \"open\" starts a program.")
TV_DEFINE_ERROR(StartError, int, TV_SYS_START_ERRORS, "Unknown", "The program could not be started.")
#undef TV_SYS_START_ERRORS

} // namespace tv::sys
