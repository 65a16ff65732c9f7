// A control's stored properties: named Variant values in the order they were written, names
// matched without regard to case. WriteProperty stores nothing for a value equal to its default
// (Variant::sameValue, so a 16-bit default equals a single or 32-bit value of the same amount)
// and drops an earlier value of that name; ReadProperty gives the stored value or the default.
// Hosts pass the bag to events as an object: it is also a dispatch object with the members
// ReadProperty (DISPID 1) and WriteProperty (DISPID 2).
#pragma once

#include "Dispatch.h"
#include "Variant.h"

#include <QString>
#include <QStringView>
#include <optional>
#include <utility>
#include <vector>

namespace tv::com {

class PropertyBag : public IDispatch {
public:
    static constexpr DISPID DISPID_ReadProperty = 1;
    static constexpr DISPID DISPID_WriteProperty = 2;

    struct Entry {
        QString name;
        Variant value;
    };

    PropertyBag() = default;
    PropertyBag(const PropertyBag& other);
    PropertyBag& operator=(const PropertyBag& other);

    Variant ReadProperty(QStringView name, const Variant& defaultValue = {}) const;
    // References are stored by their value. Fails with DISP_E_TYPEMISMATCH for Missing and Error.
    HResult WriteProperty(const QString& name, const Variant& value, const Variant& defaultValue = {});

    // A value stored as it is, whatever the default (hosts loading a stored block use this).
    void store(const QString& name, Variant value);
    bool contains(QStringView name) const;
    std::optional<Variant> find(QStringView name) const;
    const std::vector<Entry>& entries() const { return m_entries; }
    std::size_t size() const { return m_entries.size(); }
    void clear() { m_entries.clear(); }

    HResult GetIDsOfNames(std::span<const QString> names, std::span<DISPID> ids) override;
    HResult Invoke(DISPID id, std::uint16_t flags, std::span<Variant> arguments, Variant* result,
        ExceptionInfo* exception) override;

private:
    std::vector<Entry>::iterator position(QStringView name);
    std::vector<Entry>::const_iterator position(QStringView name) const;

    std::vector<Entry> m_entries;
};

} // namespace tv::com
