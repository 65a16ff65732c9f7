/*
 * Keeps a late-bound value as one alternative of a std::variant and converts it on request.
 * Reading starts at value(), which steps through a by-reference argument to its target, so
 * conversions treat both alike. The numeric ones share number(), which widens to double, and then
 * narrow with rounding and range checks. Failures come back as codes in the result:
 * DISP_E_PARAMNOTOPTIONAL for an omitted argument, DISP_E_TYPEMISMATCH for an unsuitable type,
 * DISP_E_OVERFLOW for a number out of range.
 */
#include "Variant.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace tv::com {

namespace {

    // Integers take the nearest whole number, halves to the even one, as the platform's
    // conversions do; the range test comes after the rounding (32767.5 overflows).
    template<class Int> base::Result<Int, HResult> roundToInteger(double number)
    {
        // NaN compares false with both limits, so it would pass the range test below and reach a
        // cast that is undefined for it.
        if (std::isnan(number))
            return std::unexpected(DISP_E_OVERFLOW);
        double rounded = std::nearbyint(number);
        // The limits must be exact as doubles, which holds for 16 and 32 bits but not for the
        // maximum of a 64-bit type. 32767.4 rounds to 32767 and passes; -32768.5 rounds to the
        // even -32768 and passes too.
        if (rounded < static_cast<double>(std::numeric_limits<Int>::min())
            || rounded > static_cast<double>(std::numeric_limits<Int>::max()))
            return std::unexpected(DISP_E_OVERFLOW);
        return static_cast<Int>(rounded);
    }

    // Accepts the Boolean words that toText() writes, so a Bool survives the trip through text.
    // Empty text is a type mismatch, unlike an Empty value, which number() counts as 0.
    [[nodiscard]] base::Result<double, HResult> parseNumber(const QString& text)
    {
        QString trimmed = text.trimmed();
        if (trimmed.compare(u"True", Qt::CaseInsensitive) == 0)
            return -1.0;
        if (trimmed.compare(u"False", Qt::CaseInsensitive) == 0)
            return 0.0;
        bool ok = false;
        double number = trimmed.toDouble(&ok);
        if (!ok)
            return std::unexpected(DISP_E_TYPEMISMATCH);
        return number;
    }

} // namespace

Variant::Variant(std::int16_t value)
    : m_storage(value)
{
}
Variant::Variant(std::int32_t value)
    : m_storage(value)
{
}
// Keeps the bits, so large values turn negative: 0x8000000F is stored as -2147483633.
Variant::Variant(std::uint32_t bits)
    : m_storage(static_cast<std::int32_t>(bits))
{
}
Variant::Variant(float value)
    : m_storage(value)
{
}
Variant::Variant(double value)
    : m_storage(value)
{
}
// VARIANT_BOOL is the same C++ type as the I2 alternative, so the BoolValue wrapper is what keeps
// the two apart; without it std::get by type would be ambiguous.
Variant::Variant(bool value)
    : m_storage(BoolValue { value ? VARIANT_TRUE : VARIANT_FALSE })
{
}
Variant::Variant(QString text)
    : m_storage(std::move(text))
{
}
Variant::Variant(const char16_t* text)
    : m_storage(QString::fromUtf16(text))
{
}
Variant::Variant(DispatchPtr object)
    : m_storage(std::move(object))
{
}
Variant::Variant(gdi::PicturePtr picture)
    : m_storage(std::move(picture))
{
}
Variant::Variant(gdi::Font font)
    : m_storage(std::move(font))
{
}

Variant Variant::missing()
{
    Variant v;
    v.m_storage = MissingTag {};
    return v;
}

Variant Variant::error(HResult code)
{
    Variant v;
    v.m_storage = ErrorValue { code };
    return v;
}

Variant Variant::fromBool(VARIANT_BOOL value)
{
    return Variant(value != 0);
}

// Holds a plain pointer and owns nothing. The chain is resolved here because value() follows a
// single link. The const_cast undoes the const that value() adds; target itself came in writable.
Variant Variant::byRef(Variant& target)
{
    Variant v;
    // A reference to a reference would let a callee write into the wrong frame: refer to the end.
    v.m_storage = Reference { const_cast<Variant*>(&target.value()) };
    return v;
}

bool Variant::isByRef() const
{
    return std::holds_alternative<Reference>(m_storage);
}

const Variant& Variant::value() const
{
    if (const auto* reference = std::get_if<Reference>(&m_storage))
        return *reference->target;
    return *this;
}

void Variant::assign(Variant newValue)
{
    Variant& target = isByRef() ? *std::get<Reference>(m_storage).target : *this;
    // Store the value, never a reference, so the target cannot end up pointing at itself.
    Variant plain = newValue.value();
    // The copy is complete before the target changes, so v.assign(byRef(v)) leaves the value of v
    // intact.
    target = std::move(plain);
}

