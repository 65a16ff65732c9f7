/*
 * Turns a PropertyBag into one little-endian byte block and back. The block is a 12-byte header
 * (length, signature, length again) followed by one record per property: a 12-byte record header,
 * the lower-case UTF-16 name, the value and zero padding. Writing runs from write() through
 * putValue() to the put helpers; reading runs from read() through readValue() to readFont() or
 * readPicture(), each taking bytes from a bounds-checked Cursor. The two directions must change
 * together, since field widths and order are stated separately in each. Writing stops at the first
 * fault without a block, while reading keeps the properties decoded before the fault.
 */
#include "PropertyBlock.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <limits>

namespace tv::com {

namespace {

    // These numbers are stored in each record, so changing one makes existing blocks unreadable or
    // read as another type.
    enum ValueType : std::uint16_t {
        TypeEmpty = 0,
        TypeI2 = 2,
        TypeI4 = 3,
        TypeR4 = 4,
        TypeR8 = 5,
        TypeText = 8,
        TypeBool = 11,
        TypeObject = 13,
    };

    // Type (2), name length (2), name hash (4) and record length (4). The record length sits at
    // byte 8, the offset write() patches.
    constexpr std::size_t recordHeaderSize = 12;
    constexpr std::uint8_t fontVersion = 1;
    // The flags combine into one byte: italic and underlined is 0x06. readFont() ignores other
    // bits.
    constexpr std::uint8_t fontItalic = 0x02;
    constexpr std::uint8_t fontUnderline = 0x04;
    constexpr std::uint8_t fontStrikethrough = 0x08;

    // The width of T decides how many bytes are written, so callers cast to the exact field type;
    // an int passed for a 16-bit field would shift whatever follows it.
    template<class T> void put(QByteArray& out, T value)
    {
        char bytes[sizeof(T)];
        qToLittleEndian(value, bytes);
        out.append(bytes, sizeof(T));
    }

    void putFloat(QByteArray& out, float value)
    {
        // Copies the bit pattern instead of converting the number, so the stored value reads back
        // exactly.
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        put(out, bits);
    }

    void putDouble(QByteArray& out, double value)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        put(out, bits);
    }

    // Writes no terminator and no length. A character outside the 16-bit range is two QChars, so
    // the byte count is still size() * 2.
    void putUtf16(QByteArray& out, const QString& text)
    {
        for (QChar c : text)
            put(out, static_cast<std::uint16_t>(c.unicode()));
    }

