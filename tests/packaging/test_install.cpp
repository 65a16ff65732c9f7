// `cmake --install` of this build into a fresh prefix, and what a user then has: the program, its
// private libraries and GlassPane.ocx that resolve inside the installed tree (never in the build
// folder), a control the host finds without registration, a valid desktop entry whose program
// and icon exist, man pages, and a program that obeys none of the test-only program's switches.
#include "com/ComponentRegistry.h"
#include "glasspane/Guids.h"
#include "support/Desktop.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

// Readable failure messages; QString lives in the global namespace, where gtest looks for this.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

Outcome run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Outcome result;
    if (!process.waitForStarted(-1)) {
        result.err = process.errorString();
        return result;
    }
    process.waitForFinished(-1);
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

// The environment of a user's shell: the build's library folders must not help the loader.
QProcessEnvironment userEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LD_LIBRARY_PATH"));
    environment.remove(QStringLiteral("LD_PRELOAD"));
    return environment;
}

QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class Installed : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Not under the temporary folder: the program loads no control from below a folder that
        // others can write to, which /tmp is.
        s_prefix = new QTemporaryDir(QStringLiteral(TONVALE_BINARY_DIR "/install-XXXXXX"));
        ASSERT_TRUE(s_prefix->isValid());
        s_install = new Outcome(run(QStringLiteral(TONVALE_CMAKE_COMMAND),
            { QStringLiteral("--install"), QStringLiteral(TONVALE_BINARY_DIR), QStringLiteral("--prefix"),
                s_prefix->path() },
            userEnvironment()));
    }
    static void TearDownTestSuite()
    {
        delete s_install;
        delete s_prefix;
    }
    void SetUp() override
    {
        ASSERT_EQ(s_install->exitCode, 0) << s_install->out.toStdString() << s_install->err.toStdString();
    }

    static QString prefix() { return QDir(s_prefix->path()).canonicalPath(); }
    static QString bin() { return prefix() + QStringLiteral("/" TONVALE_INSTALL_BINDIR); }
    static QString privateLibs() { return prefix() + QStringLiteral("/" TONVALE_INSTALL_LIBDIR "/tonvale"); }
    static QString data() { return prefix() + QStringLiteral("/" TONVALE_INSTALL_DATADIR); }
    static QString man1() { return prefix() + QStringLiteral("/" TONVALE_INSTALL_MANDIR "/man1"); }

    static QStringList programs() { return { QStringLiteral("tonvale"), QStringLiteral("tonvale-regsvr") }; }

    static inline QTemporaryDir* s_prefix = nullptr;
    static inline Outcome* s_install = nullptr;
};

TEST_F(Installed, ProgramsRuntimeAndControlAreInTheirPlaces)
{
    for (const QString& name : programs()) {
        QFileInfo program(bin() + u'/' + name);
        EXPECT_TRUE(program.isFile() && program.isExecutable()) << program.filePath().toStdString();
    }
    for (const char* library : { "libtonvale_system.so", "libtonvale_gdi.so", "libtonvale_mci.so",
             "libtonvale_forms.so", "libtonvale_com.so", "GlassPane.ocx" }) {
        QFileInfo file(privateLibs() + u'/' + QLatin1String(library));
        EXPECT_TRUE(file.isFile() && !file.isSymLink()) << file.filePath().toStdString();
    }
    // Nothing else: no test, benchmark, tool or library of the build reaches a user's PATH.
    QStringList expected = programs();
    expected.sort();
    EXPECT_EQ(QDir(bin()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name), expected);
}

// What ld.so does for a user: every dependency found, and each of ours taken from the installed
// tree. A dependency resolved into the build folder would pass on this machine and fail on every
// other.
TEST_F(Installed, EveryBinaryFindsItsLibrariesInsideTheInstalledTree)
{
    QStringList binaries;
    for (const QString& name : programs())
        binaries << bin() + u'/' + name;
    for (const QFileInfo& file : QDir(privateLibs()).entryInfoList(QDir::Files))
        binaries << file.filePath();
    ASSERT_GE(binaries.size(), 8);

    for (const QString& binary : binaries) {
        SCOPED_TRACE(binary.toStdString());
        const Outcome ldd = run(QStringLiteral("ldd"), { binary }, userEnvironment());
        ASSERT_EQ(ldd.exitCode, 0) << ldd.err.toStdString();
        EXPECT_FALSE(ldd.out.contains(QLatin1String("not found"))) << ldd.out.toStdString();
        for (const QString& line : ldd.out.split(u'\n')) {
            if (!line.trimmed().startsWith(QLatin1String("libtonvale_")))
                continue;
            const QString resolved = line.section(QStringLiteral("=> "), 1).section(QStringLiteral(" ("), 0, 0);
            EXPECT_EQ(QFileInfo(resolved).canonicalFilePath().section(u'/', 0, -2), privateLibs())
                << line.toStdString();
        }
    }
}

