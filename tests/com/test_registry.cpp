// The per-user component registry file: records both ways, exact removal, atomic rewrites.
#include "com/ComponentRegistry.h"

#include "base/Result.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

using namespace tv::com;

namespace {

// pane and other serve as class ids, library as the type library id. Each is dereferenced without
// a check, so the text must parse.
const Guid pane = *Guid::parse(u"{5A6223EC-46EF-4C87-8354-807DCCF9FF1B}");
const Guid other = *Guid::parse(u"{61458362-F224-47CC-9344-ADF2B0DEAE66}");
const Guid library = *Guid::parse(u"{2ED385A5-F684-4455-9C8A-E575BB921D96}");

ClassRecord record(const Guid& clsid, const QString& progId)
{
    ClassRecord r;
    r.clsid = clsid;
    // The part after the last dot: "PaneLib.Pane" gives "Pane".
    r.name = progId.section(u'.', -1);
    r.serverPath = QStringLiteral("/opt/x/Pane.ocx");
    r.progId = progId;
    // All records share this library, so removing one class can be shown to leave the type library
    // in place. threadingModel is not set here and keeps its default, which a test below reads.
    r.typeLibId = library;
    r.control = true;
    r.toolboxBitmap = QStringLiteral("/opt/x/Pane.ocx,30000");
    r.miscStatus = 0x30191;
    return r;
}

class RegistryFile : public ::testing::Test {
protected:
    QTemporaryDir folder;
    // The "tonvale" folder does not exist at first: registering creates it, and tests that write
    // the file by hand must make it themselves.
    QString path() const { return folder.path() + QStringLiteral("/tonvale/registry.json"); }
    // Declared after folder, because path() reads it during initialisation.
    ComponentRegistry registry { path() };
};

} // namespace

TEST(Guid, ParsesPrintsAndKeepsTheBinaryLayout)
{
    auto guid = Guid::parse(u"{0be35203-8f91-11ce-9de3-00aa004bb851}");
    ASSERT_TRUE(guid);
    // Parsed from lower case, printed in upper case with braces.
    EXPECT_EQ(guid->toString(), u"{0BE35203-8F91-11CE-9DE3-00AA004BB851}"_qs);
    // The braces may be left out.
    EXPECT_EQ(Guid::parse(u"0BE35203-8F91-11CE-9DE3-00AA004BB851"), guid);
    auto bytes = guid->toBytes();
    // 0x0BE35203 is stored as 03 52 E3 0B, while the last eight bytes keep their printed order
    // from 9D on.
    EXPECT_EQ(bytes[0], std::byte { 0x03 }); // first field little-endian
    EXPECT_EQ(bytes[8], std::byte { 0x9D }); // last eight bytes as written
    EXPECT_EQ(Guid::fromBytes(bytes), guid);
    // In turn: empty, one digit short, a wrong separator, a digit that is not hexadecimal, and
    // round brackets.
    for (const char16_t* bad :
        { u"", u"{0BE35203-8F91-11CE-9DE3-00AA004BB85}", u"{0BE35203-8F91-11CE-9DE3+00AA004BB851}",
            u"{0BE35203-8F91-11CE-9DE3-00AA004BB85G}", u"(0BE35203-8F91-11CE-9DE3-00AA004BB851)" })
        EXPECT_FALSE(Guid::parse(QStringView(bad))) << QString::fromUtf16(bad).toStdString();
    EXPECT_NE(std::hash<Guid> {}(pane), std::hash<Guid> {}(other));
    // A default Guid is all zeros and sorts before this one.
    EXPECT_LT(Guid {}, pane);
}

