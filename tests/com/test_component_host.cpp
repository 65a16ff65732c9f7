// The host side against a real component file: loading, class factories, the control contract
// through a site, late-bound calls and events, and registration through the exports.
#include "com/ComponentLibrary.h"
#include "com/DispatchTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace tv::com;

namespace {

// The same ids as in TestComponent.cpp, here in text form. The parse result is dereferenced
// unchecked at start-up, so the text must stay well formed.
const Guid CLSID_TestPane = *Guid::parse(u"{5A6223EC-46EF-4C87-8354-807DCCF9FF1B}");
const Guid LIBID_TestPaneLib = *Guid::parse(u"{2ED385A5-F684-4455-9C8A-E575BB921D96}");
const QString componentPath = QStringLiteral(TONVALE_BINARY_DIR "/bin/TestComponent.ocx");

// The host's wrapper around a placed control: position in container units.
class Extender : public TableDispatch<Extender> {
public:
    // The control test relies on this start value: Nudge adds 15 and expects 135.
    double left { 120 }, top { 30 };
    // Set to false, it makes Move fail with E_NOTIMPL, the inner error the control has to hand on.
    bool hasMove { true };

protected:
    const DispatchTable<Extender>& dispatchTable() const override
    {
        using T = DispatchTable<Extender>;
        // TestPane asks for "left" while the table says "Left", so Nudge works only because names
        // are looked up without regard to case.
        static const T table {
            T::property(u"Left"_qs, 0x80010100, [](Extender& e) -> T::Result { return Variant(e.left); }),
            T::property(u"Top"_qs, 0x80010101, [](Extender& e) -> T::Result { return Variant(e.top); }),
            T::method(u"Move"_qs, 0x80010102, 1, 4,
                [](Extender& e, std::span<Variant> args) -> T::Result {
                    if (!e.hasMove)
                        return std::unexpected(E_NOTIMPL);
                    // An argument that does not convert to a number leaves the position as it is.
                    e.left = args[0].toR8().value_or(e.left);
                    // Move accepts one to four arguments, so an omitted top is told by a missing
                    // Variant and keeps its old value.
                    e.top = args[1].isMissing() ? e.top : args[1].toR8().value_or(e.top);
                    return Variant();
                }),
        };
        return table;
    }
};

// A host that records what the control tells it. Its container is null, so TestPane makes no
// widget and the tests need no window. The sink stays empty until a test installs a handler.
class Site : public ControlSite {
public:
    std::shared_ptr<Extender> extenderObject = std::make_shared<Extender>();
    DispatchPtr sink;
    QStringList changed;

    QWidget* container() override { return nullptr; }
    tv::gdi::Font ambientFont() override { return {}; }
    DispatchPtr extender() override { return extenderObject; }
    void propertyChanged(const QString& name) override { changed << name; }
    DispatchPtr eventSink() override { return sink; }
};

class ComponentHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so the tests can use library without
        // checking it.
        ASSERT_TRUE(QFileInfo::exists(componentPath)) << componentPath.toStdString();
        auto opened = ComponentLibrary::open(componentPath);
        ASSERT_TRUE(opened) << opened.error();
        library = *opened;
    }
    // The register command, keeping its registry in this test's folder.
    void useOwnRegistry(QProcess& command) const
    {
        // Changes the environment of the child process alone; this process keeps its own
        // XDG_DATA_HOME. The tests therefore name the child's registry by its full path.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_DATA_HOME"_qs, folder.path());
        command.setProcessEnvironment(environment);
    }
    const QString registerCommand = QStringLiteral(TONVALE_BINARY_DIR "/bin/tonvale-regsvr");

    std::shared_ptr<ComponentLibrary> library;
    // Must stand before registry, whose path is taken from it; members are initialised in the
    // order they are declared.
    QTemporaryDir folder;
    ComponentRegistry registry { folder.path() + QStringLiteral("/registry.json") };
};

} // namespace

TEST(ComponentLoading, FailuresNameTheirCause)
{
    // In the build tree, whose folders only the user controls, unlike the temporary folder's.
    QTemporaryDir folder(QStringLiteral(TONVALE_BINARY_DIR "/component-XXXXXX"));
    EXPECT_EQ(ComponentLibrary::open(folder.path() + u"/Missing.ocx"_qs).error().code, CO_E_DLLNOTFOUND);

    QFile junk(folder.path() + u"/Junk.ocx"_qs);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The file exists but the loader cannot map it, which must give another code than a missing
    // file.
    junk.write("MZ this is not a shared object");
    junk.close();
    auto failure = ComponentLibrary::open(junk.fileName()).error();
    EXPECT_EQ(failure.code, CO_E_ERRORINDLL);
    // The code is the same for different load failures, so the detail has to say what went wrong.
    EXPECT_FALSE(failure.detail.isEmpty());

    // A real shared object that is no component.
    EXPECT_EQ(ComponentLibrary::open(QStringLiteral(TONVALE_BINARY_DIR "/bin/libtonvale_com.so")).error().code,
        ERROR_PROC_NOT_FOUND_HRESULT);
}

