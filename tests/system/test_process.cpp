// Starting programs: argument passing, working directory, detachment and reaping, lookup.
#include "system/Process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tv::sys;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A shell script used as a program: writes its arguments (NUL-separated) and then its working
// directory into the file named by its first argument, renaming it into place when complete.
const char* const recorderScript = "#!/bin/sh\nout=$1\nshift\n{ printf '%s\\0' \"$@\"; pwd; } > \"$out.part\"\n"
                                   "mv \"$out.part\" \"$out\"\n";

// What one run of the recorder script left behind. The output path is not among the arguments,
// because the script shifts it away before printing the rest.
struct Recorded {
    std::vector<std::string> arguments;
    std::string directory;
};

// Gives each test a private directory under /tmp and puts the saved environment variables back
// afterwards, so a test may change those four freely. Programs started here are detached, so
// results come back through files in that directory rather than through an exit status or output.
class ProcessTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Has to be a writable array, since mkdtemp replaces the X characters in place with the
        // name it created.
        char pattern[] = "/tmp/tv-process-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        recorder = writeScript("recorder", recorderScript);
        for (const char* name : { "PATH", "DISPLAY", "WAYLAND_DISPLAY", "TERMINAL" }) {
            if (const char* value = std::getenv(name))
                saved.emplace_back(name, value);
            else
                saved.emplace_back(name, std::nullopt);
        }
    }
    void TearDown() override
    {
        for (const auto& [name, value] : saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        for (const int end : gates)
            close(end);
        fs::remove_all(root);
    }

    // The name may contain folders, as in "bin/lame"; they are created first. The permissions
    // replace whatever mode the new file got, so the default makes it executable and a caller can
    // pass a mode without the execute bit to get a file that exists but cannot be run.
    std::string writeScript(const std::string& name, const std::string& text, fs::perms perms = fs::perms::owner_all)
    {
        fs::path path = root / name;
        fs::create_directories(path.parent_path());
        // The stream is a temporary, so the file is written out and closed by the end of this
        // statement. A script still open for writing could be refused by exec.
        std::ofstream(path) << text;
        fs::permissions(path, perms);
        return path.string();
    }

    // Waits for the recorder's output; a program that never writes fails the test after a while.
    std::optional<Recorded> waitForRecord(const std::string& out)
    {
        for (auto deadline = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < deadline;) {
            // Existence is enough to know the record is complete, because the script writes to a
            // ".part" file and only then renames it.
            if (fs::exists(out)) {
                std::ifstream in(out, std::ios::binary);
                std::string text((std::istreambuf_iterator<char>(in)), {});
                Recorded recorded;
                std::size_t start = 0;
                // Each NUL ends one argument and what follows the last one is the directory. For
                // "a\0b\0/tmp\n" the loop takes "a" and "b" and leaves start at 4, where "/tmp\n"
                // begins. Two NULs in a row give an empty argument. A recorder started with
                // nothing but its output path also yields one empty argument, since printf runs
                // its format once even without operands.
                for (std::size_t nul; (nul = text.find('\0', start)) != std::string::npos; start = nul + 1)
                    recorded.arguments.push_back(text.substr(start, nul - start));
                recorded.directory = text.substr(start);
                if (!recorded.directory.empty() && recorded.directory.back() == '\n')
                    recorded.directory.pop_back();
                return recorded;
            }
            std::this_thread::sleep_for(10ms);
        }
        return std::nullopt;
    }

    // A FIFO that a started program reads a line from before it goes on.
    std::string makeGate(const std::string& name)
    {
        const std::string path = (root / name).string();
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
        return path;
    }

    // Lets the program waiting at `gate` go on, whenever it comes to it. The line waits in the
    // FIFO, which this end holds open for reading and writing (so neither open nor write blocks),
    // until the fixture ends; false when it could not be put there.
    bool openGate(const std::string& gate)
    {
        const int end = open(gate.c_str(), O_RDWR | O_NONBLOCK);
        if (end < 0)
            return false;
        // Stored before the write, so TearDown closes the descriptor even when the write fails.
        gates.push_back(end);
        return write(end, "\n", 1) == 1;
    }

    fs::path root;
    // Descriptors kept open until TearDown. A FIFO drops its unread data when its last descriptor
    // closes, so closing one earlier could lose the line before the program reads it.
    std::vector<int> gates;
    std::string recorder;
    // An empty optional marks a variable that was not set at all, which TearDown must unset again
    // rather than set to an empty string.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

} // namespace

