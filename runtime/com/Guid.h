// A 128-bit class or interface identifier, printed and parsed as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
// Stored in the platform's field layout: a 32-bit, two 16-bit and eight single-byte fields; the
// 16-byte binary form writes the first three fields little-endian.
#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace tv::com {

struct Guid {
    std::uint32_t data1 { 0 };
    std::uint16_t data2 { 0 };
    std::uint16_t data3 { 0 };
    std::array<std::uint8_t, 8> data4 {};

    static constexpr std::size_t binarySize = 16;

    // Accepts the braced form and the bare 36-character form, hex digits of either case.
    static std::optional<Guid> parse(QStringView text);
    // Reads the 16-byte binary form; nullopt when fewer than 16 bytes are given.
    static std::optional<Guid> fromBytes(std::span<const std::byte> bytes);

    QString toString() const; // braced, upper case
    std::array<std::byte, binarySize> toBytes() const;
    bool isNull() const { return *this == Guid {}; }

    friend constexpr auto operator<=>(const Guid&, const Guid&) = default;
    friend constexpr bool operator==(const Guid&, const Guid&) = default;
};

std::size_t hashValue(const Guid& guid) noexcept;

} // namespace tv::com

template<> struct std::hash<tv::com::Guid> {
    std::size_t operator()(const tv::com::Guid& guid) const noexcept { return tv::com::hashValue(guid); }
};