TEST_F(ComponentHost, OpensOnceAndHandsOutFactoriesOnlyForItsClass)
{
    // Compares the shared pointers: a second open of the same path must return the library already
    // open, not a second object for it.
    EXPECT_EQ(ComponentLibrary::open(componentPath).value(), library);
    // A valid id, but of the type library, so the component's check of the class id refuses it.
    EXPECT_EQ(library->getClassFactory(LIBID_TestPaneLib).error(), CLASS_E_CLASSNOTAVAILABLE);
    // The class is known here, but a pane is no ControlSite, so the failure comes from the
    // interface and not from the class.
    EXPECT_EQ(library->createInstance(CLSID_TestPane, IID_ControlSite).error(), E_NOINTERFACE);

    // The refused createInstance above must not have left a pane alive, or the count would keep
    // the module loaded.
    EXPECT_EQ(library->canUnloadNow(), S_OK);
    auto control = library->create<Control>(CLSID_TestPane);
    ASSERT_TRUE(control);
    EXPECT_EQ(library->canUnloadNow(), S_FALSE);
    // The arrow reaches the shared_ptr held in the result, so this drops the pane and the live
    // count returns to zero.
    control->reset();
    EXPECT_EQ(library->canUnloadNow(), S_OK);
}

TEST_F(ComponentHost, ControlLoadsSavesAndTalksToItsSite)
{
    auto control = library->create<Control>(CLSID_TestPane).value();
    auto site = std::make_shared<Site>();
    // The site comes before Load, so the host is reachable from the first property change on.
    ASSERT_EQ(control->SetSite(site), S_OK);

    PropertyBag stored;
    stored.store(u"caption"_qs, Variant(u"Play File"));
    // A plain int under a lower-case name: Load finds it as "Value" and narrows it, which is why
    // the comparison below is with a 16-bit 7.
    stored.store(u"value"_qs, Variant(7));
    ASSERT_EQ(control->Load(stored), S_OK);
    DispatchPtr pane = control->dispatch();
    ASSERT_TRUE(pane);
    EXPECT_EQ(getProperty(*pane, u"caption"_qs).value(), Variant(u"Play File"));

    // Enum-style narrowing fails before anything changes, and tells the host nothing.
    EXPECT_EQ(putProperty(*pane, u"Value"_qs, Variant(70000)), DISP_E_OVERFLOW);
    EXPECT_EQ(getProperty(*pane, u"Value"_qs).value(), Variant(std::int16_t { 7 }));
    EXPECT_TRUE(site->changed.isEmpty());
    EXPECT_EQ(putProperty(*pane, u"Value"_qs, Variant(3)), S_OK);
    // One entry: the refused 70000 added none, and neither did Load.
    EXPECT_EQ(site->changed, QStringList { u"Value"_qs });

    // An event argument changed by the host's handler is seen by the control.
    site->sink = makeFunctionDispatch([](DISPID id, std::uint16_t, std::span<Variant> args, Variant*) {
        // 5 is the id Poke raises. The handler gets the current value, 3, and puts 42 in its
        // place.
        if (id == 5)
            args[0].assign(Variant(std::int16_t { 42 }));
        return S_OK;
    });
    ASSERT_TRUE(callMethod(*pane, u"Poke"_qs).has_value());
    EXPECT_EQ(getProperty(*pane, u"Value"_qs).value(), Variant(std::int16_t { 42 }));

    // The extender by name; its failure comes back as the inner error of the forwarded call.
    ASSERT_TRUE(callMethod(*pane, u"Nudge"_qs).has_value());
    // 120 + 15; the call also set top to 0.
    EXPECT_EQ(site->extenderObject->left, 135.0);
    site->extenderObject->hasMove = false;
    ExceptionInfo exception;
    // Called through Invoke with 4, the id of Nudge, because the exception record is needed here.
    // The return value says only that the call raised an exception; the code from Move is inside
    // the record.
    EXPECT_EQ(pane->Invoke(4, DISPATCH_METHOD, {}, nullptr, &exception), DISP_E_EXCEPTION);
    EXPECT_EQ(exception.code, E_NOTIMPL);

    PropertyBag saved;
    ASSERT_EQ(control->Save(saved), S_OK);
    // Both differ from the defaults Save gives, an empty caption and the value 1, so both are
    // stored.
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved.ReadProperty(u"VALUE").toI2().value(), 42);
    // Makes the pane let go of its share of the site; a null site must be accepted.
    EXPECT_EQ(control->SetSite(nullptr), S_OK);
}

