/*
 * Keeps the registry as one JSON object that is read from disk again when needed and never cached,
 * so the path is the only state an object holds. Lookups go through load, which has readTrusted
 * vet and read the file, checks the JSON and its format number, and hands back the root. Changes
 * pass an edit lambda to modify, which takes the lock, loads, runs the edit on the root and saves
 * when the edit returns true. Inner objects are copies, so an edit must insert them back into the
 * root. A load error ends a change before save, so an unreadable registry is not replaced by a
 * nearly empty one.
 */
#include "ComponentRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tv::com {

namespace {

    // save writes the root as loaded, so a new file gets this number from load and an existing one
    // keeps its own.
    constexpr int formatVersion = 1;

    RegistryError failure(RegistryError::Code code, QString detail, int line = 0)
    {
        return RegistryError { code, std::move(detail), line };
    }

    // 1-based line of a byte offset, clamped to the data.
    int lineAt(const QByteArray& bytes, qsizetype at)
    {
        return 1 + static_cast<int>(bytes.first(std::clamp<qsizetype>(at, 0, bytes.size())).count('\n'));
    }

    qsizetype firstToken(const QByteArray& bytes)
    {
        qsizetype at = 0;
        // The cast keeps bytes from 0x80 up from turning negative, where char is signed, before
        // they widen to a code point.
        while (at < bytes.size() && QChar::isSpace(static_cast<uchar>(bytes[at])))
            ++at;
        return at;
    }

    // Reads errno, so it must run before any later call that may overwrite it, close and unlink
    // included.
    QString systemMessage()
    {
        return QString::fromLocal8Bit(std::strerror(errno));
    }

    // Far beyond any real registry (a few hundred bytes a class); reading more would only cost
    // memory and start-up time.
    constexpr qint64 largestRegistry = 1 << 20;

