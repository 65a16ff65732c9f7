/*
 * Runs a private sway compositor without screen or input hardware, and lets a test look at its
 * windows, take pictures and move a virtual pointer. The constructor does all the setup: it checks
 * the programs, prepares folders and a configuration, starts sway and waits for its sockets. A
 * step that fails leaves its reason in m_problem and returns early. The queries then run swaymsg
 * and grim as short-lived clients through clientEnvironment(), while the pointer is a lasting
 * helper that startPointer() must start before pointer() can send it steps.
 */
#include "HeadlessSway.h"

#include "Desktop.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace tonvale::test {

namespace {

    // One tool with two uses: sway's configuration runs it with allow-x-user, and startPointer()
    // runs it with pointer.
    const QString toolPath = QStringLiteral(TONVALE_BINARY_DIR "/bin/sway_tool");
    // The unprivileged user sway runs as under a root test.
    const char* const swayUser = "nobody";

    QString userName(uid_t uid)
    {
        // getpwuid returns static storage that a later lookup may overwrite, so the name is copied
        // out at once.
        const passwd* entry = ::getpwuid(uid);
        return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
    }

    bool giveTo(const QString& path, uid_t uid, gid_t gid)
    {
        // Without root this still succeeds, because the owner may set a file to the user and group
        // it already has. The caller therefore needs no separate path.
        return ::chown(QFile::encodeName(path).constData(), uid, gid) == 0;
    }

} // namespace

// The folder is made under /tmp itself: the test's own temporary folder may be closed to the
// user that sway runs as.
HeadlessSway::HeadlessSway(bool withXWayland, int scale)
    : m_folder(QStringLiteral("/tmp/tonvale-sway-XXXXXX"))
{
    for (const char* program : { "sway", "swaymsg", "grim" })
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
            m_problem = QStringLiteral("%1 is not installed").arg(QString::fromLatin1(program));
            return;
        }
    if (withXWayland && QStandardPaths::findExecutable(QStringLiteral("Xwayland")).isEmpty()) {
        m_problem = QStringLiteral("Xwayland is not installed");
        return;
    }
    if (!m_folder.isValid() || !QFile::exists(toolPath)) {
        m_problem = QStringLiteral("no folder for the compositor, or no sway_tool");
        return;
    }
    // A root test runs sway as swayUser instead; otherwise sway keeps this process's own ids.
    const bool root = ::getuid() == 0;
    uid_t uid = ::getuid();
    gid_t gid = ::getgid();
    if (root) {
        const passwd* entry = ::getpwnam(swayUser);
        if (!entry) {
            m_problem = QStringLiteral("there is no user %1 to run sway as").arg(QString::fromLatin1(swayUser));
            return;
        }
        uid = entry->pw_uid;
        gid = entry->pw_gid;
    }
    // A temporary folder starts out open to its owner alone. Under root, sway is another user and
    // must be able to pass through it to reach the configuration, runtime and out.
    QFile::setPermissions(m_folder.path(),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::ExeOther);
    m_runtime = m_folder.filePath(QStringLiteral("runtime"));
    const QString out = m_folder.filePath(QStringLiteral("out"));
    QDir().mkpath(m_runtime);
    QDir().mkpath(out);
    // XDG_RUNTIME_DIR is meant to belong to its user and be closed to everyone else, so this one
    // stays at mode 0700 although its parent is opened up.
    QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!giveTo(m_runtime, uid, gid) || !giveTo(out, uid, gid)) {
        m_problem = QStringLiteral("cannot hand the runtime folder to the compositor's user");
        return;
    }
    // The file goes in out because sway's user can write there, but not in the folder above when
    // the test is root.
    const QString displayFile = out + QStringLiteral("/display");
    QFile config(m_folder.filePath(QStringLiteral("config")));
    if (!config.open(QIODevice::WriteOnly)) {
        m_problem = QStringLiteral("cannot write the compositor's configuration");
        return;
    }
    // The resolution grows with the scale, so the logical desktop stays 1024 x 768: scale 2 gives
    // 2048 x 1536 pixels, which sway divides by 2 again.
    config.write(QStringLiteral("output HEADLESS-1 resolution %1x%2 position 0,0 scale %3 bg #5f7f9f solid_color\n")
                     .arg(1024 * scale)
                     .arg(768 * scale)
                     .arg(scale)
                     .toLatin1());
    // With force, Xwayland starts at once and not at the first X client. The name handed to the
    // tool is that of the test's own user, not sway's, since the X clients come from the test.
    if (withXWayland)
        config.write(QStringLiteral("xwayland force\nexec %1 allow-x-user %2 %3\n")
                         .arg(toolPath, userName(::getuid()), displayFile)
                         .toLocal8Bit());
    else
        config.write("xwayland disable\n");
    // Closing flushes the text, which must be on disk before sway reads it.
    config.close();
    QFile::setPermissions(
        config.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

    // Built from nothing rather than from the system environment, so that no DISPLAY,
    // WAYLAND_DISPLAY or SWAYSOCK of a surrounding desktop reaches sway.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
    environment.insert(QStringLiteral("HOME"), m_folder.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
    environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    // Pixman draws in software, so no graphics device is needed.
    environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    m_sway.setProcessEnvironment(environment);
    m_sway.setProcessChannelMode(QProcess::MergedChannels);
    m_sway.setStandardOutputFile(m_folder.filePath(QStringLiteral("sway.log")));
    endWithTest(m_sway);
    const QStringList swayArguments { QStringLiteral("-c"), config.fileName() };
    // Changing the user clears the death signal that endWithTest() set, so setpriv sets it again
    // afterwards. It then execs sway in the same process, which keeps m_sway's state and signals
    // those of sway itself.
    if (root)
        m_sway.start(QStringLiteral("setpriv"),
            QStringList { QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(gid),
                QStringLiteral("--clear-groups"), QStringLiteral("--pdeathsig=TERM"), QStringLiteral("sway") }
                + swayArguments);
    else
        m_sway.start(QStringLiteral("sway"), swayArguments);

    // Also true once sway has ended, so that a failed start is reported at once and not after 20
    // s; the state check after the wait tells the two apart. QDir::System is needed for entryList
    // to list sockets.
    const auto started = [&] {
        return m_sway.state() != QProcess::Running
            || (QFile::exists(waylandDisplay())
                && !QDir(m_runtime).entryList({ QStringLiteral("sway-ipc.*") }, QDir::System).isEmpty()
                && (!withXWayland || QFile::exists(displayFile)));
    };
    if (!m_sway.waitForStarted() || !eventually(started, 20000) || m_sway.state() != QProcess::Running) {
        QFile log(m_folder.filePath(QStringLiteral("sway.log")));
        log.open(QIODevice::ReadOnly);
        m_problem = QStringLiteral("sway did not start: ") + QString::fromLocal8Bit(log.readAll().right(400));
        return;
    }
    if (withXWayland) {
        QFile display(displayFile);
        display.open(QIODevice::ReadOnly);
        m_xDisplay = QString::fromLocal8Bit(display.readAll()).trimmed();
    }
}

HeadlessSway::~HeadlessSway()
{
    // The pointer helper goes first, while the compositor it is connected to still runs.
    for (QProcess* process : { &m_pointer, &m_sway }) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished();
        }
    }
}