TEST_F(RegistryFile, RecordsRoundTripAndProgIdsWorkBothWays)
{
    EXPECT_EQ(registry.findClass(pane).value(), std::nullopt); // no file yet: an empty registry
    ASSERT_TRUE(registry.registerClass(record(pane, u"PaneLib.Pane"_qs)));
    ASSERT_TRUE(registry.registerTypeLib(TypeLibRecord { library, u"1.0"_qs, 0, u"/opt/x/Pane.ocx"_qs, {} }));

    // Compares whole records, so a field lost on the way to the file or back fails here.
    EXPECT_EQ(registry.findClass(pane).value(), record(pane, u"PaneLib.Pane"_qs));
    EXPECT_EQ(registry.findClass(pane).value()->threadingModel, u"Apartment"_qs);
    // ProgIDs are found without regard to case.
    EXPECT_EQ(registry.clsidFromProgId(u"panelib.pane"_qs).value(), pane);
    EXPECT_EQ(registry.findTypeLib(library).value()->path, u"/opt/x/Pane.ocx"_qs);

    // Registering again under a new ProgID leaves no stale ProgID behind.
    ASSERT_TRUE(registry.registerClass(record(pane, u"PaneLib.Pane2"_qs)));
    EXPECT_EQ(registry.clsidFromProgId(u"PaneLib.Pane"_qs).value(), std::nullopt);
    EXPECT_EQ(registry.clsidFromProgId(u"PaneLib.Pane2"_qs).value(), pane);
}

TEST_F(RegistryFile, UnregistrationRemovesExactlyItsRecords)
{
    // A second class with its own ProgID, to show that removing the first touches neither its
    // record nor its ProgID.
    ASSERT_TRUE(registry.registerClass(record(other, u"OtherLib.Other"_qs)));
    ASSERT_TRUE(registry.registerClass(record(pane, u"PaneLib.Pane"_qs)));
    ASSERT_TRUE(registry.registerTypeLib(TypeLibRecord { library, u"1.0"_qs, 0, u"/opt/x/Pane.ocx"_qs, {} }));

    ASSERT_TRUE(registry.unregisterClass(pane));
    EXPECT_EQ(registry.findClass(pane).value(), std::nullopt);
    EXPECT_EQ(registry.clsidFromProgId(u"PaneLib.Pane"_qs).value(), std::nullopt);
    EXPECT_EQ(registry.findClass(other).value(), record(other, u"OtherLib.Other"_qs));
    EXPECT_EQ(registry.clsidFromProgId(u"OtherLib.Other"_qs).value(), other);
    // The type library has its own record and stays, although the removed class referred to it.
    EXPECT_TRUE(registry.findTypeLib(library).value());
    EXPECT_TRUE(registry.unregisterClass(pane)); // again: nothing left to remove, no error
}

TEST_F(RegistryFile, AStaleTemporaryFileBreaksNeitherReadingNorWriting)
{
    ASSERT_TRUE(registry.registerClass(record(pane, u"PaneLib.Pane"_qs)));
    // What a registration killed before its rename leaves behind.
    QFile stale(path() + QStringLiteral(".tmp.Ab12Cd"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("{\"format\": 1, \"classes\": {\"{5A62");
    stale.close();

    EXPECT_TRUE(registry.findClass(pane).value());
    // A write while the stale file is present: it must find its own temporary name and keep the
    // class already registered.
    ASSERT_TRUE(registry.registerClass(record(other, u"OtherLib.Other"_qs)));
    EXPECT_TRUE(registry.findClass(pane).value());
    EXPECT_TRUE(registry.findClass(other).value());
    // Only the registry, its lock and the stale file: no temporary of ours stays behind.
    EXPECT_EQ(QDir(folder.path() + QStringLiteral("/tonvale")).entryList(QDir::Files).size(), 3);
}

TEST_F(RegistryFile, ACorruptFileIsReportedAndLeftAlone)
{
    QDir().mkpath(folder.path() + QStringLiteral("/tonvale"));
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a registry");
    file.close();

    EXPECT_EQ(registry.findClass(pane).error().code, RegistryError::Code::Corrupt);
    // Registering has to read the old records first, so it meets the same error. Going on with an
    // empty registry would wipe whatever the file held.
    auto written = registry.registerClass(record(pane, u"PaneLib.Pane"_qs));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().code, RegistryError::Code::Corrupt);
    EXPECT_TRUE(written.error().toString().startsWith(u"REGISTRY_CORRUPT (2)"));
    // Opened again after the calls, so this reads what is on disk now.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("not a registry"));
}

TEST_F(RegistryFile, ParseErrorsNameTheFileAndLine)
{
    QDir().mkpath(folder.path() + QStringLiteral("/tonvale"));
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\n  \"format\": 1,\n\n  \"classes\": {,}\n}\n");
    file.close();
    auto found = registry.findClass(pane);
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error().line, 4);
    // The detail starts with path and line in the "file:line: " form, which lets a user go
    // straight to the spot.
    EXPECT_TRUE(found.error().detail.startsWith(path() + u":4: "_qs)) << found.error();
}