    // The file's bytes, when it is one the user alone can have written. Opened without blocking
    // and examined before it is read, so a FIFO or a device in its place is refused.
    [[nodiscard]] base::Result<std::optional<QByteArray>, RegistryError> readTrusted(const QString& path)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        // Only a file that does not exist counts as an empty registry. Another failure, such as a
        // denied permission, stays an error; otherwise a registration would start from nothing and
        // write over the records.
        if (fd < 0 && errno == ENOENT)
            return std::nullopt;
        if (fd < 0)
            return std::unexpected(
                failure(RegistryError::Code::Unreadable, path + QStringLiteral(": ") + systemMessage()));
        // Once open succeeds the QFile owns the descriptor and closes it on every return below.
        // When it fails the descriptor is still ours to close.
        QFile file;
        if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return std::unexpected(
                failure(RegistryError::Code::Unreadable, path + QStringLiteral(": ") + file.errorString()));
        }
        // Asks about the open descriptor and not the path, so the file judged is the one read
        // below even if the path is replaced in between.
        struct stat status { };
        QString refusal;
        if (::fstat(fd, &status) != 0)
            return std::unexpected(
                failure(RegistryError::Code::Unreadable, path + QStringLiteral(": ") + systemMessage()));
        // The first test that fails gives the reason. Mode 0664 has the group's write bit and is
        // refused as "mode 0664", while 0644 passes. A size of exactly 1048576 bytes is still
        // accepted.
        if (!S_ISREG(status.st_mode))
            refusal = QStringLiteral("not a regular file");
        else if (status.st_uid != ::geteuid())
            refusal = QStringLiteral("owned by uid %1, not by you").arg(status.st_uid);
        else if (status.st_mode & (S_IWGRP | S_IWOTH))
            refusal = QStringLiteral("writable by its group or others (mode %1)")
                          .arg(status.st_mode & 07777, 4, 8, QLatin1Char('0'));
        else if (status.st_size > largestRegistry)
            refusal = QStringLiteral("%1 bytes, more than a registry's %2").arg(status.st_size).arg(largestRegistry);
        if (!refusal.isEmpty())
            return std::unexpected(failure(RegistryError::Code::Refused, path + QStringLiteral(": ") + refusal));
        // A file that grows while it is read is cut at the limit, and then fails to parse.
        const QByteArray bytes = file.read(largestRegistry);
        if (file.error() != QFileDevice::NoError)
            return std::unexpected(
                failure(RegistryError::Code::Unreadable, path + QStringLiteral(": ") + file.errorString()));
        return bytes;
    }

    // The checked root object of the registry. A missing file yields a root with just the format
    // number, which the first save then writes out. An empty file is different: it does not parse
    // and is reported as corrupt.
    [[nodiscard]] base::Result<QJsonObject, RegistryError> load(const QString& path)
    {
        const std::optional<QByteArray> read = TV_TRY(readTrusted(path));
        if (!read)
            return QJsonObject { { QStringLiteral("format"), formatVersion } };
        const QByteArray& bytes = *read;
        QJsonParseError parseError;
        auto corrupt = [&](qsizetype at, const QString& why) {
            const int line = lineAt(bytes, at);
            return std::unexpected(
                failure(RegistryError::Code::Corrupt, QStringLiteral("%1:%2: %3").arg(path).arg(line).arg(why), line));
        };
        QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
        if (parseError.error != QJsonParseError::NoError)
            return corrupt(parseError.offset, parseError.errorString());
        const qsizetype start = firstToken(bytes);
        if (!document.isObject())
            return corrupt(start, QStringLiteral("not a JSON object"));
        QJsonObject root = document.object();
        const QJsonValue format = root.value(QStringLiteral("format"));
        // toInt gives 0 for a missing value and for one that is not a number, such as "1" in
        // quotes, so one test covers both. The message then tells the two apart.
        if (format.toInt() != formatVersion) {
            // A QJsonValue does not know its position, so the key is searched for in the raw
            // bytes. The result only chooses the line to report.
            const qsizetype key = bytes.indexOf("\"format\"");
            return corrupt(key < 0 ? start : key,
                format.isUndefined() ? QStringLiteral("no \"format\"")
                                     : QStringLiteral("\"format\" is not %1").arg(formatVersion));
        }
        return root;
    }

    // write may take fewer bytes than asked: if it takes 4 of 10, the next round starts at byte 4
    // with 6 left. A signal before any byte is written just repeats the call, and a return of 0
    // counts as failure so the loop cannot spin.
    bool writeAll(int fd, const QByteArray& bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }

    // Temporary file beside the target, fsync, rename over it, fsync the folder: a crash at any
    // point leaves the old file or the new one, plus at most a stray temporary that nobody reads.
    [[nodiscard]] base::Result<void, RegistryError> save(const QString& path, const QJsonObject& root)
    {
        QFileInfo info(path);
        QByteArray folder = QFile::encodeName(info.absolutePath());
        // The temporary must be in the target's folder because rename is atomic only within one
        // file system. mkstemp overwrites the X's in place, so pattern holds the real name
        // afterwards, and it creates the file with mode 0600, which readTrusted accepts.
        QByteArray pattern = QFile::encodeName(info.absoluteFilePath()) + ".tmp.XXXXXX";
        int fd = ::mkstemp(pattern.data());
        if (fd < 0)
            return std::unexpected(
                failure(RegistryError::Code::Unwritable, info.absolutePath() + QStringLiteral(": ") + systemMessage()));
        QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
        // The data must reach the disk before the rename, or a crash could leave the registry's
        // name on an incomplete file.
        bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
        // Taken before close, which may change errno.
        QString why = ok ? QString() : systemMessage();
        ::close(fd);
        if (ok && ::rename(pattern.constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
            ok = false;
            why = systemMessage();
        }
        if (!ok) {
            ::unlink(pattern.constData());
            return std::unexpected(failure(RegistryError::Code::Unwritable, path + QStringLiteral(": ") + why));
        }
        // Makes the rename itself durable. Failure here is not reported, since the new file is
        // already in place under its name.
        int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
        if (dirFd >= 0) {
            ::fsync(dirFd);
            ::close(dirFd);
        }
        return {};
    }

    // Read, edit and write back under an exclusive lock, so two registrations never lose each other's records.
    // An edit that returns false changed nothing, and the file is left as it is.
    template<class Edit> base::Result<void, RegistryError> modify(const QString& path, Edit edit)
    {
        QString folder = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(folder))
            return std::unexpected(
                failure(RegistryError::Code::Unwritable, folder + QStringLiteral(": cannot create")));
        // The lock sits on a file of its own because save replaces the registry by rename. A lock
        // on the registry would stay with the old file, and the next process would lock the new
        // one without waiting.
        int lockFd
            = ::open(QFile::encodeName(path + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lockFd < 0)
            return std::unexpected(
                failure(RegistryError::Code::Unwritable, path + QStringLiteral(".lock: ") + systemMessage()));
        while (::flock(lockFd, LOCK_EX) != 0 && errno == EINTR) { }
        // Starts as success, which is what an edit that returns false leaves it at.
        base::Result<void, RegistryError> result;
        // Must come after the lock is taken: a root read earlier could lack another process's
        // record, and saving it would drop that record.
        auto root = load(path);
        if (!root) {
            result = std::unexpected(root.error());
        } else if (edit(*root)) {
            result = save(path, *root);
        }
        ::close(lockFd);
        return result;
    }

    // The object under key, or an empty one when the key is missing or holds something else, so
    // callers can look up or insert without testing first.
    QJsonObject child(const QJsonObject& root, const char* key)
    {
        return root.value(QLatin1String(key)).toObject();
    }

    // Absent fields become empty, false or 0 and replace the defaults of ClassRecord, so a missing
    // "threadingModel" reads as an empty string. The class id comes from the caller because it is
    // the entry's key and not one of its fields.
    ClassRecord classFrom(const Guid& clsid, const QJsonObject& o)
    {
        ClassRecord record;
        record.clsid = clsid;
        record.name = o.value(u"name").toString();
        record.serverPath = o.value(u"inprocServer32").toString();
        record.threadingModel = o.value(u"threadingModel").toString();
        record.progId = o.value(u"progId").toString();
        // An absent or malformed library id becomes the default Guid, and the rest of the record
        // is still used.
        record.typeLibId = Guid::parse(o.value(u"typeLib").toString()).value_or(Guid {});
        record.typeLibVersion = o.value(u"version").toString();
        record.control = o.value(u"control").toBool();
        record.toolboxBitmap = o.value(u"toolboxBitmap32").toString();
        record.miscStatus = static_cast<std::uint32_t>(o.value(u"miscStatus").toInteger());
        return record;
    }

    // The inverse of classFrom: the keys in both must match, or a field is lost on the way through
    // the file. miscStatus is widened to qint64 because a value such as 2147483648 does not fit an
    // int.
    QJsonObject classTo(const ClassRecord& record)
    {
        return QJsonObject {
            { QStringLiteral("name"), record.name },
            { QStringLiteral("inprocServer32"), record.serverPath },
            { QStringLiteral("threadingModel"), record.threadingModel },
            { QStringLiteral("progId"), record.progId },
            { QStringLiteral("typeLib"), record.typeLibId.toString() },
            { QStringLiteral("version"), record.typeLibVersion },
            { QStringLiteral("control"), record.control },
            { QStringLiteral("toolboxBitmap32"), record.toolboxBitmap },
            { QStringLiteral("miscStatus"), static_cast<qint64>(record.miscStatus) },
        };
    }

    // Drops each ProgID that points to the class, however many there are. Ignoring case also
    // catches an id stored with lower-case digits. erase returns the following entry, so the
    // iterator advances only when nothing was removed.
    void removeProgIdsOf(QJsonObject& progIds, const QString& clsid)
    {
        for (auto it = progIds.begin(); it != progIds.end();) {
            if (it.value().toString().compare(clsid, Qt::CaseInsensitive) == 0)
                it = progIds.erase(it);
            else
                ++it;
        }
    }

} // namespace

