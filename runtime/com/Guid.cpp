/*
 * Converts identifiers between text, the 16-byte binary form and the fields of Guid. Text shows
 * the first three fields with the most significant digits first, while the binary form stores
 * their least significant byte first, so parse and fromBytes read those fields in opposite byte
 * order. The last eight bytes keep their order in both. hashValue runs over the output of toBytes,
 * which makes it independent of the machine's byte order.
 */
#include "Guid.h"

#include <QtEndian>

namespace tv::com {

namespace {

    // Returns -1 for anything but an ASCII hex digit, so digits of other scripts are refused.
    int hexDigit(QChar c)
    {
        char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            return u - '0';
        if (u >= 'a' && u <= 'f')
            return u - 'a' + 10;
        if (u >= 'A' && u <= 'F')
            return u - 'A' + 10;
        return -1;
    }

} // namespace

std::optional<Guid> Guid::parse(QStringView text)
{
    text = text.trimmed();
    // 32 digits and 4 hyphens make 36 characters, and the braces make 38. Other lengths are
    // refused, which keeps text[i + 1] in the loop within the text.
    if (text.size() == 38) {
        if (text.front() != u'{' || text.back() != u'}')
            return std::nullopt;
        text = text.mid(1, 36);
    }
    if (text.size() != 36)
        return std::nullopt;
    std::uint8_t bytes[16] {};
    int byteIndex = 0;
    // The groups between hyphens have an even number of digits, so a pair cannot straddle a hyphen
    // and exactly 16 bytes are filled.
    for (qsizetype i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != u'-')
                return std::nullopt;
            ++i;
            continue;
        }
        int high = hexDigit(text[i]);
        int low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[byteIndex++] = static_cast<std::uint8_t>(high * 16 + low);
        i += 2;
    }
    Guid guid;
    // Text starting with 00020400 gave the bytes 00 02 04 00, read here as 0x00020400.
    guid.data1 = qFromBigEndian<std::uint32_t>(bytes);
    guid.data2 = qFromBigEndian<std::uint16_t>(bytes + 4);
    guid.data3 = qFromBigEndian<std::uint16_t>(bytes + 6);
    for (int i = 0; i < 8; ++i)
        guid.data4[static_cast<std::size_t>(i)] = bytes[8 + i];
    return guid;
}

std::optional<Guid> Guid::fromBytes(std::span<const std::byte> bytes)
{
    // Bytes after the sixteenth are ignored.
    if (bytes.size() < binarySize)
        return std::nullopt;
    const auto* raw = reinterpret_cast<const std::uint8_t*>(bytes.data());
    Guid guid;
    guid.data1 = qFromLittleEndian<std::uint32_t>(raw);
    guid.data2 = qFromLittleEndian<std::uint16_t>(raw + 4);
    guid.data3 = qFromLittleEndian<std::uint16_t>(raw + 6);
    for (std::size_t i = 0; i < 8; ++i)
        guid.data4[i] = raw[8 + i];
    return guid;
}

std::array<std::byte, Guid::binarySize> Guid::toBytes() const
{
    std::array<std::byte, binarySize> bytes {};
    auto* raw = reinterpret_cast<std::uint8_t*>(bytes.data());
    // 0x00020400 is written as 00 04 02 00.
    qToLittleEndian(data1, raw);
    qToLittleEndian(data2, raw + 4);
    qToLittleEndian(data3, raw + 6);
    for (std::size_t i = 0; i < 8; ++i)
        raw[8 + i] = data4[i];
    return bytes;
}

QString Guid::toString() const
{
    auto hex = [](unsigned value, int width) {
        return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')).toUpper();
    };
    QString text = u'{' + hex(data1, 8) + u'-' + hex(data2, 4) + u'-' + hex(data3, 4) + u'-';
    for (std::size_t i = 0; i < 8; ++i) {
        // The hyphen after two bytes splits data4 into the groups of 4 and 12 digits.
        if (i == 2)
            text += u'-';
        text += hex(data4[i], 2);
    }
    return text + u'}';
}

std::size_t hashValue(const Guid& guid) noexcept
{
    // FNV-1a over the binary form.
    std::uint64_t hash = 1469598103934665603ull;
    for (std::byte b : guid.toBytes()) {
        hash ^= static_cast<std::uint8_t>(b);
        hash *= 1099511628211ull;
    }
    return static_cast<std::size_t>(hash);
}

} // namespace tv::com
