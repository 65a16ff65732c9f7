// The value type of late-bound calls and property bags: one of Empty, Missing (an omitted optional
// argument), I2, I4, R4 (single), R8, Bool (VARIANT_BOOL: True is -1), Text, Object (a dispatch
// pointer), Picture, Font, Error, or a reference to another Variant (a by-reference argument).
// Conversions look through a reference; assign() writes through it, so a callee can change the
// caller's value.
#pragma once

#include "HResult.h"

#include <QString>
#include <cstdint>
#include <expected>
#include <memory>
#include <ostream>
#include <variant>

#include "gdi/Font.h"
#include "gdi/Picture.h"

namespace tv::com {

class IDispatch;
using DispatchPtr = std::shared_ptr<IDispatch>;

using VARIANT_BOOL = std::int16_t;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

class Variant {
public:
    // Numbered like the platform's variant types where one exists.
    enum class Type : std::uint16_t {
        Empty = 0,
        I2 = 2,
        I4 = 3,
        R4 = 4,
        R8 = 5,
        Text = 8,
        Object = 9,
        Error = 10,
        Bool = 11,
        Missing = 0x100,
        Picture = 0x101,
        Font = 0x102,
        Reference = 0x4000,
    };

    Variant() = default;
    Variant(std::int16_t value);
    Variant(std::int32_t value);
    // An I4 with the same 32 bits: OLE colours such as 0x8000000F.
    explicit Variant(std::uint32_t bits);
    Variant(float value);
    Variant(double value);
    Variant(bool value);
    Variant(QString text);
    Variant(const char16_t* text);
    Variant(const char* text) = delete; // say which encoding: use QStringLiteral or QString::fromUtf8
    template<class T> Variant(T*) = delete; // a raw pointer would otherwise become a Bool
    Variant(DispatchPtr object);
    Variant(gdi::PicturePtr picture);
    Variant(gdi::Font font);

    static Variant missing();
    static Variant error(HResult code);
    static Variant fromBool(VARIANT_BOOL value); // any non-zero value is True
    // A reference to target, which must outlive every use of the reference.
    static Variant byRef(Variant& target);

    // The type of the value, looking through a reference.
    Type type() const;
    bool isByRef() const;
    bool isMissing() const { return type() == Type::Missing; }
    bool isEmpty() const { return type() == Type::Empty; }
    // Null object, null picture and Empty: "Nothing" where an object is expected.
    bool isNothing() const;

    // The referenced value for a reference, else this value.
    const Variant& value() const;
    // Replaces the referenced value for a reference, else this value.
    void assign(Variant newValue);

    [[nodiscard]] base::Result<std::int16_t, HResult> toI2() const;
    [[nodiscard]] base::Result<std::int32_t, HResult> toI4() const;
    [[nodiscard]] base::Result<float, HResult> toR4() const;
    [[nodiscard]] base::Result<double, HResult> toR8() const;
    [[nodiscard]] base::Result<bool, HResult> toBool() const;
    [[nodiscard]] base::Result<VARIANT_BOOL, HResult> toVariantBool() const;
    [[nodiscard]] base::Result<QString, HResult> toText() const;
    [[nodiscard]] base::Result<DispatchPtr, HResult> toObject() const; // Empty gives a null object
    [[nodiscard]] base::Result<gdi::PicturePtr, HResult> toPicture() const; // Empty and a null object give none
    [[nodiscard]] base::Result<gdi::Font, HResult> toFont() const;
    // The error code of an Error value, DISP_E_TYPEMISMATCH otherwise.
    HResult errorCode() const;

    // Value equality as a property bag tests a value against its default: numbers of any width
    // (and Booleans as -1/0, Empty as 0) compare by amount, texts exactly, fonts by value,
    // objects and pictures by identity, Nothing equal to Nothing.
    bool sameValue(const Variant& other) const;
    // Structural equality: same type and same content (references are compared by target).
    bool operator==(const Variant& other) const;

    QString debugString() const;

private:
    struct MissingTag {
        bool operator==(const MissingTag&) const = default;
    };
    struct ErrorValue {
        HResult code;
        bool operator==(const ErrorValue&) const = default;
    };
    struct BoolValue {
        VARIANT_BOOL value;
        bool operator==(const BoolValue&) const = default;
    };
    struct Reference {
        Variant* target;
        bool operator==(const Reference&) const = default;
    };
    using Storage = std::variant<std::monostate, MissingTag, std::int16_t, std::int32_t, float, double, BoolValue,
        QString, DispatchPtr, gdi::PicturePtr, gdi::Font, ErrorValue, Reference>;

    [[nodiscard]] base::Result<double, HResult> number() const;

    Storage m_storage;
};

const char* typeName(Variant::Type type);
std::ostream& operator<<(std::ostream& out, const Variant& value);

} // namespace tv::com