TEST_F(ComponentHost, ExportsRegisterAndUnregisterExactly)
{
    QByteArray savedXdg = qgetenv("XDG_DATA_HOME");
    // The exports run inside this process, so its own environment is redirected. This must happen
    // before the default registry below is made, so that it and the exports use the same file in
    // the test's folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder.path()));
    ComponentRegistry user;
    ClassRecord other;
    // The type library's id serves as a class id here. Removing the type library later must not
    // take this class with it, as the check after unregisterServer shows.
    other.clsid = LIBID_TestPaneLib;
    other.progId = u"Someone.Else"_qs;
    ASSERT_TRUE(user.registerClass(other));

    ASSERT_EQ(library->registerServer(), S_OK);
    // Two levels: value() fails if the registry cannot be read, while an empty optional means the
    // class is not in it.
    auto record = user.findClass(CLSID_TestPane).value();
    ASSERT_TRUE(record);
    // The record holds the path with links resolved, so the expected one is resolved too.
    QString path = QFileInfo(componentPath).canonicalFilePath();
    EXPECT_EQ(record->serverPath, path);
    EXPECT_EQ(record->threadingModel, u"Apartment"_qs);
    EXPECT_TRUE(record->control);
    // The component gave only ",30000"; its own path was put in front during registration.
    EXPECT_EQ(record->toolboxBitmap, path + u",30000"_qs);
    EXPECT_EQ(record->miscStatus, 0x30191u);
    EXPECT_EQ(record->typeLibId, LIBID_TestPaneLib);
    EXPECT_EQ(user.clsidFromProgId(u"TestPaneLib.TestPane"_qs).value(), CLSID_TestPane);
    auto typeLib = user.findTypeLib(LIBID_TestPaneLib).value();
    ASSERT_TRUE(typeLib);
    EXPECT_EQ(typeLib->version, u"1.0"_qs);
    EXPECT_EQ(typeLib->locale, 0u);
    EXPECT_EQ(typeLib->path, path);

    // Registered: the host finds the file through the registry, whatever file name it stored.
    EXPECT_EQ(locateServer(CLSID_TestPane, u"Elsewhere.ocx"_qs, user), path);
    auto control = createControl(CLSID_TestPane, u"Elsewhere.ocx"_qs, user);
    EXPECT_TRUE(control) << control.error();

    ASSERT_EQ(library->unregisterServer(), S_OK);
    EXPECT_EQ(user.findClass(CLSID_TestPane).value(), std::nullopt);
    EXPECT_EQ(user.findTypeLib(LIBID_TestPaneLib).value(), std::nullopt);
    EXPECT_EQ(user.clsidFromProgId(u"Someone.Else"_qs).value(), LIBID_TestPaneLib);

    // Not registered: the file name beside the program.
    EXPECT_TRUE(locateServer(CLSID_TestPane, u"TestComponent.ocx"_qs, user).endsWith(u"/bin/TestComponent.ocx"));
    qputenv("XDG_DATA_HOME", savedXdg);
}

TEST_F(ComponentHost, RegisterCommandCallsTheExports)
{
    QProcess command;
    useOwnRegistry(command);
    // The path the child works out from its XDG_DATA_HOME, written out here because this process
    // has another environment.
    ComponentRegistry user(folder.path() + u"/tonvale/registry.json"_qs);

    command.start(registerCommand, { componentPath });
    // The exit code and the error text are complete only once the process has ended.
    ASSERT_TRUE(command.waitForFinished());
    EXPECT_EQ(command.exitCode(), 0) << command.readAllStandardError().toStdString();
    EXPECT_TRUE(user.findClass(CLSID_TestPane).value());

    command.start(registerCommand, { u"-u"_qs, componentPath });
    ASSERT_TRUE(command.waitForFinished());
    EXPECT_EQ(command.exitCode(), 0);
    EXPECT_FALSE(user.findClass(CLSID_TestPane).value());

    command.start(registerCommand, { folder.path() + u"/None.ocx"_qs });
    ASSERT_TRUE(command.waitForFinished());
    EXPECT_EQ(command.exitCode(), 1);
    // The message must carry the name of the code, not just a number.
    EXPECT_TRUE(command.readAllStandardError().contains("CO_E_DLLNOTFOUND"));
}

