// Attacks by another user of the machine, each shown failing: a library planted in the current
// folder, a component file or a registry that another user can swap or fill, temporary names
// taken before the program wants them, a settings file that is no file, and a cache file whose
// mode changes before its save is in place. Where another user matters, the test (root in CI)
// hands files to nobody or runs a child as nobody; without root those cases are skipped.
#include "com/ComponentLibrary.h"
#include "com/ComponentRegistry.h"
#include "desktop/UserSettings.h"
#include "forms/Screen.h"
#include "forms/ScriptedPrompts.h"
#include "glasspane/Guids.h"
#include "mainwindow/ShapedForm.h"
#include "mci/FileSave.h"
#include "mci/Mci.h"
#include "mci/SimulatedAudio.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr uid_t nobody = 65534;
constexpr gid_t nogroup = 65534;

const QString planted = QStringLiteral(TONVALE_PLANTED_LIBRARY);
const QString bin = QStringLiteral(TONVALE_BINARY_DIR "/bin");

tv::com::Guid controlClass()
{
    return *tv::com::Guid::parse(
        QString::fromLatin1(glasspane::CLSID_GlassPane.data(), qsizetype(glasspane::CLSID_GlassPane.size())));
}

bool isRoot()
{
    return ::geteuid() == 0;
}

QByteArray path(const QString& name)
{
    return QFile::encodeName(name);
}

// A folder of the test's own in the build tree, whose folders up to the root only the user and
// root control, unlike the temporary folder's; others may look into it.
QTemporaryDir* trustedFolder()
{
    auto* folder = new QTemporaryDir(QStringLiteral(TONVALE_BINARY_DIR "/locked-doors-XXXXXX"));
    ::chmod(path(folder->path()).constData(), 0755);
    return folder;
}

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

Outcome run(const QString& program, const QStringList& arguments, const QString& folder,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    Outcome outcome;
    if (!process.waitForStarted(-1) || !process.waitForFinished(120000)) {
        outcome.err = process.errorString();
        process.kill();
        process.waitForFinished(-1);
        return outcome;
    }
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    outcome.err = QString::fromLocal8Bit(process.readAllStandardError());
    return outcome;
}

bool isElf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly)
        && f.read(4)
        == "\x7f"
           "ELF";
}

// The RUNPATH or RPATH of an ELF file, as readelf prints it; empty when it has none.
QString runpathOf(const QString& file)
{
    const Outcome readelf = run(QStringLiteral("readelf"), { QStringLiteral("-d"), file }, QDir::currentPath());
    for (const QString& line : readelf.out.split(u'\n'))
        if (line.contains(QLatin1String("(RUNPATH)")) || line.contains(QLatin1String("(RPATH)")))
            return line.section(u'[', 1).section(u']', 0, 0);
    return {};
}

class Installed : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_prefix = trustedFolder();
        s_install = new Outcome(run(QStringLiteral(TONVALE_CMAKE_COMMAND),
            { QStringLiteral("--install"), QStringLiteral(TONVALE_BINARY_DIR), QStringLiteral("--prefix"),
                s_prefix->path() },
            QDir::currentPath()));
    }
    static void TearDownTestSuite()
    {
        delete s_install;
        delete s_prefix;
    }
    void SetUp() override { ASSERT_EQ(s_install->exitCode, 0) << s_install->err.toStdString(); }

    static QStringList binaries(const QString& root)
    {
        QStringList found;
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (!QFileInfo(file).isSymLink() && isElf(file))
                found << file;
        }
        return found;
    }

    static inline QTemporaryDir* s_prefix = nullptr;
    static inline Outcome* s_install = nullptr;
};

// The loader reads an empty RUNPATH entry as the current folder, wherever the program starts.
TEST_F(Installed, NoBinaryOfTheBuildOrTheInstallSearchesTheCurrentFolder)
{
    const QStringList built = binaries(bin);
    const QStringList installed = binaries(s_prefix->path());
    ASSERT_GE(built.size(), 8);
    ASSERT_GE(installed.size(), 8);
    for (const QString& binary : built + installed) {
        const QString runpath = runpathOf(binary);
        if (runpath.isEmpty())
            continue;
        EXPECT_FALSE(runpath.split(u':').contains(QString())) << binary.toStdString() << ": " << runpath.toStdString();
        for (const QString& entry : runpath.split(u':'))
            EXPECT_TRUE(entry.startsWith(u'/') || entry.startsWith(QLatin1String("$ORIGIN")))
                << binary.toStdString() << ": " << runpath.toStdString();
    }
}