// An unregistered control is looked up beside the program and in its private library folder: the
// installed program loads the real file from there, with no link in the user's PATH, and the
// installed registration tool loads it with the installed runtime alone and records the real file
// as its server.
TEST_F(Installed, ControlIsFoundInThePrivateFolderAndRegistersFromTheTree)
{
    const QString control = privateLibs() + QStringLiteral("/GlassPane.ocx");
    EXPECT_FALSE(QFileInfo::exists(bin() + QStringLiteral("/GlassPane.ocx")));
    {
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        QProcessEnvironment environment = userEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(bin() + QStringLiteral("/tonvale"), {});
        ASSERT_TRUE(program.waitForStarted(-1));
        const QString maps = QStringLiteral("/proc/%1/maps").arg(program.processId());
        bool loaded = false;
        for (int i = 0; i < 200 && !loaded && program.state() == QProcess::Running; ++i) {
            loaded = readAll(maps).contains(control);
            if (!loaded)
                program.waitForFinished(50);
        }
        program.terminate();
        program.waitForFinished(-1);
        EXPECT_TRUE(loaded) << QString::fromLocal8Bit(program.readAllStandardError()).toStdString();
    }

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = userEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    const Outcome registration = run(bin() + QStringLiteral("/tonvale-regsvr"), { control }, environment);
    ASSERT_EQ(registration.exitCode, 0) << registration.out.toStdString() << registration.err.toStdString();

    tv::com::ComponentRegistry registry(home.path() + QStringLiteral("/tonvale/registry.json"));
    const auto clsid = tv::com::Guid::parse(
        QString::fromLatin1(glasspane::CLSID_GlassPane.data(), qsizetype(glasspane::CLSID_GlassPane.size())));
    ASSERT_TRUE(clsid.has_value());
    const auto record = registry.findClass(*clsid);
    ASSERT_TRUE(record.has_value()) << record.error();
    ASSERT_TRUE(record->has_value());
    EXPECT_EQ((*record)->serverPath, control);
}

TEST_F(Installed, DesktopEntryIsValidAndNamesAnInstalledProgramAndIcon)
{
    const QString entry = data() + QStringLiteral("/applications/tonvale.desktop");
    ASSERT_TRUE(QFileInfo(entry).isFile());
    if (const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        !validator.isEmpty()) {
        const Outcome validation = run(validator, { entry }, userEnvironment());
        EXPECT_EQ(validation.exitCode, 0) << validation.out.toStdString() << validation.err.toStdString();
        EXPECT_TRUE(validation.out.trimmed().isEmpty()) << validation.out.toStdString();
    }

    QString exec;
    QString icon;
    for (const QString& line : readAll(entry).split(u'\n')) {
        if (line.startsWith(QLatin1String("Exec=")))
            exec = line.mid(5).section(u' ', 0, 0);
        else if (line.startsWith(QLatin1String("Icon=")))
            icon = line.mid(5).trimmed();
    }
    ASSERT_FALSE(exec.isEmpty());
    ASSERT_FALSE(exec.contains(u'/')) << "a fixed path breaks under another prefix";
    EXPECT_TRUE(QFileInfo(bin() + u'/' + exec).isExecutable()) << exec.toStdString();

    ASSERT_FALSE(icon.isEmpty());
    QStringList found;
    QDirIterator icons(data() + QStringLiteral("/icons/hicolor"), QDir::Files, QDirIterator::Subdirectories);
    while (icons.hasNext()) {
        const QFileInfo file(icons.next());
        if (file.completeBaseName() == icon && file.dir().dirName() == QLatin1String("apps")
            && (file.suffix() == QLatin1String("svg") || file.suffix() == QLatin1String("png")))
            found << file.filePath();
    }
    EXPECT_FALSE(found.isEmpty()) << "no hicolor icon named " << icon.toStdString();
}