    void putGuid(QByteArray& out, const Guid& guid)
    {
        auto bytes = guid.toBytes();
        out.append(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    }

    // The file form of a picture: the bytes it was loaded from, or BMP for a picture made in memory.
    QByteArray pictureFile(const gdi::Picture& picture)
    {
        // Loaded bytes are kept unchanged, so storing does not re-encode the picture. With neither
        // bytes nor an image the result is empty, which is stored as length 0.
        if (!picture.fileBytes().isEmpty() || picture.image().isNull())
            return picture.fileBytes();
        QByteArray file;
        QBuffer buffer(&file);
        buffer.open(QIODevice::WriteOnly);
        picture.image().save(&buffer, "BMP");
        return file;
    }

    // The offset is 0 because a value that cannot be written has no place in a block yet.
    PropertyBlockError notStorable(const QString& name, const QString& why)
    {
        return PropertyBlockError { PropertyBlockError::Code::NotStorable, 0, name + QStringLiteral(": ") + why };
    }

    // Appends just the value's bytes and returns its type code, which the caller needs earlier, in
    // the record header. Each dereference relies on the switch having matched the type first.
    [[nodiscard]] base::Result<std::uint16_t, PropertyBlockError> putValue(
        QByteArray& out, const QString& name, const Variant& value)
    {
        switch (value.type()) {
        case Variant::Type::Empty:
            return TypeEmpty;
        case Variant::Type::I2:
            put(out, *value.toI2());
            return TypeI2;
        case Variant::Type::I4:
            put(out, *value.toI4());
            return TypeI4;
        case Variant::Type::R4:
            putFloat(out, *value.toR4());
            return TypeR4;
        case Variant::Type::R8:
            putDouble(out, *value.toR8());
            return TypeR8;
        case Variant::Type::Bool:
            // Must stay 16 bits wide, because readValue() takes two bytes for this type.
            put(out, *value.toVariantBool());
            return TypeBool;
        case Variant::Type::Text: {
            QString text = *value.toText();
            // The count is in bytes, not characters: "abc" stores 6 and then six bytes.
            put(out, static_cast<std::uint32_t>(text.size() * 2));
            putUtf16(out, text);
            return TypeText;
        }
        case Variant::Type::Font: {
            gdi::Font font = *value.toFont();
            QByteArray face = font.name.toUtf8();
            // The length field is a single byte and counts UTF-8 bytes, so a non-ASCII name
            // reaches the limit with fewer characters. Checking before the first put leaves the
            // output untouched on failure.
            if (face.size() > 255)
                return std::unexpected(notStorable(name, QStringLiteral("font name longer than 255 bytes")));
            // Sizes are stored in ten-thousandths: 8.25 becomes 82500.
            double size = std::round(font.size * 10000.0);
            // Written as a negated range test so that NaN, which fails both comparisons, is
            // refused too. It also keeps the cast to 32 bits below in range.
            if (!(size >= 0.0 && size <= static_cast<double>(std::numeric_limits<std::uint32_t>::max())))
                return std::unexpected(notStorable(name, QStringLiteral("font size out of range")));
            putGuid(out, CLSID_StdFont);
            put(out, fontVersion);
            put(out, font.charset);
            std::uint8_t flags = (font.italic ? fontItalic : 0) | (font.underline ? fontUnderline : 0)
                | (font.strikethrough ? fontStrikethrough : 0);
            put(out, flags);
            put(out, font.weight);
            put(out, static_cast<std::uint32_t>(size));
            put(out, static_cast<std::uint8_t>(face.size()));
            out.append(face);
            return TypeObject;
        }
        case Variant::Type::Picture: {
            gdi::PicturePtr picture = *value.toPicture();
            // A null picture still gets its class id and signature, with length 0; readPicture()
            // turns that back into a null picture.
            QByteArray file = picture ? pictureFile(*picture) : QByteArray();
            putGuid(out, CLSID_StdPicture);
            put(out, PictureSignature);
            put(out, static_cast<std::uint32_t>(file.size()));
            out.append(file);
            return TypeObject;
        }
        default:
            return std::unexpected(notStorable(name, QStringLiteral("no stored form for ") + typeName(value.type())));
        }
    }

    // A bounds-checked little-endian reader over one region of the block.
    class Cursor {
    public:
        // Requires position <= end <= data.size(). Positions count from the start of the whole
        // block, so they can serve directly as error offsets.
        Cursor(QByteArrayView data, std::size_t position, std::size_t end)
            : m_data(data)
            , m_position(position)
            , m_end(end)
        {
        }

        std::size_t position() const { return m_position; }
        // Unsigned, so it would wrap to a huge number if the position passed the end; get() and
        // bytes() check before advancing to prevent that.
        std::size_t remaining() const { return m_end - m_position; }

        // A failed read leaves the position where it was, so a later, narrower read may still
        // succeed.
        template<class T> std::optional<T> get()
        {
            if (remaining() < sizeof(T))
                return std::nullopt;
            T value = qFromLittleEndian<T>(m_data.data() + m_position);
            m_position += sizeof(T);
            return value;
        }

        std::optional<QByteArrayView> bytes(std::size_t count)
        {
            if (remaining() < count)
                return std::nullopt;
            // A view into the caller's data, not a copy: it must not outlive that data.
            QByteArrayView view = m_data.sliced(static_cast<qsizetype>(m_position), static_cast<qsizetype>(count));
            m_position += count;
            return view;
        }

    private:
        QByteArrayView m_data;
        std::size_t m_position;
        std::size_t m_end;
    };

    // Expects an even byte count; a single byte left at the end would be dropped.
    QString utf16(QByteArrayView bytes)
    {
        QString text;
        text.reserve(bytes.size() / 2);
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
            text += QChar(qFromLittleEndian<std::uint16_t>(bytes.data() + i));
        return text;
    }

    [[nodiscard]] base::Result<Variant, PropertyBlockError> readFont(Cursor& in)
    {
        std::size_t start = in.position();
        auto bad = [&](const char* why) {
            return std::unexpected(
                PropertyBlockError { PropertyBlockError::Code::BadFont, start, QString::fromLatin1(why) });
        };
        auto version = in.get<std::uint8_t>();
        auto charset = in.get<std::int16_t>();
        auto flags = in.get<std::uint8_t>();
        auto weight = in.get<std::int16_t>();
        auto size = in.get<std::uint32_t>();
        auto nameLength = in.get<std::uint8_t>();
        // Each field is tested, not just the last: with two bytes left the 4-byte size fails, yet
        // the 1-byte name length after it succeeds.
        if (!version || !charset || !flags || !weight || !size || !nameLength)
            return bad("font data ends early");
        if (*version != fontVersion)
            return bad("unknown font version");
        auto name = in.bytes(*nameLength);
        if (!name)
            return bad("font name runs past the record");
        gdi::Font font;
        font.name = QString::fromUtf8(*name);
        font.charset = *charset;
        font.weight = *weight;
        // Reverses the scaling in putValue(): 82500 gives 8.25.
        font.size = *size / 10000.0;
        font.italic = *flags & fontItalic;
        font.underline = *flags & fontUnderline;
        font.strikethrough = *flags & fontStrikethrough;
        return Variant(font);
    }

    [[nodiscard]] base::Result<Variant, PropertyBlockError> readPicture(Cursor& in)
    {
        std::size_t start = in.position();
        auto signature = in.get<std::uint32_t>();
        auto length = in.get<std::uint32_t>();
        // Testing the length is enough to dereference the signature: both are four bytes, so if
        // the second was read, so was the first.
        if (!length || *signature != PictureSignature)
            return std::unexpected(PropertyBlockError {
                PropertyBlockError::Code::BadPicture, start, QStringLiteral("no picture signature") });
        auto file = in.bytes(*length);
        if (!file)
            return std::unexpected(PropertyBlockError { PropertyBlockError::Code::BadPicture, start,
                QStringLiteral("picture length %1 runs past the record").arg(*length) });
        if (file->isEmpty())
            return Variant(gdi::PicturePtr {});
        gdi::PicturePtr picture = gdi::Picture::fromFile(file->toByteArray());
        // The offset start + 8 skips signature and length and points at the first image byte.
        if (!picture)
            return std::unexpected(PropertyBlockError { PropertyBlockError::Code::ImageNotDecoded, start + 8,
                QStringLiteral("image of %1 bytes does not decode").arg(*length) });
        return Variant(picture);
    }

    // Expects the cursor at the value's first byte and bounded by its record. Bytes left after the
    // value, such as padding, are not examined.
    [[nodiscard]] base::Result<Variant, PropertyBlockError> readValue(std::uint16_t type, Cursor& in)
    {
        std::size_t start = in.position();
        auto truncated = [&] {
            return std::unexpected(PropertyBlockError {
                PropertyBlockError::Code::Truncated, start, QStringLiteral("value runs past the record") });
        };
        switch (type) {
        case TypeEmpty:
            return Variant();
        case TypeI2:
            if (auto v = in.get<std::int16_t>())
                return Variant(*v);
            return truncated();
        case TypeBool:
            if (auto v = in.get<std::int16_t>())
                return Variant::fromBool(*v);
            return truncated();
        case TypeI4:
            if (auto v = in.get<std::int32_t>())
                return Variant(*v);
            return truncated();
        case TypeR4:
            if (auto v = in.get<std::uint32_t>()) {
                float f;
                std::memcpy(&f, &*v, sizeof f);
                return Variant(f);
            }
            return truncated();
        case TypeR8:
            if (auto v = in.get<std::uint64_t>()) {
                double d;
                std::memcpy(&d, &*v, sizeof d);
                return Variant(d);
            }
            return truncated();
        case TypeText: {
            auto count = in.get<std::uint32_t>();
            if (!count)
                return truncated();
            auto bytes = in.bytes(*count);
            // An odd count cannot hold whole 16-bit units, so it is refused even when the bytes
            // are there.
            if (!bytes || *count % 2 != 0)
                return std::unexpected(PropertyBlockError { PropertyBlockError::Code::BadText, start,
                    QStringLiteral("text of %1 bytes does not fit the record").arg(*count) });
            return Variant(utf16(*bytes));
        }
        case TypeObject: {
            auto classBytes = in.bytes(Guid::binarySize);
            if (!classBytes)
                return truncated();
            // The dereference holds because fromBytes() fails just for fewer than 16 bytes, and
            // exactly 16 were taken.
            Guid clsid = *Guid::fromBytes(std::as_bytes(std::span(classBytes->data(), classBytes->size())));
            if (clsid == CLSID_StdFont)
                return readFont(in);
            if (clsid == CLSID_StdPicture)
                return readPicture(in);
            return std::unexpected(PropertyBlockError { PropertyBlockError::Code::UnknownObjectClass, start,
                QStringLiteral("object of class %1").arg(clsid.toString()) });
        }
        default:
            return std::unexpected(PropertyBlockError {
                PropertyBlockError::Code::UnknownValueType, start, QStringLiteral("value type %1").arg(type) });
        }
    }

} // namespace

const char* PropertyBlockError::name() const
{
    // Hands out a bare pointer, so the text behind it must be null-terminated and outlive the
    // call.
    return base::name(code).data();
}

// Gives the code, " at " and the offset, then a colon and the detail if there is one.
QString PropertyBlockError::toString() const
{
    QString text = QString::fromStdString(base::toString(code)) + QStringLiteral(" at %1").arg(offset);
    return detail.isEmpty() ? text : text + QStringLiteral(": ") + detail;
}

std::ostream& operator<<(std::ostream& out, const PropertyBlockError& error)
{
    return out << error.toString().toStdString();
}

namespace PropertyBlock {