TEST_F(Installed, ALibraryPlantedInTheCurrentFolderIsNeverLoaded)
{
    std::unique_ptr<QTemporaryDir> folder(trustedFolder());
    ASSERT_TRUE(QFile::copy(planted, folder->filePath(u"libsndfile.so.1"_s)));
    const QString marker = folder->filePath(u"loaded"_s);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"LD_LIBRARY_PATH"_s);
    environment.insert(u"TONVALE_PLANTED_MARKER"_s, marker);

    // The planted file is one the loader takes when it looks in that folder at all.
    {
        QProcessEnvironment asked = environment;
        asked.insert(u"LD_LIBRARY_PATH"_s, u"."_s);
        run(bin + u"/tonvale"_s, { u"--version"_s }, folder->path(), asked);
        ASSERT_TRUE(QFile::exists(marker)) << "the planted library is not loadable, so this test shows nothing";
        QFile::remove(marker);
    }

    const QString installedBin = s_prefix->path() + QStringLiteral("/" TONVALE_INSTALL_BINDIR);
    for (const QString& program : { bin + u"/tonvale"_s, bin + u"/tonvale-testable"_s, installedBin + u"/tonvale"_s }) {
        SCOPED_TRACE(program.toStdString());
        const Outcome version = run(program, { u"--version"_s }, folder->path(), environment);
        EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
        EXPECT_TRUE(version.out.startsWith(u"tonvale"_s)) << version.out.toStdString();
        EXPECT_FALSE(QFile::exists(marker)) << "the planted library ran";
        QFile::remove(marker);
    }
}

// A place for the control that another user could have given it, or the registry that names it.
struct ComponentAttack {
    const char* name;
    // Spoils the place inside folder; returns the server path to register, or nothing to leave
    // the registry as the case made it.
    std::function<QString(const QString& folder, const QString& registryPath)> prepare;
    // What the refusal is and says; a case whose file changes under the host has several.
    std::vector<tv::com::HResult> codes;
    std::vector<std::string> reasons;
    bool needsRoot = false;
    // Another user swaps the file in a loop while the host tries this many starts.
    int swappedStarts = 0;
};

QString componentIn(const QString& folder, mode_t mode, uid_t owner = 0, gid_t group = 0)
{
    QDir().mkpath(folder);
    const QString file = folder + u"/GlassPane.ocx"_s;
    if (!QFile::copy(bin + u"/GlassPane.ocx"_s, file))
        return {};
    ::chmod(path(folder).constData(), mode);
    if (owner != 0 || group != 0)
        ::chown(path(folder).constData(), owner, group);
    return file;
}

void writeRegistry(const QString& registryPath, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(registryPath).absolutePath());
    QFile file(registryPath);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    ::chmod(path(registryPath).constData(), 0600);
}

const QByteArray emptyRegistry = "{\"format\": 1}\n";