TEST_F(ProcessTest, EveryArgumentArrivesAsOneArgvEntry)
{
    // Each entry breaks a different shortcut: joining with spaces, quoting by hand, passing
    // through a shell, dropping empty strings, splitting on whitespace, or taking a leading dash
    // as an option.
    const std::vector<std::string> awkward = {
        "C:/My Recordings/take 1.wav",
        "it's a \"quoted\" name",
        "$(touch pwned); `id` | rm -rf ~ &",
        "",
        "tab\tand\nnewline",
        "-e",
    };
    std::string out = (root / "out").string();
    std::vector<std::string> arguments { out };
    arguments.insert(arguments.end(), awkward.begin(), awkward.end());
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    auto started = ShellExecuteA(HWND(), nullptr, recorder, arguments, root.string(), SW_SHOWNORMAL);
    ASSERT_TRUE(started.has_value()) << toString(started.error());
    auto recorded = waitForRecord(out);
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->arguments, awkward);
    // The program runs in root, so had a shell expanded the third argument, its touch command
    // would have created the file here.
    EXPECT_FALSE(fs::exists(root / "pwned"));
}

TEST_F(ProcessTest, WorkingDirectoryIsUsedOnlyWhenItIsADirectory)
{
    fs::create_directory(root / "work");
    std::ofstream(root / "take1.wav.mp3") << "old";
    struct Case {
        std::string directory;
        std::string expected;
    };
    // The fallback expected for a regular file, a missing path and an empty string alike: the
    // directory the test itself runs in.
    const std::string here = fs::current_path().string();
    const Case cases[] = {
        { (root / "work").string(), (root / "work").string() },
        { (root / "take1.wav.mp3").string(), here },
        { (root / "missing" / "dir").string(), here },
        { "", here },
    };
    int n = 0;
    for (const Case& c : cases) {
        // Every case gets its own file, out0 to out3, because waitForRecord would accept a record
        // left by the previous case.
        std::string out = (root / ("out" + std::to_string(n++))).string();
        auto started = startDetached({ recorder, { out }, c.directory, false });
        ASSERT_TRUE(started.has_value()) << c.directory;
        auto recorded = waitForRecord(out);
        ASSERT_TRUE(recorded) << c.directory;
        // Both sides are resolved, since the two spellings of one directory may differ by symbolic
        // links.
        EXPECT_EQ(fs::canonical(recorded->directory), fs::canonical(c.expected)) << c.directory;
    }
}

TEST_F(ProcessTest, RelativeProgramPathMeansOursNotTheNewDirectory)
{
    fs::create_directory(root / "elsewhere");
    fs::path relative = fs::relative(recorder, fs::current_path());
    std::string out = (root / "out").string();
    auto started = startDetached({ relative.string(), { out }, (root / "elsewhere").string(), false });
    ASSERT_TRUE(started.has_value()) << toString(started.error());
    EXPECT_TRUE(waitForRecord(out));
}

TEST_F(ProcessTest, ProgramRunsInItsOwnSessionOutlivesItsStarterAndIsReaped)
{
    // A child of ours starts the program and exits at once; the program must still finish.
    std::string out = (root / "out").string();
    const std::string gate = makeGate("gate");
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    pid_t starter = fork();
    ASSERT_GE(starter, 0);
    if (starter == 0) {
        // With sh -c the operands after the command text start at $0, so recorder is $0, out is $1
        // and gate is $2. The shell blocks on the gate, then runs the recorder with the output
        // path and "survived".
        auto started = startDetached(
            { "/bin/sh", { "-c", "read -r _ < \"$2\"; \"$0\" \"$1\" survived", recorder, out, gate }, "", false });
        // The child has its own copy of memory, so the pid travels through the pipe; -1 reports a
        // failed start and is caught by the check for a positive pid.
        pid_t pid = started ? *started : -1;
        [[maybe_unused]] auto written = write(pipeEnds[1], &pid, sizeof pid);
        // Leaves without running the rest of the test, the fixture's TearDown, which would delete
        // the shared directory, or exit handlers inherited from the parent.
        _exit(0);
    }
    // Otherwise the parent's own write end would keep the read below waiting forever if the child
    // died without writing.
    close(pipeEnds[1]);
    pid_t program = -1;
    ASSERT_EQ(read(pipeEnds[0], &program, sizeof program), static_cast<ssize_t>(sizeof program));
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(starter, &status, 0), starter);
    ASSERT_GT(program, 0);
    // The program goes on only now that its starter has ended.
    ASSERT_TRUE(openGate(gate));
    auto recorded = waitForRecord(out);
    ASSERT_TRUE(recorded) << "the program died with the process that started it";
    EXPECT_EQ(recorded->arguments, std::vector<std::string> { "survived" });

    // Started from here: its own session, and no zombie once it has ended.
    const std::string ending = makeGate("ending");
    auto started = startDetached({ "/bin/sh", { "-c", "read -r _ < \"$0\"", ending }, "", false });
    ASSERT_TRUE(started.has_value());
    // A session's id is the pid of the process that created it, so equality means the program
    // leads its own session. The closed gate keeps it alive while this is asked.
    EXPECT_EQ(getsid(*started), *started);
    ASSERT_TRUE(openGate(ending));
    bool gone = false;
    for (auto deadline = std::chrono::steady_clock::now() + 20s;
         !gone && std::chrono::steady_clock::now() < deadline;) {
        // Signal 0 delivers nothing and only probes the pid. A zombie still counts as existing, so
        // ESRCH appears only after the process has been reaped.
        gone = kill(*started, 0) != 0 && errno == ESRCH;
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(gone) << "the ended program was never reaped";
}

