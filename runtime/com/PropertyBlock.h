// The binary form of a property bag inside a host's stored form:
//
//   u32 L            bytes that follow (signature, second length, records)
//   u32 0x0000B293   signature
//   u32 L            again
//   records, each starting on a 4-byte boundary (relative to the first record):
//     u16 value type
//     u16 name length, in UTF-16 code units
//     u32 name hash    FNV-1a over the name's UTF-16LE bytes (ignored when reading)
//     i32 record length: bytes to the next record, padding included; in the last record minus the
//                        distance from the first record to this one
//     name             UTF-16LE, lower case, no terminator
//     value
//     padding          zero bytes up to the record length
//
// Values by type (little-endian throughout):
//    2 I2      i16                        11 Bool   i16, -1 or 0
//    3 I4      i32                         4 R4     IEEE single
//    5 R8      IEEE double                 8 Text   u32 byte count, UTF-16LE
//    0 Empty   nothing
//   13 object  16-byte class id, then the object's own data:
//      font    {0BE35203-8F91-11CE-9DE3-00AA004BB851}: u8 version 1, u16 charset, u8 flags
//              (2 italic, 4 underline, 8 strikethrough), u16 weight, u32 size in 1/10000 point,
//              u8 name byte count, the name in UTF-8
//      picture {0BE35204-8F91-11CE-9DE3-00AA004BB851}: u32 0x0000746C, u32 byte count, the
//              image file; a count of 0 is no picture
//
// Hosts write "_extentx" and "_extenty" (I4, the control's size in 0.01 mm) first; write() takes
// them as the first entries of the bag it is given, so the order of the bag is the order stored.
#pragma once

#include "ComErrors.h"
#include "Guid.h"
#include "PropertyBag.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <ostream>

namespace tv::com {

inline constexpr std::uint32_t PropertyBlockSignature = 0x0000B293;
inline constexpr std::uint32_t PictureSignature = 0x0000746C;
inline constexpr Guid CLSID_StdFont { 0x0BE35203, 0x8F91, 0x11CE, { 0x9D, 0xE3, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51 } };
inline constexpr Guid CLSID_StdPicture { 0x0BE35204, 0x8F91, 0x11CE,
    { 0x9D, 0xE3, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51 } };

struct PropertyBlockError {
    using Code = PropertyBlockCode;
    Code code;
    std::size_t offset { 0 }; // in the block, where the fault was found
    QString detail;

    const char* name() const;
    QString toString() const; // "PROPBLOCK_BAD_SIGNATURE (2) at 4"
};
std::ostream& operator<<(std::ostream& out, const PropertyBlockError& error);

struct PropertyBlockReadResult {
    PropertyBag properties; // every record before the first fault
    std::optional<PropertyBlockError> error;
    std::size_t size { 0 }; // bytes of the block, 4 + L, when it was well framed
};

namespace PropertyBlock {

    [[nodiscard]] base::Result<QByteArray, PropertyBlockError> write(const PropertyBag& bag);
    // Never reads outside data; stops at the first fault.
    PropertyBlockReadResult read(QByteArrayView data);

    std::uint32_t nameHash(const QString& lowerCaseName);

} // namespace PropertyBlock

} // namespace tv::com