// A registry file that is not one stops the command with the file and the line, and stays as it
// was; unregistering with no registry at all succeeds and makes none.
TEST_F(ComponentHost, RegisterCommandNamesTheRegistryFileAndLine)
{
    QProcess command;
    useOwnRegistry(command);
    const QString registryPath = folder.path() + u"/tonvale/registry.json"_qs;

    command.start(registerCommand, { u"-u"_qs, componentPath });
    ASSERT_TRUE(command.waitForFinished());
    EXPECT_EQ(command.exitCode(), 0) << command.readAllStandardError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(registryPath));

    // Valid JSON, refused for its format number. That number stands on the third line, which is
    // where the ":3: " below comes from.
    const QByteArray corrupt = "{\n  \"classes\": {},\n  \"format\": 7\n}\n";
    ASSERT_TRUE(QDir().mkpath(folder.path() + u"/tonvale"_qs));
    {
        // The block closes the file, so its bytes are on disk before the command reads them.
        QFile file(registryPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(corrupt);
    }
    // Both runs use the same file, so registering must leave it alone for unregistering to report
    // the same line.
    for (const QStringList& arguments : { QStringList { componentPath }, QStringList { u"-u"_qs, componentPath } }) {
        command.start(registerCommand, arguments);
        ASSERT_TRUE(command.waitForFinished());
        EXPECT_EQ(command.exitCode(), 1);
        const QString error = QString::fromLocal8Bit(command.readAllStandardError());
        EXPECT_TRUE(error.contains(registryPath + u":3: "_qs)) << error.toStdString();
    }
    QFile file(registryPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), corrupt);
}