    // A 32-bit FNV-1a hash over each character's low byte, then its high byte, wrapping on
    // overflow. The caller must lower the case first, or "Left" and "left" would hash differently.
    // An empty name gives the starting value.
    std::uint32_t nameHash(const QString& lowerCaseName)
    {
        std::uint32_t hash = 2166136261u;
        for (QChar c : lowerCaseName) {
            for (std::uint8_t byte :
                { static_cast<std::uint8_t>(c.unicode() & 0xFF), static_cast<std::uint8_t>(c.unicode() >> 8) }) {
                hash ^= byte;
                hash *= 16777619u;
            }
        }
        return hash;
    }

    [[nodiscard]] base::Result<QByteArray, PropertyBlockError> write(const PropertyBag& bag)
    {
        QByteArray records;
        std::size_t lastRecord = 0;
        for (const PropertyBag::Entry& entry : bag.entries()) {
            QString name = entry.name.toLower();
            // The length field has 16 bits. The lowered name is tested because that is what gets
            // stored, and changing case can change the length.
            if (name.size() > std::numeric_limits<std::uint16_t>::max())
                return std::unexpected(notStorable(entry.name.left(40), QStringLiteral("name too long")));
            QByteArray value;
            const auto type = TV_TRY(putValue(value, entry.name, entry.value));

            // Taken before the append, so after the loop it holds the start of the final record.
            lastRecord = static_cast<std::size_t>(records.size());
            QByteArray record;
            put(record, type);
            put(record, static_cast<std::uint16_t>(name.size()));
            put(record, nameHash(name));
            put(record, std::int32_t { 0 }); // record length, filled in below
            putUtf16(record, name);
            record.append(value);
            // Keeps each record start on a multiple of 4, and the padding counts in the record
            // length. A 16-bit value named "left" needs 12 + 8 + 2 = 22 bytes and becomes 24.
            while (record.size() % 4 != 0)
                record.append('\0');
            // Keeps the record lengths and the negated offset below within a signed 32-bit field;
            // the 12 leaves room for the block header. The first test keeps the subtraction in the
            // second from going negative.
            if (record.size() > std::numeric_limits<std::int32_t>::max()
                || records.size() > std::numeric_limits<std::int32_t>::max() - record.size() - 12)
                return std::unexpected(notStorable(entry.name, QStringLiteral("block larger than 2 GiB")));
            qToLittleEndian(static_cast<std::int32_t>(record.size()), record.data() + 8);
            records.append(record);
        }
        // The final record stores its negated offset from the first record in place of a length.
        // After one record of 24 bytes the second holds -24; a lone record holds 0. An empty bag
        // has nothing to patch.
        if (!records.isEmpty())
            qToLittleEndian(-static_cast<std::int32_t>(lastRecord), records.data() + lastRecord + 8);

        // Counts what follows the first length field: the records plus 8 bytes for the signature
        // and the second length. An empty bag gives length 8 and a 12-byte block.
        auto length = static_cast<std::uint32_t>(records.size() + 8);
        QByteArray block;
        block.reserve(records.size() + 12);
        put(block, length);
        put(block, PropertyBlockSignature);
        put(block, length);
        block.append(records);
        return block;
    }

