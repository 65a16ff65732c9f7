// The table behind every drawing handle: one map from small integers to objects of any kind, so a
// handle of one kind passed where another is expected is detected, not reinterpreted. Handles are
// never reused. Stock objects (the 1 x 1 bitmap of a fresh memory context and the white default
// brush) live for the whole process and are not counted.
#pragma once

#include "Bitmap.h"
#include "Brush.h"
#include "DeviceContext.h"
#include "ObjectCounts.h"
#include "Region.h"

#include <cstddef>
#include <unordered_map>
#include <variant>

namespace tv::gdi {

class HandleTable {
public:
    using Object = std::variant<Region, Bitmap, Brush, DeviceContext>;

    static HandleTable& instance();

    // 0 when the table is full (a runaway leak), so callers see a plain failure.
    std::int32_t add(Object object);
    bool remove(std::int32_t handle);

    template<class T> T* find(std::int32_t handle)
    {
        const auto it = m_objects.find(handle);
        return it == m_objects.end() ? nullptr : std::get_if<T>(&it->second);
    }

    HBITMAP stockBitmap();
    HBRUSH stockWhiteBrush();
    bool isStock(std::int32_t handle) const
    {
        return handle != 0 && (handle == m_stockBitmap || handle == m_stockWhiteBrush);
    }

    ObjectCounts counts() const;

private:
    static constexpr std::size_t maxObjects = 1 << 16;

    std::unordered_map<std::int32_t, Object> m_objects;
    std::int32_t m_nextHandle { 1 };
    std::int32_t m_stockBitmap { 0 };
    std::int32_t m_stockWhiteBrush { 0 };
};

} // namespace tv::gdi