const char* RegistryError::name() const
{
    return base::name(code).data();
}

QString RegistryError::toString() const
{
    return QString::fromStdString(base::toString(code)) + QStringLiteral(": ") + detail;
}

std::ostream& operator<<(std::ostream& out, const RegistryError& error)
{
    return out << error.toString().toStdString();
}

// A relative XDG_DATA_HOME is ignored like an unset one, as its meaning would change with the
// working directory.
QString ComponentRegistry::defaultPath()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/tonvale/registry.json");
}

ComponentRegistry::ComponentRegistry(QString path)
    : m_path(std::move(path))
{
}

base::Result<void, RegistryError> ComponentRegistry::registerClass(const ClassRecord& record)
{
    return modify(m_path, [&](QJsonObject& root) {
        QString key = record.clsid.toString();
        QJsonObject classes = child(root, "classes");
        QJsonObject progIds = child(root, "progIds");
        // Clears the class's earlier ProgIDs first: when a class moves from "A.B" to "A.C", "A.B"
        // would otherwise still lead to it. A record without a ProgID therefore ends up with none.
        removeProgIdsOf(progIds, key);
        classes.insert(key, classTo(record));
        if (!record.progId.isEmpty())
            progIds.insert(record.progId, key);
        root.insert(QStringLiteral("classes"), classes);
        root.insert(QStringLiteral("progIds"), progIds);
        return true;
    });
}

