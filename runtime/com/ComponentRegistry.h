// The per-user component registry: which file serves a class id, ProgIDs both ways, and type
// libraries. One JSON file, $XDG_DATA_HOME/tonvale/registry.json (~/.local/share when unset),
// holding "classes" (by braced class id), "progIds" (ProgID -> class id) and "typeLibs" (by
// braced library id). Every change reads the file, edits it and writes it back atomically
// (temporary file in the same folder, fsync, rename), under an exclusive lock on a lock file, so a
// reader sees the old or the new file and never a half-written one.
#pragma once

#include "ComErrors.h"
#include "Guid.h"
#include "HResult.h"

#include <QString>
#include <cstdint>
#include <expected>
#include <optional>
#include <ostream>
#include <vector>

namespace tv::com {

struct RegistryError {
    using Code = RegistryCode;
    Code code;
    QString detail; // begins with the file; for a file that is not a registry also the line: "PATH:LINE: ..."
    int line { 0 }; // 1-based line where such a file goes wrong, 0 for other errors

    const char* name() const;
    QString toString() const; // "REGISTRY_CORRUPT (2): detail"
};
std::ostream& operator<<(std::ostream& out, const RegistryError& error);

struct ClassRecord {
    Guid clsid;
    QString name; // shown in lists of components
    QString serverPath; // the in-process server file
    QString threadingModel { QStringLiteral("Apartment") };
    QString progId;
    Guid typeLibId;
    QString typeLibVersion { QStringLiteral("1.0") };
    bool control { false };
    QString toolboxBitmap; // "path,resource number"
    std::uint32_t miscStatus { 0 };

    bool operator==(const ClassRecord&) const = default;
};

struct TypeLibRecord {
    Guid id;
    QString version { QStringLiteral("1.0") };
    std::uint32_t locale { 0 };
    QString path;
    QString helpString;

    bool operator==(const TypeLibRecord&) const = default;
};

class ComponentRegistry {
public:
    // The registry file for this user.
    static QString defaultPath();

    explicit ComponentRegistry(QString path = defaultPath());
    const QString& path() const { return m_path; }

    // Adds or replaces the class record and its ProgID record.
    [[nodiscard]] base::Result<void, RegistryError> registerClass(const ClassRecord& record);
    // Removes the class record and the ProgID record that points to this class, nothing else.
    // Removing what is not there changes nothing: no file is created or rewritten.
    [[nodiscard]] base::Result<void, RegistryError> unregisterClass(const Guid& clsid);
    [[nodiscard]] base::Result<void, RegistryError> registerTypeLib(const TypeLibRecord& record);
    [[nodiscard]] base::Result<void, RegistryError> unregisterTypeLib(const Guid& id);

    // A missing file is an empty registry.
    [[nodiscard]] base::Result<std::optional<ClassRecord>, RegistryError> findClass(const Guid& clsid) const;
    [[nodiscard]] base::Result<std::optional<Guid>, RegistryError> clsidFromProgId(const QString& progId) const;
    [[nodiscard]] base::Result<std::optional<TypeLibRecord>, RegistryError> findTypeLib(const Guid& id) const;
    [[nodiscard]] base::Result<std::vector<ClassRecord>, RegistryError> classes() const;

private:
    QString m_path;
};

} // namespace tv::com
