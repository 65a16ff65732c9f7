// The bytes of a PCM WAV file: the 44-byte RIFF header for `samples`, then the samples as given.
#pragma once

#include <QByteArray>
#include <QtEndian>
#include <cstdint>

inline QByteArray pcmWav(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits, const QByteArray& samples)
{
    QByteArray bytes("RIFF");
    const auto u32 = [&](std::uint32_t v) {
        const auto le = qToLittleEndian(v);
        bytes.append(reinterpret_cast<const char*>(&le), 4);
    };
    const auto u16 = [&](std::uint16_t v) {
        const auto le = qToLittleEndian(v);
        bytes.append(reinterpret_cast<const char*>(&le), 2);
    };
    const auto blockAlign = std::uint16_t(channels * bits / 8);
    u32(36 + std::uint32_t(samples.size()));
    bytes.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    u32(rate * blockAlign);
    u16(blockAlign);
    u16(bits);
    bytes.append("data");
    u32(std::uint32_t(samples.size()));
    return bytes + samples;
}