TEST_F(Installed, ManPagesAreCompressedAndFormatCleanly)
{
    const QStringList pages { QStringLiteral("tonvale"), QStringLiteral("tonvale-regsvr") };
    const QString man = QStandardPaths::findExecutable(QStringLiteral("man"));
    for (const QString& name : pages) {
        const QString page = man1() + u'/' + name + QStringLiteral(".1.gz");
        SCOPED_TRACE(page.toStdString());
        const Outcome text = run(QStringLiteral("gzip"), { QStringLiteral("-dc"), page }, userEnvironment());
        ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
        EXPECT_TRUE(
            text.out.startsWith(QStringLiteral(".TH ") + name.toUpper().replace(u'-', QLatin1String("\\-")) + u' '))
            << text.out.left(80).toStdString();
        if (man.isEmpty())
            continue;
        QProcessEnvironment environment = userEnvironment();
        environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
        const Outcome formatted = run(man, { QStringLiteral("--warnings"), QStringLiteral("-l"), page }, environment);
        EXPECT_EQ(formatted.exitCode, 0);
        EXPECT_TRUE(formatted.err.trimmed().isEmpty()) << formatted.err.toStdString();
        EXPECT_TRUE(formatted.out.contains(QLatin1String("NAME"))) << formatted.out.left(200).toStdString();
    }
}

} // namespace

namespace {

// The switches of tonvale-testable. In a user's environment they would silently change what the
// program does (a dialog answered "cancel" discards every recording), so the installed program
// must not even contain their names.
const QStringList testSwitches { QStringLiteral("TONVALE_AUDIO"), QStringLiteral("TONVALE_SAVE_AS"),
    QStringLiteral("TONVALE_STATE_FILE") };

TEST_F(Installed, ProgramHoldsNoTestSwitch)
{
    QStringList files { bin() + QStringLiteral("/tonvale") };
    for (const QFileInfo& file : QDir(privateLibs()).entryInfoList(QDir::Files))
        files << file.filePath();
    for (const QString& path : files) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray bytes = file.readAll();
        for (const QString& name : testSwitches)
            EXPECT_FALSE(bytes.contains(name.toLatin1())) << path.toStdString() << " holds " << name.toStdString();
    }
}

// Both programs run side by side with every switch set: the test-only one writes its state file,
// so the switches are in force; the installed one, given as long, writes none.
// Whether the process has a handler of its own for `signalNumber` (the SigCgt mask in /proc).
bool catchesSignal(pid_t pid, int signalNumber)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signalNumber - 1)) & 1;
    return false;
}

TEST_F(Installed, ProgramIgnoresTheSwitchesInItsEnvironment)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const auto start = [&](QProcess& process, const QString& program, const QString& stateFile) {
        QProcessEnvironment environment = userEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
        environment.insert(QStringLiteral("TONVALE_AUDIO"), QStringLiteral("simulated"));
        environment.insert(QStringLiteral("TONVALE_SAVE_AS"), QStringLiteral("cancel"));
        environment.insert(QStringLiteral("TONVALE_STATE_FILE"), stateFile);
        process.setProcessEnvironment(environment);
        process.start(program, {});
        return process.waitForStarted();
    };
    const QString shippedState = home.filePath(QStringLiteral("shipped.log"));
    const QString testableState = home.filePath(QStringLiteral("testable.log"));
    QProcess shipped;
    QProcess testable;
    ASSERT_TRUE(start(shipped, bin() + QStringLiteral("/tonvale"), shippedState));
    ASSERT_TRUE(start(testable, QStringLiteral(TONVALE_BINARY_DIR "/bin/tonvale-testable"), testableState));

    EXPECT_TRUE(tonvale::test::eventually(
        [&] { return readAll(testableState).contains(QLatin1String("iRecordState 1")); }, 20000, 20))
        << "the control never started";
    EXPECT_EQ(shipped.state(), QProcess::Running);

    for (QProcess* process : { &shipped, &testable }) {
        // Under load the program may not have reached its handler yet; a SIGTERM before it would
        // end the process by the signal instead of the program's own clean exit.
        tonvale::test::eventually([&] { return catchesSignal(pid_t(process->processId()), SIGTERM); }, 20000, 20);
        ::kill(pid_t(process->processId()), SIGTERM);
        if (!process->waitForFinished(10000)) {
            process->kill();
            process->waitForFinished();
        }
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 128 + SIGTERM);
    }
    EXPECT_FALSE(QFileInfo::exists(shippedState));
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/cache/tonvale")))
        << "the installed program recorded or saved something";
}

} // namespace