QString HeadlessSway::waylandDisplay() const
{
    // A full path, which Wayland clients accept in WAYLAND_DISPLAY, so they find the socket
    // without sharing sway's XDG_RUNTIME_DIR. The code counts on sway taking this name in a
    // runtime folder that starts empty.
    return m_runtime + QStringLiteral("/wayland-1");
}

QProcessEnvironment HeadlessSway::clientEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay());
    // The socket's name holds sway's user and process ids, so it is looked up by pattern.
    const QStringList sockets = QDir(m_runtime).entryList({ QStringLiteral("sway-ipc.*") }, QDir::System);
    if (!sockets.isEmpty())
        environment.insert(QStringLiteral("SWAYSOCK"), m_runtime + u'/' + sockets.first());
    return environment;
}

QJsonObject HeadlessSway::tree() const
{
    // If swaymsg fails or prints no valid JSON, the result is an empty object, and windowOf() then
    // finds nothing.
    return QJsonDocument::fromJson(
        output(QStringLiteral("swaymsg"), { QStringLiteral("-t"), QStringLiteral("get_tree") }, clientEnvironment()))
        .object();
}

std::optional<HeadlessSway::Window> HeadlessSway::windowOf(qint64 pid) const
{
    std::optional<Window> found;
    std::function<void(const QJsonObject&, bool)> walk = [&](const QJsonObject& node, bool floating) {
        // A node without a pid reads as 0, so callers must pass a real process id. The return ends
        // only this branch: siblings are still walked, and if a process has several windows the
        // last one visited wins.
        if (node.value(QStringLiteral("pid")).toInteger() == pid) {
            const QJsonObject rect = node.value(QStringLiteral("rect")).toObject();
            found = Window { QRect(rect.value(QStringLiteral("x")).toInt(), rect.value(QStringLiteral("y")).toInt(),
                                 rect.value(QStringLiteral("width")).toInt(),
                                 rect.value(QStringLiteral("height")).toInt()),
                floating };
            return;
        }
        for (const auto& child : node.value(QStringLiteral("nodes")).toArray())
            walk(child.toObject(), floating);
        // Everything below a floating node counts as floating, because the flag is handed down and
        // never reset.
        for (const auto& child : node.value(QStringLiteral("floating_nodes")).toArray())
            walk(child.toObject(), true);
    };
    walk(tree(), false);
    return found;
}

QImage HeadlessSway::screenshot() const
{
    const QString path = m_folder.filePath(QStringLiteral("screen.png"));
    // The path is the same for every picture, so the old file goes first and cannot pass for a new
    // one.
    QFile::remove(path);
    int exitCode = -1;
    output(QStringLiteral("grim"), { path }, clientEnvironment(), &exitCode);
    return exitCode == 0 ? QImage(path) : QImage();
}

bool HeadlessSway::startPointer()
{
    m_pointer.setProcessEnvironment(clientEnvironment());
    m_pointer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    endWithTest(m_pointer);
    // Only the error channel is forwarded; standard output stays readable here, as it carries the
    // tool's ready line and its answer to each step.
    m_pointer.start(toolPath, { QStringLiteral("pointer") });
    if (!m_pointer.waitForStarted() || !m_pointer.waitForReadyRead(10000)
        || m_pointer.readLine().trimmed() != "ready") {
        m_problem = QStringLiteral("the compositor made no virtual pointer");
        return false;
    }
    return true;
}

bool HeadlessSway::pointer(const QString& step)
{
    m_pointer.write(step.toLatin1() + '\n');
    // Each step is one line out and one line back, so the call returns only after the tool has
    // answered. It gives false on any answer but ok, when the tool ends, or after 10 s without
    // output.
    while (!m_pointer.canReadLine())
        if (!m_pointer.waitForReadyRead(10000))
            return false;
    return m_pointer.readLine().trimmed() == "ok";
}

} // namespace tonvale::test