TEST_F(ProcessTest, TerminalWrapsTheProgramOnlyWithADisplay)
{
    // Stands in for a terminal: it drops its first argument, the option that precedes the command,
    // and runs the rest with "wrapped" added at the end. That extra argument in the record proves
    // the program went through it.
    std::string terminal = writeScript("bin/fake-terminal", std::string("#!/bin/sh\nshift\nexec \"$@\" wrapped\n"));
    setenv("TERMINAL", terminal.c_str(), 1);
    // No such display has to exist, because the fake terminal never connects to one.
    setenv("DISPLAY", ":99", 1);
    std::string out = (root / "out1").string();
    ASSERT_TRUE(startDetached({ recorder, { out, "arg" }, "", true }).has_value());
    auto recorded = waitForRecord(out);
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->arguments, (std::vector<std::string> { "arg", "wrapped" }));

    unsetenv("DISPLAY");
    // A new file is needed, as out1 still holds the wrapped record. TERMINAL is still set and a
    // terminal still requested, so a record without the marker means a direct start.
    out = (root / "out2").string();
    ASSERT_TRUE(startDetached({ recorder, { out, "arg" }, "", true }).has_value());
    recorded = waitForRecord(out);
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->arguments, std::vector<std::string> { "arg" });
}

TEST_F(ProcessTest, FailuresAreValues)
{
    std::string plain = writeScript("plain.txt", "not a program", fs::perms::owner_read | fs::perms::owner_write);
    // Directories normally carry execute bits, meaning search permission, so testing those bits
    // alone would not tell this from a program.
    fs::create_directory(root / "folder");
    struct Case {
        std::string program;
        StartError error;
    };
    const Case cases[] = {
        { (root / "missing").string(), StartError::NotFound },
        { "tonvale-no-such-program", StartError::NotFound },
        { plain, StartError::NotExecutable },
        { (root / "folder").string(), StartError::NotExecutable },
        { "", StartError::NotFound },
    };
    for (const Case& c : cases) {
        auto started = startDetached({ c.program, {}, "", false });
        ASSERT_FALSE(started.has_value()) << c.program;
        EXPECT_EQ(started.error(), c.error) << c.program << ": " << toString(started.error());
    }
    // The recorder itself can be run, so the verb is the only thing left to refuse.
    auto verb = ShellExecuteA(HWND(), "print", recorder, {}, "", SW_SHOWNORMAL);
    ASSERT_FALSE(verb.has_value());
    EXPECT_EQ(verb.error(), StartError::UnsupportedVerb);
    EXPECT_EQ(toString(StartError::NotFound), "NotFound (2)");
}

TEST_F(ProcessTest, LookupTriesTheGivenFolderBeforePath)
{
    std::string inApp = writeScript("app/lame", "#!/bin/sh\n");
    std::string onPath = writeScript("bin/lame", "#!/bin/sh\n");
    writeScript("other/lame", "#!/bin/sh\n", fs::perms::owner_read | fs::perms::owner_write);
    // Replaces the search path entirely, so a lame installed on the machine cannot be found. The
    // first entry does not exist, and the lookup has to pass over it to reach bin.
    setenv("PATH", (root / "empty").string().append(":").append((root / "bin").string()).c_str(), 1);

    EXPECT_EQ(findProgram("lame", (root / "app").string()), inApp);
    // The result is compared as text, so the trailing slash must not turn into a double one.
    EXPECT_EQ(findProgram("lame", (root / "app/").string()), inApp);
    EXPECT_EQ(findProgram("lame", (root / "other").string()), onPath) << "a file we may not run does not count";
    EXPECT_EQ(findProgram("lame"), onPath);
    // A full path is returned unchanged although its folder is not on PATH.
    EXPECT_EQ(findProgram(inApp), inApp);
    EXPECT_EQ(findProgram("absent"), std::nullopt);
    EXPECT_EQ(findProgram(""), std::nullopt);
}