Variant::Type Variant::type() const
{
    // Indexed by the position of the alternative in Storage, so both lists must keep the same
    // order; the enum's numbers play no part. Text sits at index 7 although Type::Text is 8.
    static constexpr Type types[] = { Type::Empty, Type::Missing, Type::I2, Type::I4, Type::R4, Type::R8, Type::Bool,
        Type::Text, Type::Object, Type::Picture, Type::Font, Type::Error, Type::Reference };
    const Variant& v = value();
    return types[v.m_storage.index()];
}

bool Variant::isNothing() const
{
    const Storage& s = value().m_storage;
    if (std::holds_alternative<std::monostate>(s))
        return true;
    if (const auto* object = std::get_if<DispatchPtr>(&s))
        return !*object;
    if (const auto* picture = std::get_if<gdi::PicturePtr>(&s))
        return !*picture;
    return false;
}

// The common path of the numeric and Boolean conversions. The switch and s both look through a
// reference, so the case chosen matches the alternative that std::get reads; a mismatch would
// throw.
base::Result<double, HResult> Variant::number() const
{
    const Storage& s = value().m_storage;
    switch (type()) {
    case Type::Empty:
        return 0.0;
    case Type::I2:
        return std::get<std::int16_t>(s);
    case Type::I4:
        return std::get<std::int32_t>(s);
    case Type::R4:
        return std::get<float>(s);
    case Type::R8:
        return std::get<double>(s);
    case Type::Bool:
        return std::get<BoolValue>(s).value ? -1.0 : 0.0;
    case Type::Text:
        return parseNumber(std::get<QString>(s));
    case Type::Missing:
        return std::unexpected(DISP_E_PARAMNOTOPTIONAL);
    default:
        return std::unexpected(DISP_E_TYPEMISMATCH);
    }
}

base::Result<std::int16_t, HResult> Variant::toI2() const
{
    if (auto direct = std::get_if<std::int16_t>(&value().m_storage))
        return *direct;
    return roundToInteger<std::int16_t>(TV_TRY(number()));
}

base::Result<std::int32_t, HResult> Variant::toI4() const
{
    // A double holds every 32-bit integer exactly, so an I4 comes back unchanged from the detour.
    return roundToInteger<std::int32_t>(TV_TRY(number()));
}

base::Result<float, HResult> Variant::toR4() const
{
    const double amount = TV_TRY(number());
    // A finite amount too large for a float is an error and must not turn into infinity; an amount
    // that is already infinite or NaN passes through.
    if (std::isfinite(amount) && std::fabs(amount) > FLT_MAX)
        return std::unexpected(DISP_E_OVERFLOW);
    return static_cast<float>(amount);
}

base::Result<double, HResult> Variant::toR8() const
{
    return number();
}

base::Result<bool, HResult> Variant::toBool() const
{
    return TV_TRY(number()) != 0.0;
}

base::Result<VARIANT_BOOL, HResult> Variant::toVariantBool() const
{
    return TV_TRY(toBool()) ? VARIANT_TRUE : VARIANT_FALSE;
}

base::Result<QString, HResult> Variant::toText() const
{
    const Storage& s = value().m_storage;
    switch (type()) {
    case Type::Empty:
        return QString();
    case Type::I2:
        return QString::number(std::get<std::int16_t>(s));
    case Type::I4:
        return QString::number(std::get<std::int32_t>(s));
    case Type::R4:
        // Seven digits hide the noise of widening: 0.1f is about 0.10000000149 as a double and
        // prints as 0.1. The 'g' format turns to exponents for large amounts, so 10000000 prints
        // as 1e+07.
        return QString::number(static_cast<double>(std::get<float>(s)), 'g', 7);
    case Type::R8:
        return QString::number(std::get<double>(s), 'g', 15);
    case Type::Bool:
        return std::get<BoolValue>(s).value ? QStringLiteral("True") : QStringLiteral("False");
    case Type::Text:
        return std::get<QString>(s);
    case Type::Missing:
        return std::unexpected(DISP_E_PARAMNOTOPTIONAL);
    default:
        return std::unexpected(DISP_E_TYPEMISMATCH);
    }
}

// A null object counts as success, so callers must test the pointer as well as the result.
base::Result<DispatchPtr, HResult> Variant::toObject() const
{
    const Storage& s = value().m_storage;
    if (const auto* object = std::get_if<DispatchPtr>(&s))
        return *object;
    if (std::holds_alternative<std::monostate>(s))
        return DispatchPtr {};
    if (std::holds_alternative<MissingTag>(s))
        return std::unexpected(DISP_E_PARAMNOTOPTIONAL);
    return std::unexpected(DISP_E_TYPEMISMATCH);
}

