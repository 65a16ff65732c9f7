/*
 * Keeps named values in a vector and serves them both to C++ callers and, through one static
 * dispatch table, to late-bound callers that land in the same ReadProperty and WriteProperty.
 * Lookups go through position(), a linear scan, and store() overwrites or appends, so a name has
 * at most one entry. WriteProperty decides whether a value needs an entry at all, while store()
 * puts it in regardless.
 */
#include "PropertyBag.h"
#include "DispatchTable.h"

#include <algorithm>

namespace tv::com {

// Only the entries are copied; the bases start out fresh, so nothing they hold is shared with the
// source.
PropertyBag::PropertyBag(const PropertyBag& other)
    : Unknown()
    , IDispatch()
    , m_entries(other.m_entries)
{
}

PropertyBag& PropertyBag::operator=(const PropertyBag& other)
{
    m_entries = other.m_entries;
    return *this;
}

std::vector<PropertyBag::Entry>::iterator PropertyBag::position(QStringView name)
{
    return std::find_if(m_entries.begin(), m_entries.end(),
        [&](const Entry& entry) { return entry.name.compare(name, Qt::CaseInsensitive) == 0; });
}

std::vector<PropertyBag::Entry>::const_iterator PropertyBag::position(QStringView name) const
{
    return std::find_if(m_entries.begin(), m_entries.end(),
        [&](const Entry& entry) { return entry.name.compare(name, Qt::CaseInsensitive) == 0; });
}

Variant PropertyBag::ReadProperty(QStringView name, const Variant& defaultValue) const
{
    // Resolving the default with value() means a caller never gets a reference back through it.
    auto it = position(name);
    return it == m_entries.end() ? defaultValue.value() : it->value;
}

HResult PropertyBag::WriteProperty(const QString& name, const Variant& value, const Variant& defaultValue)
{
    Variant::Type type = value.type();
    if (type == Variant::Type::Missing || type == Variant::Type::Error)
        return DISP_E_TYPEMISMATCH;
    // The earlier entry has to go, or a later read would return it instead of the default. After
    // writing 5 and then 0 with default 0, the name is absent.
    if (value.sameValue(defaultValue)) {
        if (auto it = position(name); it != m_entries.end())
            m_entries.erase(it);
        return S_OK;
    }
    store(name, value.value());
    return S_OK;
}

void PropertyBag::store(const QString& name, Variant value)
{
    // Overwriting in place keeps the entry's position and its first spelling: storing "A", "B",
    // then "a" leaves "A", "B". PropertyBlock::write depends on this order.
    if (auto it = position(name); it != m_entries.end())
        it->value = Variant(value.value());
    else
        m_entries.push_back(Entry { name, Variant(value.value()) });
}

bool PropertyBag::contains(QStringView name) const
{
    return position(name) != m_entries.end();
}

std::optional<Variant> PropertyBag::find(QStringView name) const
{
    // Unlike ReadProperty, this tells a stored Empty value from a name that has no entry.
    auto it = position(name);
    if (it == m_entries.end())
        return std::nullopt;
    return it->value;
}

namespace {

    const DispatchTable<PropertyBag>& bagTable()
    {
        using Table = DispatchTable<PropertyBag>;
        // Built on the first call and shared by all bags, since the handlers get the bag as a
        // parameter. They index args up to the maximum count, so omitted optional arguments must
        // arrive as Missing.
        static const Table table {
            Table::method(QStringLiteral("ReadProperty"), PropertyBag::DISPID_ReadProperty, 1, 2,
                [](PropertyBag& bag, std::span<Variant> args) -> Table::Result {
                    const QString name = TV_TRY(args[0].toText());
                    return bag.ReadProperty(name, args[1].isMissing() ? Variant() : args[1].value());
                }),
            Table::method(QStringLiteral("WriteProperty"), PropertyBag::DISPID_WriteProperty, 2, 3,
                [](PropertyBag& bag, std::span<Variant> args) -> Table::Result {
                    const QString name = TV_TRY(args[0].toText());
                    HResult code = bag.WriteProperty(name, args[1], args[2].isMissing() ? Variant() : args[2].value());
                    if (code.failed())
                        return std::unexpected(code);
                    return Variant();
                }),
        };
        return table;
    }

} // namespace

HResult PropertyBag::GetIDsOfNames(std::span<const QString> names, std::span<DISPID> ids)
{
    return bagTable().idsOfNames(names, ids);
}

HResult PropertyBag::Invoke(
    DISPID id, std::uint16_t flags, std::span<Variant> arguments, Variant* result, ExceptionInfo* exception)
{
    return bagTable().invoke(*this, id, flags, arguments, result, exception);
}

} // namespace tv::com
