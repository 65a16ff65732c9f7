// The data of a drag and drop as a dispatch object (members Clear, GetData, GetFormat and SetData):
// formats are numbers, 1 being text; other numbers travel as their own mime type.
// A data object made for a drop only reads; one made for a drag from the control also writes.
#pragma once

#include "base/Result.h"
#include "com/DispatchTable.h"

#include <QMimeData>
#include <QPointer>

namespace glasspane {

class DataObject : public tv::com::TableDispatch<DataObject> {
public:
    static constexpr std::int16_t vbCFText = 1;

    // Reads and writes data, which stays the caller's.
    explicit DataObject(QMimeData* data);
    // Reads only.
    explicit DataObject(const QMimeData* data);

    void Clear();
    [[nodiscard]] tv::base::Result<tv::com::Variant, tv::com::HResult> GetData(std::int16_t format) const;
    bool GetFormat(std::int16_t format) const;
    tv::com::HResult SetData(const tv::com::Variant& value, std::int16_t format);

    static QString mimeTypeOf(std::int16_t format);

protected:
    const tv::com::DispatchTable<DataObject>& dispatchTable() const override;

private:
    QPointer<QMimeData> m_writable;
    QPointer<const QMimeData> m_readable;
};

} // namespace glasspane