base::Result<gdi::PicturePtr, HResult> Variant::toPicture() const
{
    const Storage& s = value().m_storage;
    if (const auto* picture = std::get_if<gdi::PicturePtr>(&s))
        return *picture;
    // Covers a null dispatch pointer too, which is a different alternative from a null picture; a
    // real object goes on to the type mismatch.
    if (isNothing())
        return gdi::PicturePtr {};
    if (std::holds_alternative<MissingTag>(s))
        return std::unexpected(DISP_E_PARAMNOTOPTIONAL);
    return std::unexpected(DISP_E_TYPEMISMATCH);
}

base::Result<gdi::Font, HResult> Variant::toFont() const
{
    const Storage& s = value().m_storage;
    if (const auto* font = std::get_if<gdi::Font>(&s))
        return *font;
    if (std::holds_alternative<MissingTag>(s))
        return std::unexpected(DISP_E_PARAMNOTOPTIONAL);
    return std::unexpected(DISP_E_TYPEMISMATCH);
}

// An Error that holds DISP_E_TYPEMISMATCH looks the same here as a value of another type; test
// type() first to tell them apart.
HResult Variant::errorCode() const
{
    if (const auto* error = std::get_if<ErrorValue>(&value().m_storage))
        return error->code;
    return DISP_E_TYPEMISMATCH;
}

// Tries the looser rules for the pair of types first and falls back to operator==. The relation is
// not transitive: Empty equals both 0 and empty text, yet 0 and empty text differ, so it cannot
// serve to group or key values.
bool Variant::sameValue(const Variant& other) const
{
    const Variant& a = value();
    const Variant& b = other.value();
    auto numeric = [](Type t) {
        return t == Type::Empty || t == Type::I2 || t == Type::I4 || t == Type::R4 || t == Type::R8 || t == Type::Bool;
    };
    Type ta = a.type();
    Type tb = b.type();
    // number() cannot fail for these types, so the results are dereferenced unchecked. I2 5 equals
    // R8 5.0 and True equals -1, but R4 0.1 and R8 0.1 differ once both are doubles.
    if (numeric(ta) && numeric(tb))
        return *a.number() == *b.number();
    if (ta == Type::Text && tb == Type::Text)
        return std::get<QString>(a.m_storage) == std::get<QString>(b.m_storage);
    if ((ta == Type::Empty && tb == Type::Text) || (ta == Type::Text && tb == Type::Empty))
        return a.toText().value_or(QStringLiteral("?")).isEmpty() && b.toText().value_or(QStringLiteral("?")).isEmpty();
    if (a.isNothing() && b.isNothing())
        return true;
    return a == b;
}

// std::variant compares the alternative first: I2 5 and I4 5 differ, and a reference never equals
// the plain value it points to.
bool Variant::operator==(const Variant& other) const
{
    return m_storage == other.m_storage;
}

QString Variant::debugString() const
{
    QString prefix = isByRef() ? QStringLiteral("ByRef ") : QString();
    Type t = type();
    QString content;
    switch (t) {
    case Type::Text:
        content = u'"' + *toText() + u'"';
        break;
    case Type::Object:
        content = isNothing() ? QStringLiteral("Nothing") : QStringLiteral("object");
        break;
    case Type::Picture:
        // Nothing is tested first because toPicture() succeeds with a null pointer, which must not
        // be dereferenced.
        content = isNothing() ? QStringLiteral("Nothing")
                              : QStringLiteral("%1x%2").arg((*toPicture())->width()).arg((*toPicture())->height());
        break;
    case Type::Font: {
        gdi::Font font = *toFont();
        content = QStringLiteral("%1 %2pt %3").arg(font.name).arg(font.size).arg(font.weight);
        break;
    }
    case Type::Error:
        content = errorCode().toString();
        break;
    case Type::Empty:
    case Type::Missing:
        break;
    default:
        content = toText().value_or(QString());
    }
    // The space depends on there being content: Empty prints as its bare type name, a reference to
    // I2 5 as "ByRef I2 5".
    return prefix + QLatin1String(typeName(t)) + (content.isEmpty() ? QString() : u' ' + content);
}

const char* typeName(Variant::Type type)
{
    switch (type) {
    case Variant::Type::Empty:
        return "Empty";
    case Variant::Type::I2:
        return "I2";
    case Variant::Type::I4:
        return "I4";
    case Variant::Type::R4:
        return "R4";
    case Variant::Type::R8:
        return "R8";
    case Variant::Type::Text:
        return "Text";
    case Variant::Type::Object:
        return "Object";
    case Variant::Type::Error:
        return "Error";
    case Variant::Type::Bool:
        return "Bool";
    case Variant::Type::Missing:
        return "Missing";
    case Variant::Type::Picture:
        return "Picture";
    case Variant::Type::Font:
        return "Font";
    case Variant::Type::Reference:
        return "Reference";
    }
    return "?";
}

std::ostream& operator<<(std::ostream& out, const Variant& value)
{
    return out << value.debugString().toStdString();
}

} // namespace tv::com
