#include "DataObject.h"
#include "base/Result.h"

namespace glasspane {

using tv::com::HResult;
using tv::com::Variant;

namespace {
    // The platform's "can't perform requested operation" for a read-only or vanished object.
    constexpr HResult kCannotPerform { 0x800A017Du };
}

DataObject::DataObject(QMimeData* data)
    : m_writable(data)
    , m_readable(data)
{
}

// Leaves the writable pointer null, which is the sole mark of a read-only object; Clear and
// SetData test for it.
DataObject::DataObject(const QMimeData* data)
    : m_readable(data)
{
}

QString DataObject::mimeTypeOf(std::int16_t format)
{
    if (format == vbCFText)
        return QStringLiteral("text/plain");
    // Format 2, for instance, becomes application/x-glasspane-format-2. Reading, writing and
    // testing share this mapping, so a change here affects all three alike.
    return QStringLiteral("application/x-glasspane-format-%1").arg(format);
}

void DataObject::Clear()
{
    // On a read-only or vanished object this does nothing and reports nothing, whereas SetData
    // returns an error.
    if (m_writable)
        m_writable->clear();
}

tv::base::Result<Variant, HResult> DataObject::GetData(std::int16_t format) const
{
    if (!m_readable)
        return std::unexpected(kCannotPerform);
    if (format == vbCFText)
        return Variant(m_readable->text());
    return Variant(QString::fromUtf8(m_readable->data(mimeTypeOf(format))));
}

bool DataObject::GetFormat(std::int16_t format) const
{
    return m_readable && m_readable->hasFormat(mimeTypeOf(format));
}

HResult DataObject::SetData(const Variant& value, std::int16_t format)
{
    if (!m_writable)
        return kCannotPerform;
    auto text = value.toText();
    // Conversion comes before the write, so a value that has no text form leaves the existing data
    // unchanged.
    if (!text)
        return text.error();
    if (format == vbCFText)
        m_writable->setText(*text);
    else
        m_writable->setData(mimeTypeOf(format), text->toUtf8());
    return tv::com::S_OK;
}

const tv::com::DispatchTable<DataObject>& DataObject::dispatchTable() const
{
    using Table = tv::com::DispatchTable<DataObject>;
    using Arguments = std::span<Variant>;
    static const Table table {
        Table::method(QStringLiteral("Clear"), 1, 0, 0,
            [](DataObject& self, Arguments) -> Table::Result {
                self.Clear();
                return Variant();
            }),
        Table::method(QStringLiteral("GetData"), 2, 0, 1,
            [](DataObject& self, Arguments arguments) -> Table::Result {
                std::int16_t format = vbCFText;
                if (!arguments[0].isMissing()) {
                    format = TV_TRY(arguments[0].toI2());
                }
                return self.GetData(format);
            }),
        Table::method(QStringLiteral("GetFormat"), 3, 1, 1,
            [](DataObject& self, Arguments arguments) -> Table::Result {
                auto format = TV_TRY(arguments[0].toI2());
                return Variant(self.GetFormat(format));
            }),
        Table::method(QStringLiteral("SetData"), 4, 0, 2,
            [](DataObject& self, Arguments arguments) -> Table::Result {
                std::int16_t format = vbCFText;
                if (!arguments[1].isMissing()) {
                    format = TV_TRY(arguments[1].toI2());
                }
                if (HResult code = self.SetData(arguments[0].value(), format); code.failed())
                    return std::unexpected(code);
                return Variant();
            }),
    };
    return table;
}

} // namespace glasspane
