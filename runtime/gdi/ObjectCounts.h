// How many drawing objects of each kind are alive, stock objects not included.
#pragma once

#include <cstddef>

namespace tv::gdi {

struct ObjectCounts {
    std::size_t regions { 0 };
    std::size_t bitmaps { 0 };
    std::size_t brushes { 0 };
    std::size_t deviceContexts { 0 };

    std::size_t total() const { return regions + bitmaps + brushes + deviceContexts; }
    bool operator==(const ObjectCounts&) const = default;
};

} // namespace tv::gdi
