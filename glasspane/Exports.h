// The library's entry points and what registration records. ELF has no export ordinals, so the
// ordinals hosts of the original platform relied on are kept in a table here, readable by name
// (GlassPaneExportOrdinals) next to the exports themselves.
#pragma once

#include "com/ServerRegistration.h"

#include <span>

namespace glasspane {

struct ExportOrdinal {
    const char* name;
    int ordinal;
};

std::span<const ExportOrdinal> exportOrdinals();

// The class record and the type library record, with the given file as server.
tv::com::ServerRegistration registration(const QString& serverPath);

// OLEMISC_RECOMPOSEONRESIZE | CANTLINKINSIDE | INSIDEOUT | ACTIVATEWHENVISIBLE | SIMPLEFRAME |
// SETCLIENTSITEFIRST.
inline constexpr std::uint32_t kMiscStatus = 0x30191;

} // namespace glasspane

extern "C" {
// Four rows, then a row with a null name.
__attribute__((visibility("default"))) extern const glasspane::ExportOrdinal GlassPaneExportOrdinals[];
}