base::Result<void, RegistryError> ComponentRegistry::unregisterClass(const Guid& clsid)
{
    // modify would create the folder and the lock file even for an edit that changes nothing, so a
    // missing registry returns first.
    if (!QFileInfo::exists(m_path))
        return {};
    return modify(m_path, [&](QJsonObject& root) {
        QString key = clsid.toString();
        QJsonObject classes = child(root, "classes");
        QJsonObject progIds = child(root, "progIds");
        // Edits below only remove, so an equal total proves nothing changed. With 3 classes and 2
        // ProgIDs, removing a class that has one ProgID takes the total from 5 to 3.
        const qsizetype before = classes.size() + progIds.size();
        classes.remove(key);
        removeProgIdsOf(progIds, key);
        if (classes.size() + progIds.size() == before)
            return false;
        root.insert(QStringLiteral("classes"), classes);
        root.insert(QStringLiteral("progIds"), progIds);
        return true;
    });
}

base::Result<void, RegistryError> ComponentRegistry::registerTypeLib(const TypeLibRecord& record)
{
    return modify(m_path, [&](QJsonObject& root) {
        QJsonObject typeLibs = child(root, "typeLibs");
        // Replaces the whole entry of an already registered library; fields are not merged with
        // the old ones.
        typeLibs.insert(record.id.toString(),
            QJsonObject {
                { QStringLiteral("version"), record.version },
                { QStringLiteral("locale"), static_cast<qint64>(record.locale) },
                { QStringLiteral("path"), record.path },
                { QStringLiteral("helpString"), record.helpString },
            });
        root.insert(QStringLiteral("typeLibs"), typeLibs);
        return true;
    });
}

base::Result<void, RegistryError> ComponentRegistry::unregisterTypeLib(const Guid& id)
{
    if (!QFileInfo::exists(m_path))
        return {};
    return modify(m_path, [&](QJsonObject& root) {
        QJsonObject typeLibs = child(root, "typeLibs");
        // Returning false here spares the file a rewrite when the library is not registered.
        if (!typeLibs.contains(id.toString()))
            return false;
        typeLibs.remove(id.toString());
        root.insert(QStringLiteral("typeLibs"), typeLibs);
        return true;
    });
}

base::Result<std::optional<ClassRecord>, RegistryError> ComponentRegistry::findClass(const Guid& clsid) const
{
    // Takes no lock: save swaps in a complete file, so a reader needs none. A class that is not
    // registered gives an empty optional, and an error means the registry itself could not be
    // used.
    auto root = TV_TRY(load(m_path));
    QJsonValue entry = child(root, "classes").value(clsid.toString());
    if (!entry.isObject())
        return std::optional<ClassRecord> {};
    return classFrom(clsid, entry.toObject());
}

base::Result<std::optional<Guid>, RegistryError> ComponentRegistry::clsidFromProgId(const QString& progId) const
{
    auto root = TV_TRY(load(m_path));
    QJsonObject progIds = child(root, "progIds");
    // ProgIDs match without regard to case, while a lookup by key in QJsonObject is exact, hence
    // the scan. The first match ends it, even when its class id is malformed.
    for (auto it = progIds.begin(); it != progIds.end(); ++it)
        if (it.key().compare(progId, Qt::CaseInsensitive) == 0)
            return Guid::parse(it.value().toString());
    return std::optional<Guid> {};
}

base::Result<std::optional<TypeLibRecord>, RegistryError> ComponentRegistry::findTypeLib(const Guid& id) const
{
    auto root = TV_TRY(load(m_path));
    QJsonValue entry = child(root, "typeLibs").value(id.toString());
    if (!entry.isObject())
        return std::optional<TypeLibRecord> {};
    QJsonObject o = entry.toObject();
    return TypeLibRecord { id, o.value(u"version").toString(),
        static_cast<std::uint32_t>(o.value(u"locale").toInteger()), o.value(u"path").toString(),
        o.value(u"helpString").toString() };
}

base::Result<std::vector<ClassRecord>, RegistryError> ComponentRegistry::classes() const
{
    auto root = TV_TRY(load(m_path));
    std::vector<ClassRecord> records;
    QJsonObject classes = child(root, "classes");
    // Entries whose key is not a class id are skipped, so one bad key does not hide the other
    // classes.
    for (auto it = classes.begin(); it != classes.end(); ++it)
        if (auto clsid = Guid::parse(it.key()))
            records.push_back(classFrom(*clsid, it.value().toObject()));
    return records;
}

} // namespace tv::com
