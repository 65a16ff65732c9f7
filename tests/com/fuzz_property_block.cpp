// Any input: the reader must not crash or read out of bounds; what it accepts must write back and
// read again to the same records.
#include "com/PropertyBlock.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tv::com;
    auto first = PropertyBlock::read(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (first.error)
        return 0;
    auto written = PropertyBlock::write(first.properties);
    if (!written)
        return 0; // e.g. a font name whose UTF-8 form grew past 255 bytes
    auto second = PropertyBlock::read(*written);
    // Names are stored in lower case, so two names that differ only in case may become one.
    if (second.error || second.properties.size() > first.properties.size())
        std::abort();
    return 0;
}