    PropertyBlockReadResult read(QByteArrayView data)
    {
        using Code = PropertyBlockError::Code;
        PropertyBlockReadResult result;
        // Returns the result with the properties stored so far, so a caller gets them together
        // with the error.
        auto fail = [&](Code code, std::size_t offset, QString detail) {
            result.error = PropertyBlockError { code, offset, std::move(detail) };
            return result;
        };

        const auto size = static_cast<std::size_t>(data.size());
        Cursor header(data, 0, size);
        auto length = header.get<std::uint32_t>();
        auto signature = header.get<std::uint32_t>();
        auto secondLength = header.get<std::uint32_t>();
        // The three reads have equal width, so success of the last proves the other two.
        if (!secondLength)
            return fail(Code::Truncated, 0, QStringLiteral("block header needs 12 bytes, %1 given").arg(size));
        if (*signature != PropertyBlockSignature)
            return fail(
                Code::BadSignature, 4, QStringLiteral("signature 0x%1").arg(*signature, 8, 16, QLatin1Char('0')));
        if (*secondLength != *length)
            return fail(Code::LengthMismatch, 8, QStringLiteral("lengths %1 and %2").arg(*length).arg(*secondLength));
        // A length of at least 8 puts the declared end at 12 or later, which the subtractions
        // below rely on.
        if (*length < 8)
            return fail(
                Code::Truncated, 0, QStringLiteral("block length %1, %2 bytes follow").arg(*length).arg(size - 4));

        // A block cut short keeps every whole record before the cut; the first record the cut
        // falls in (or the place where the next one should start) is where the fault is reported.
        const std::size_t declaredEnd = 4 + static_cast<std::size_t>(*length);
        // With length 52 the block should end at 56; given 40 bytes it is cut and parsing stops at
        // 40. Bytes beyond the declared end are ignored, and result.size tells where the block
        // stopped.
        const bool cut = declaredEnd > size;
        const std::size_t end = cut ? size : declaredEnd;
        auto cutAt = [&](std::size_t position) {
            return fail(Code::Truncated, position,
                QStringLiteral("block length %1, %2 bytes follow; cut in the record at %3")
                    .arg(*length)
                    .arg(size - 4)
                    .arg(position));
        };
        const std::size_t first = 12;
        if (!cut)
            result.size = end;
        std::size_t position = first;
        // A block without records skips the loop and succeeds. Each pass either returns, ends the
        // loop or advances by at least 12 bytes.
        while (position < end) {
            Cursor in(data, position, end);
            auto type = in.get<std::uint16_t>();
            auto nameLength = in.get<std::uint16_t>();
            in.get<std::uint32_t>(); // name hash: the writer's business
            auto recordLength = in.get<std::int32_t>();
            // The header fields do not get narrower, so reading this last one proves the earlier
            // ones were read.
            if (!recordLength)
                return cut ? cutAt(position)
                           : fail(Code::Truncated, position, QStringLiteral("record header runs past the block"));

            const std::size_t dataStart = position + recordHeaderSize;
            const std::size_t nameBytes = 2 * static_cast<std::size_t>(*nameLength);
            // Tested against the declared end before the real one: a name too long for the full
            // block is damage, while one that is just beyond the given bytes is a cut.
            if (nameBytes > declaredEnd - dataStart)
                return fail(Code::BadName, position,
                    QStringLiteral("name of %1 characters runs past the block").arg(*nameLength));
            if (nameBytes > end - dataStart)
                return cutAt(position);

            bool last = *recordLength <= 0;
            std::size_t recordEnd = end;
            if (last) {
                // Widened to 64 bits before negating, since the smallest 32-bit value has no
                // positive counterpart. A record at position 36 must hold -24.
                if (static_cast<std::size_t>(-static_cast<std::int64_t>(*recordLength)) != position - first)
                    return fail(Code::BadRecordLength, position,
                        QStringLiteral("last record length %1, record at %2").arg(*recordLength).arg(position - first));
                // The final record states no extent of its own, so in a cut block there is no
                // telling whether it is complete.
                if (cut)
                    return cutAt(position);
            } else {
                auto step = static_cast<std::size_t>(*recordLength);
                // The lower bound keeps the name inside the record and forces the loop forward;
                // the upper bound separates a false length from a cut one, as for the name.
                if (step % 4 != 0 || step < recordHeaderSize + nameBytes || step > declaredEnd - position)
                    return fail(Code::BadRecordLength, position, QStringLiteral("record length %1").arg(step));
                if (step > end - position)
                    return cutAt(position);
                recordEnd = position + step;
            }

            // Bounded by this record, so a bad value length cannot reach into the next one.
            Cursor value(data, dataStart, recordEnd);
            // The checks above guarantee the name fits. Taking it also moves the cursor to the
            // value, so this must come before readValue().
            QString name = utf16(*value.bytes(nameBytes));
            auto decoded = readValue(*type, value);
            if (!decoded)
                return fail(
                    decoded.error().code, decoded.error().offset, name + QStringLiteral(": ") + decoded.error().detail);
            // Uses store() rather than WriteProperty(), which would leave out a value equal to its
            // default.
            result.properties.store(name, std::move(*decoded));
            if (last)
                break;
            position = recordEnd;
        }
        // Reached when the cut falls exactly between two records, so each record present was kept.
        if (cut)
            return cutAt(position);
        return result;
    }

} // namespace PropertyBlock

} // namespace tv::com
