// Error codes of the component layer, one list per kind of fault: the component registry, stored
// form data and the binary property block. Each numbers its codes from 1, so each is its own
// enum; the error structs around them add the file, line or offset. Result codes of calls into
// components are HResult, with the platform's own values.
#pragma once

#include "base/ErrorCode.h"
#include "base/Result.h"

namespace tv::com {

// Each row goes through X twice, once to make the enumerator and once to make its table entry, so
// a code added here as one row gets its number, printed name and sentence together and the two
// cannot drift apart. X takes exactly four arguments; the two adjacent literals in the Refused row
// count as one, since no comma stands between them, and the compiler joins them into a single
// sentence. No row uses 0, so a value-initialised RegistryCode matches none of the codes and
// isKnown() is false for it.
#define TV_COM_REGISTRY_ERRORS(X)                                                                                      \
    X(Unreadable, 1, "REGISTRY_UNREADABLE", "The registry file exists but cannot be read.")                            \
    X(Corrupt, 2, "REGISTRY_CORRUPT", "The file is not a registry file; it is left as it is.")                         \
    X(Unwritable, 3, "REGISTRY_UNWRITABLE", "The registry folder or its temporary file cannot be written.")            \
    X(NotFound, 4, "REGISTRY_NOT_FOUND", "There is no such registry entry.")                                           \
    X(Refused, 5, "REGISTRY_REFUSED",                                                                                  \
        "The registry file is not a regular file of the user's that only the user can "                                \
        "change, or is too large; it is not read.")
// The list is handed over by its bare name and expanded only inside this macro, which is why the
// #undef may follow at once but must not come earlier. Lookups go by number, not by position:
// NotFound has number 4 and sits at index 3, so toString() gives "REGISTRY_NOT_FOUND (4)", while 9
// cast into the enum runs to the end of the five entries and gives "REGISTRY_ERROR (9)" with the
// general sentence. The table's name is built from the type's name and the enumerators are scoped,
// so the three enums of this namespace can reuse numbers and names such as Truncated without
// clashing. The expansion ends in a function body and so needs no semicolon.
TV_DEFINE_ERROR(RegistryCode, int, TV_COM_REGISTRY_ERRORS, "REGISTRY_ERROR", "The component registry failed.")
#undef TV_COM_REGISTRY_ERRORS

#define TV_COM_STORED_FORM_ERRORS(X)                                                                                   \
    X(Truncated, 1, "FORMDATA_TRUNCATED", "The form data ends early.")                                                 \
    X(BadSignature, 2, "FORMDATA_BAD_SIGNATURE", "The data is not stored form data.")                                  \
    X(BadVersion, 3, "FORMDATA_BAD_VERSION", "The form data has a version we do not read.")                            \
    X(BadText, 4, "FORMDATA_BAD_TEXT", "A text in the form data is not valid.")                                        \
    X(BadPropertyBlock, 5, "FORMDATA_BAD_PROPERTY_BLOCK", "A control's stored properties are not valid.")              \
    X(NotStorable, 6, "FORMDATA_NOT_STORABLE", "The controls cannot be stored as form data.")
TV_DEFINE_ERROR(StoredFormCode, int, TV_COM_STORED_FORM_ERRORS, "FORMDATA_UNKNOWN", "The form data is not valid.")
#undef TV_COM_STORED_FORM_ERRORS

#define TV_COM_PROPERTY_BLOCK_ERRORS(X)                                                                                \
    X(Truncated, 1, "PROPBLOCK_TRUNCATED", "The block or a record ends before its data.")                              \
    X(BadSignature, 2, "PROPBLOCK_BAD_SIGNATURE", "The data is not a property block.")                                 \
    X(LengthMismatch, 3, "PROPBLOCK_LENGTH_MISMATCH", "The two block lengths differ.")                                 \
    X(BadRecordLength, 4, "PROPBLOCK_BAD_RECORD_LENGTH",                                                               \
        "A record length points outside the block or inside its own data.")                                            \
    X(BadName, 5, "PROPBLOCK_BAD_NAME", "A property name runs past its record.")                                       \
    X(UnknownValueType, 6, "PROPBLOCK_UNKNOWN_VALUE_TYPE", "A value has a type the block does not know.")              \
    X(UnknownObjectClass, 7, "PROPBLOCK_UNKNOWN_OBJECT_CLASS",                                                         \
        "A stored object is of a class the block does not know.")                                                      \
    X(BadFont, 8, "PROPBLOCK_BAD_FONT", "A stored font is not valid.")                                                 \
    X(BadPicture, 9, "PROPBLOCK_BAD_PICTURE", "A stored picture's signature or length is wrong.")                      \
    X(ImageNotDecoded, 10, "PROPBLOCK_IMAGE_NOT_DECODED", "A stored picture's image cannot be decoded.")               \
    X(BadText, 11, "PROPBLOCK_BAD_TEXT", "A stored text is not valid.")                                                \
    X(NotStorable, 12, "PROPBLOCK_NOT_STORABLE", "A value has no form in the block: an object, a long font name.")
TV_DEFINE_ERROR(
    PropertyBlockCode, int, TV_COM_PROPERTY_BLOCK_ERRORS, "PROPBLOCK_ERROR", "The property block is not valid.")
#undef TV_COM_PROPERTY_BLOCK_ERRORS

} // namespace tv::com