// Another user, in the folder's group, swapping the user's control and their own file by renames
// in a loop, until the test ends it.
class Swapper {
public:
    explicit Swapper(const QString& folder)
    {
        const QByteArray script = "cd '" + path(folder)
            + "' && while :; do mv -f GlassPane.ocx good && mv -f evil GlassPane.ocx && mv -f GlassPane.ocx evil"
              " && mv -f good GlassPane.ocx; done";
        m_pid = ::fork();
        if (m_pid == 0) {
            ::execlp("setpriv", "setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "sh", "-c",
                script.constData(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~Swapper()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    Swapper(const Swapper&) = delete;
    Swapper& operator=(const Swapper&) = delete;

private:
    pid_t m_pid = -1;
};

class ComponentAttacks : public testing::TestWithParam<ComponentAttack> { };

// Every attack is refused with the registry file and the reason, the planted code never runs,
// and the control still comes from the program's own copy.
TEST_P(ComponentAttacks, AreRefusedAndThePlantedCodeNeverRuns)
{
    const ComponentAttack& c = GetParam();
    if (c.needsRoot && !isRoot())
        GTEST_SKIP() << "acting as another user needs root";
    std::unique_ptr<QTemporaryDir> folder(trustedFolder());
    const QString marker = folder->filePath(u"loaded"_s);
    qputenv("TONVALE_PLANTED_MARKER", path(marker));
    const QString registryPath = folder->filePath(u"data/tonvale/registry.json"_s);
    tv::com::ComponentRegistry registry(registryPath);
    const QString serverPath = c.prepare(folder->path(), registryPath);
    if (!serverPath.isEmpty()) {
        tv::com::ClassRecord entry;
        entry.clsid = controlClass();
        entry.serverPath = serverPath;
        ASSERT_TRUE(registry.registerClass(entry));
    }
    std::unique_ptr<Swapper> swapper;
    if (c.swappedStarts > 0) {
        const QString race = QFileInfo(serverPath).absolutePath();
        ASSERT_TRUE(QFile::copy(planted, race + u"/evil"_s));
        ASSERT_EQ(::chown(path(race + u"/evil"_s).constData(), nobody, nogroup), 0);
        swapper = std::make_unique<Swapper>(race);
    }

    for (int start = 0; start < std::max(c.swappedStarts, 1); ++start) {
        std::vector<tv::com::LoadFailure> passedOver;
        testing::internal::CaptureStderr();
        auto control = tv::com::createControl(controlClass(), u"GlassPane.ocx"_s, registry, &passedOver);
        const std::string printed = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(control) << control.error();
        ASSERT_EQ(passedOver.size(), 1u) << printed;
        const std::string message = passedOver[0].toString().toStdString();
        EXPECT_TRUE(std::ranges::find(c.codes, passedOver[0].code) != c.codes.end()) << message;
        EXPECT_NE(message.find(registryPath.toStdString()), std::string::npos) << message;
        EXPECT_TRUE(std::ranges::any_of(c.reasons, [&](const std::string& reason) {
            return message.find(reason) != std::string::npos;
        })) << message;
        EXPECT_NE(printed.find(message), std::string::npos) << printed;
        EXPECT_FALSE(QFile::exists(marker)) << "the planted code ran";
    }
    qunsetenv("TONVALE_PLANTED_MARKER");
}

INSTANTIATE_TEST_SUITE_P(LockedDoors, ComponentAttacks,
    testing::Values(ComponentAttack { "FolderOfAnotherUser",
                        [](const QString& folder, const QString&) {
                            return componentIn(folder + u"/theirs"_s, 0755, nobody, nogroup);
                        },
                        { tv::com::E_ACCESSDENIED }, { "/theirs is owned by uid 65534" }, true },
        ComponentAttack { "FolderWritableByItsGroup",
            [](const QString& folder, const QString&) { return componentIn(folder + u"/shared"_s, 0775); },
            { tv::com::E_ACCESSDENIED }, { "/shared is writable by its group" } },
        ComponentAttack { "StickyFolderLikeTmp",
            [](const QString& folder, const QString&) {
                // A folder of the user's own in it, as one in /tmp would be.
                QDir().mkpath(folder + u"/sticky"_s);
                ::chmod(path(folder + u"/sticky"_s).constData(), 01777);
                return componentIn(folder + u"/sticky/mine"_s, 0755);
            },
            { tv::com::E_ACCESSDENIED }, { "/sticky is writable by others" } },
        ComponentAttack { "SwappedInALoopByAnotherUser",
            [](const QString& folder, const QString&) { return componentIn(folder + u"/race"_s, 0770, 0, nogroup); },
            // As many starts as the swaps won 8 of before.
            // Between two renames the file is not there at all.
            { tv::com::E_ACCESSDENIED, tv::com::CO_E_DLLNOTFOUND },
            { "/race is writable by its group", "GlassPane.ocx: is owned by uid 65534", "No such file",
                "no such file" },
            true, 12 },
        ComponentAttack { "RegistryThatIsAFifo",
            [](const QString&, const QString& registryPath) {
                QDir().mkpath(QFileInfo(registryPath).absolutePath());
                ::mkfifo(path(registryPath).constData(), 0600);
                return QString();
            },
            { tv::com::REGDB_E_READREGDB }, { "registry.json: not a regular file" } },
        ComponentAttack { "RegistryOfAnotherUser",
            [](const QString&, const QString& registryPath) {
                writeRegistry(registryPath, emptyRegistry);
                ::chown(path(registryPath).constData(), nobody, nogroup);
                return QString();
            },
            { tv::com::REGDB_E_READREGDB }, { "registry.json: owned by uid 65534" }, true },
        ComponentAttack { "RegistryWritableByOthers",
            [](const QString&, const QString& registryPath) {
                writeRegistry(registryPath, emptyRegistry);
                ::chmod(path(registryPath).constData(), 0666);
                return QString();
            },
            { tv::com::REGDB_E_READREGDB }, { "registry.json: writable by its group or others" } },
        ComponentAttack { "RegistryOf300MB",
            [](const QString&, const QString& registryPath) {
                writeRegistry(registryPath, emptyRegistry);
                ::truncate(path(registryPath).constData(), 300 << 20);
                return QString();
            },
            { tv::com::REGDB_E_READREGDB }, { "registry.json: 314572800 bytes, more than" } }),
    [](const auto& info) { return std::string(info.param.name); });

// The main window made on the offscreen platform with the given temporary folder, its six skin
// buttons as shown.
std::vector<QImage> skinButtonsWith(const QString& temporaryFolder)
{
    qputenv("TMPDIR", path(temporaryFolder));
    auto audio = tv::mci::useSimulatedAudio();
    tv::forms::ScriptedPrompts prompts;
    tv::forms::Screen::setTwipsPerPixelForTesting(15, 15);
    tv::forms::Form::setLastFormUnloadedHandler([] {});
    std::vector<QImage> shown;
    {
        auto form = std::make_unique<tonvale::ShapedForm>();
        form->Load();
        form->Show();
        for (const tonvale::GlassPaneButton* button : { &form->GlassCut, &form->GlassPlay, &form->GlassTime,
                 &form->GlassWav, &form->GlassClose, &form->GlassMin })
            shown.push_back(button->surface()->grab().toImage());
        for (tv::forms::Form* loaded : tv::forms::Forms())
            loaded->Unload();
    }
    tv::forms::Form::setLastFormUnloadedHandler(nullptr);
    tv::forms::Screen::setTwipsPerPixelForTesting(0, 0);
    qunsetenv("TMPDIR");
    return shown;
}

TEST(TemporaryNames, TakenByAnotherUserChangeNothingOnScreen)
{
    QTemporaryDir empty;
    QTemporaryDir taken;
    ASSERT_TRUE(empty.isValid() && taken.isValid());
    const std::vector<QImage> expected = skinButtonsWith(empty.path());

    // Every name the pictures' temporary files could have, made first by another user.
    for (unsigned number = 1; number <= 0xffff; ++number) {
        const QByteArray name = path(taken.path()) + "/~rs" + QByteArray::number(number, 16).toUpper() + ".tmp";
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << name.constData();
        if (isRoot()) {
            ASSERT_EQ(::fchown(fd, nobody, nogroup), 0);
        }
        ::close(fd);
    }
    const std::vector<QImage> shown = skinButtonsWith(taken.path());
    ASSERT_EQ(shown.size(), expected.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_FALSE(expected[i].isNull());
        EXPECT_EQ(shown[i], expected[i]) << "button " << i;
    }
    EXPECT_EQ(
        QDir(taken.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(),
        0xffff);
    EXPECT_TRUE(QDir(empty.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

struct NotASettingsFile {
    const char* name;
    std::function<bool(const QString& file)> make;
};

class SettingsFileAttacks : public testing::TestWithParam<NotASettingsFile> { };

// Start-up reads the settings file; something else in its place is told and start-up goes on.
TEST_P(SettingsFileAttacks, AreToldAndNeverBlockStartUp)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    qputenv("XDG_CONFIG_HOME", path(config.path()));
    const QString file = tonvale::UserSettings::filePath();
    ASSERT_TRUE(file.startsWith(config.path()));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    ASSERT_TRUE(GetParam().make(file));

    testing::internal::CaptureStderr();
    auto device = std::async(std::launch::async, [] { return tonvale::UserSettings::inputDevice(); });
    const bool answered = device.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    if (!answered) {
        // Lets the stuck reader go, so that the test can end.
        const int writer = ::open(path(file).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
    }
    const QString value = device.get();
    const std::string printed = testing::internal::GetCapturedStderr();
    qunsetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(answered) << "reading the settings file blocked";
    EXPECT_EQ(value, QString());
    EXPECT_NE(printed.find("the settings file " + file.toStdString() + " is not a regular file"), std::string::npos)
        << printed;
}

INSTANTIATE_TEST_SUITE_P(LockedDoors, SettingsFileAttacks,
    testing::Values(
        NotASettingsFile { "Fifo", [](const QString& file) { return ::mkfifo(path(file).constData(), 0600) == 0; } },
        NotASettingsFile { "Folder", [](const QString& file) { return QDir().mkdir(file); } }),
    [](const auto& info) { return std::string(info.param.name); });

// A save that fails leaves the cache file as private as it was; one that succeeds gives the saved
// file a new file's mode.
TEST(CacheFile, StaysPrivateUntilItsSaveIsInPlace)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString cacheFile = folder.filePath(u"cache.wav"_s);
    {
        const int fd = ::open(path(cacheFile).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "RIFF", 4), 4);
        ::close(fd);
    }
    const auto modeOf = [](const QString& file) {
        struct stat status { };
        return ::stat(path(file).constData(), &status) == 0 ? status.st_mode & 07777 : 0u;
    };

    // A folder stands where the saved file would go, so the last rename fails.
    const QString blocked = folder.filePath(u"take.wav"_s);
    ASSERT_TRUE(QDir().mkdir(blocked));
    std::string reason;
    EXPECT_EQ(tv::mci::FileSave::put(cacheFile.toStdString(), blocked.toStdString(), reason),
        std::unexpected(tv::mci::Error::FileNotSaved));
    EXPECT_EQ(modeOf(cacheFile), 0600u) << reason;
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList { u"cache.wav"_s });

    const QString saved = folder.filePath(u"saved.wav"_s);
    ASSERT_TRUE(tv::mci::FileSave::put(cacheFile.toStdString(), saved.toStdString(), reason).has_value()) << reason;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(modeOf(saved), 0666u & ~mask);
}

} // namespace
