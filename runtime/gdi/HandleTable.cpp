/*
 * Stores drawing objects under increasing handles and creates the two stock objects when they are
 * first asked for. Stock objects are ordinary map entries, recognised by comparing a handle with
 * the remembered stock handles; that check keeps them out of both remove() and counts().
 */
#include "HandleTable.h"

namespace tv::gdi {

HandleTable& HandleTable::instance()
{
    static HandleTable table;
    return table;
}

std::int32_t HandleTable::add(Object object)
{
    // Stock objects take up room here too. The second test stops before the counter could
    // overflow, since numbers are not reused.
    if (m_objects.size() >= maxObjects || m_nextHandle == INT32_MAX)
        return 0;
    const std::int32_t handle = m_nextHandle++;
    m_objects.emplace(handle, std::move(object));
    return handle;
}

bool HandleTable::remove(std::int32_t handle)
{
    if (isStock(handle))
        return false;
    return m_objects.erase(handle) == 1;
}

HBITMAP HandleTable::stockBitmap()
{
    // 0 means not created yet; if add() fails, the next call tries again.
    if (m_stockBitmap == 0)
        m_stockBitmap = add(*Bitmap::create(true, 1, 1));
    return m_stockBitmap;
}

HBRUSH HandleTable::stockWhiteBrush()
{
    if (m_stockWhiteBrush == 0)
        m_stockWhiteBrush = add(Brush { RGB(255, 255, 255) });
    return m_stockWhiteBrush;
}

ObjectCounts HandleTable::counts() const
{
    ObjectCounts counts;
    for (const auto& [handle, object] : m_objects) {
        if (isStock(handle))
            continue;
        // The last branch takes whatever is left, so a new kind in Object would be counted as a
        // device context.
        std::visit(
            [&counts]<class T>(const T&) {
                if constexpr (std::is_same_v<T, Region>)
                    ++counts.regions;
                else if constexpr (std::is_same_v<T, Bitmap>)
                    ++counts.bitmaps;
                else if constexpr (std::is_same_v<T, Brush>)
                    ++counts.brushes;
                else
                    ++counts.deviceContexts;
            },
            object);
    }
    return counts;
}

} // namespace tv::gdi