struct NotARegistry {
    const char* what;
    const char* content;
    int line; // where the reader says the file goes wrong
};

class NotARegistryFile : public ::testing::TestWithParam<NotARegistry> {
protected:
    QTemporaryDir folder;
    QString path() const { return folder.path() + QStringLiteral("/registry.json"); }
};

// Every way of not being a registry names the file and the line, for reading, registering and
// unregistering alike, and the file stays as it was.
TEST_P(NotARegistryFile, NamesThePathAndLineAndIsLeftAlone)
{
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().content);
    file.close();
    ComponentRegistry registry(path());
    // The text each error must start with, such as "…/registry.json:3: " for the array case.
    const QString prefix = QStringLiteral("%1:%2: ").arg(path()).arg(GetParam().line);
    const auto found = registry.findClass(pane);
    // findClass returns a record where the others return nothing, so its outcome is reduced to
    // success or the error. That lets one loop check the four calls.
    const tv::base::Result<void, RegistryError> results[] {
        found ? tv::base::Result<void, RegistryError> {} : std::unexpected(found.error()),
        registry.registerClass(record(pane, u"PaneLib.Pane"_qs)),
        registry.unregisterClass(pane),
        registry.unregisterTypeLib(library),
    };
    for (const auto& result : results) {
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code, RegistryError::Code::Corrupt);
        // The line is also kept as a number, apart from the text.
        EXPECT_EQ(result.error().line, GetParam().line);
        EXPECT_TRUE(result.error().detail.startsWith(prefix)) << result.error();
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Read after the four calls, so a rewrite by any of them would show.
    EXPECT_EQ(file.readAll(), QByteArray(GetParam().content));
}

INSTANTIATE_TEST_SUITE_P(Registry, NotARegistryFile,
    ::testing::Values(NotARegistry { "Empty", "", 1 }, NotARegistry { "Text", "not a registry", 1 },
        NotARegistry { "CutShort", "{\n  \"format\": 1,\n  \"classes\": {\n", 4 },
        NotARegistry { "AnArray", "\n\n[ 1, 2 ]\n", 3 }, NotARegistry { "NoFormat", "\n{\n  \"classes\": {}\n}\n", 2 },
        NotARegistry { "OtherFormat", "{\n  \"classes\": {},\n  \"format\": 2\n}\n", 3 }),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(RegistryFile, UnregisteringWhatIsNotThereCreatesNothing)
{
    ASSERT_TRUE(registry.unregisterClass(pane));
    ASSERT_TRUE(registry.unregisterTypeLib(library));
    // Not even the folder may appear, so no lock file was left there either.
    EXPECT_FALSE(QFileInfo::exists(folder.path() + QStringLiteral("/tonvale")));

    // Now a registry exists, but with neither of the two ids removed below: other's record merely
    // refers to the library, which was never registered itself.
    ASSERT_TRUE(registry.registerClass(record(other, u"OtherLib.Other"_qs)));
    const QByteArray before = [&] {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // A rewrite that renames a new file into place changes the inode even when the bytes are the
    // same, so comparing the contents alone would miss it.
    const auto inode = [&] {
        struct stat status { };
        ::stat(QFile::encodeName(path()).constData(), &status);
        return status.st_ino;
    };
    const auto inodeBefore = inode();
    ASSERT_TRUE(registry.unregisterClass(pane));
    ASSERT_TRUE(registry.unregisterTypeLib(library));
    EXPECT_EQ(inode(), inodeBefore) << "the registry was rewritten";
    QFile after(path());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

TEST(RegistryPath, FollowsXdgDataHomeAndFallsBackForARelativeOne)
{
    QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", "/tmp/xdg-test");
    EXPECT_EQ(ComponentRegistry::defaultPath(), u"/tmp/xdg-test/tonvale/registry.json"_qs);
    // A relative value is passed over as if the variable were unset, and the folder under the home
    // directory is used.
    qputenv("XDG_DATA_HOME", "relative/dir");
    EXPECT_EQ(ComponentRegistry::defaultPath(), QDir::homePath() + u"/.local/share/tonvale/registry.json"_qs);
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing, so the two are restored differently.
    if (saved.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", saved);
}