namespace {

// A registry entry that must not be used, and the reason the lookup gives for passing it over.
struct Untrusted {
    const char* what;
    // Returns the entry's inprocServer32 (empty: leave the registry as prepare left it).
    std::function<QString(const QString& folder, const QString& registryPath)> prepare;
    // The code the lookup must report for this entry.
    HResult code;
    // A part of the message, not all of it; the test searches for it.
    const char* reason;
    // Set where prepare has to give a file to another user; such a case is skipped for an ordinary
    // user.
    bool needsRoot = false;
};

QString copyOfComponent(const QString& to)
{
    // QFile::copy does not overwrite, so an earlier copy has to go first. If the copy fails, the
    // empty result means that no entry is registered.
    QFile::remove(to);
    return QFile::copy(componentPath, to) ? to : QString();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // Opening a file for writing does not create its folders. The ASSERT below leaves only this
    // helper, not the test that calls it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class UntrustedEntry : public ::testing::TestWithParam<Untrusted> { };

} // namespace

// Every refused entry is reported with the registry file, the class and the reason, is never
// loaded, and the host still gets its control from the copy beside the program.
TEST_P(UntrustedEntry, IsRefusedWithItsReasonAndTheProgramsCopyServes)
{
    const Untrusted& c = GetParam();
    if (c.needsRoot && ::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    QTemporaryDir folder;
    const QString registryPath = folder.path() + u"/tonvale/registry.json"_qs;
    ComponentRegistry registry(registryPath);
    const QString savedFolder = QDir::currentPath();
    // A relative entry is resolved against the current folder, so the planted copy must lie there
    // for that case to mean anything.
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    const QString serverPath = c.prepare(folder.path(), registryPath);
    // Empty for the corrupt registry, where registering would fail on the very file the lookup has
    // to meet.
    if (!serverPath.isEmpty()) {
        ClassRecord entry;
        entry.clsid = CLSID_TestPane;
        entry.serverPath = serverPath;
        // Registering accepts the entry; it is the lookup in createControl that must refuse it.
        ASSERT_TRUE(registry.registerClass(entry));
    }

    std::vector<LoadFailure> passedOver;
    ::testing::internal::CaptureStderr();
    // The file name stored by the host is the fallback: with the entry refused, the control must
    // come from the program's own copy. Passed-over entries are collected in the vector and also
    // printed, hence the capture around this call.
    auto control = createControl(CLSID_TestPane, u"TestComponent.ocx"_qs, registry, &passedOver);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    // Put back before the assertions below, which may leave the test early; the temporary folder
    // vanishes with it.
    QDir::setCurrent(savedFolder);

    ASSERT_TRUE(control) << control.error();
    // One bad entry gives one failure; a second would mean the program's own copy was passed over
    // too.
    ASSERT_EQ(passedOver.size(), 1u);
    const std::string message = passedOver[0].toString().toStdString();
    EXPECT_EQ(passedOver[0].code, c.code) << message;
    EXPECT_NE(message.find(registryPath.toStdString()), std::string::npos) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    // The printed text must contain the same message the caller gets.
    EXPECT_NE(printed.find(message), std::string::npos) << printed;
    // RTLD_NOLOAD gives a handle only for a file that is already loaded and loads nothing itself,
    // so null shows that the planted copy was not opened.
    for (const QString& planted : QDir(folder.path()).entryList({ u"*.ocx"_qs }, QDir::Files))
        EXPECT_EQ(::dlopen(QFile::encodeName(folder.filePath(planted)).constData(), RTLD_NOW | RTLD_NOLOAD), nullptr)
            << planted.toStdString() << " was loaded";
}

INSTANTIATE_TEST_SUITE_P(ComponentLookup, UntrustedEntry,
    ::testing::Values(Untrusted { "RelativePath",
                          [](const QString& folder, const QString&) {
                              // Without the refusal, "./TestComponent.ocx" would lead to this
                              // copy, a working component, and the test would find it loaded.
                              copyOfComponent(folder + u"/TestComponent.ocx"_qs); // planted in the current folder
                              return u"./TestComponent.ocx"_qs;
                          },
                          E_ACCESSDENIED, "not an absolute path" },
        Untrusted { "GroupWritableFile",
            [](const QString& folder, const QString&) {
                // A working copy that still belongs to the test's user, so the group's write
                // permission, given by 0664, is what is left to refuse.
                const QString path = copyOfComponent(folder + u"/Shared.ocx"_qs);
                ::chmod(QFile::encodeName(path).constData(), 0664);
                return path;
            },
            E_ACCESSDENIED, "writable by its group or others" },
        Untrusted { "FileOfAnotherUser",
            [](const QString& folder, const QString&) {
                const QString path = copyOfComponent(folder + u"/Foreign.ocx"_qs);
                // The expected reason names the same uid, 65534. If the change of owner fails, the
                // empty path leaves the registry without an entry.
                if (::chown(QFile::encodeName(path).constData(), 65534, 65534) != 0)
                    return QString();
                return path;
            },
            E_ACCESSDENIED, "owned by uid 65534", true },
        Untrusted { "FolderWritableByOthers",
            [](const QString& folder, const QString&) {
                // The folder is opened up with chmod because the mode mkpath gives depends on the
                // umask. The reason has to name the folder's permission, not the file's.
                QDir().mkpath(folder + u"/open"_qs);
                ::chmod(QFile::encodeName(folder + u"/open"_qs).constData(), 0777);
                return copyOfComponent(folder + u"/open/Pane.ocx"_qs);
            },
            E_ACCESSDENIED, "is writable by others" },
        Untrusted { "MissingFile", [](const QString& folder, const QString&) { return folder + u"/Gone.ocx"_qs; },
            CO_E_DLLNOTFOUND, "no such file" },
        Untrusted { "NotAComponent",
            [](const QString&, const QString&) { return QStringLiteral(TONVALE_BINARY_DIR "/bin/libtonvale_gdi.so"); },
            ERROR_PROC_NOT_FOUND_HRESULT, "no DllGetClassObject" },
        Untrusted { "CorruptRegistry",
            [](const QString&, const QString& registryPath) {
                // The stray word stands on the third line, hence "registry.json:3:". The empty
                // path keeps the test from registering over this file.
                writeFile(registryPath, "{\n  \"format\": 1,\n  \"classes\": oops\n}\n");
                return QString();
            },
            REGDB_E_READREGDB, "registry.json:3:" }),
    [](const auto& info) { return std::string(info.param.what); });

TEST(ComponentLookup, AnInstalledProgramFindsItsPrivateCopy)
{
    // Candidates in the order they are tried: beside the program first, then the private library
    // folder next to bin.
    const QStringList copies = programCopies(u"GlassPane.ocx"_qs);
    // Stops the test before the two elements below are read from a shorter list.
    ASSERT_GE(copies.size(), 2);
    const QString bin = QFileInfo(QStringLiteral(TONVALE_BINARY_DIR "/bin")).canonicalFilePath();
    EXPECT_EQ(copies[0], bin + u"/GlassPane.ocx"_qs);
    // cleanPath folds "bin/.." away, so the candidate must already be in its shortest form.
    EXPECT_EQ(copies[1], QDir::cleanPath(bin + u"/../lib/tonvale/GlassPane.ocx"_qs));
}
