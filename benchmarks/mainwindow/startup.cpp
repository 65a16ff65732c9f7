// Start-up of the whole program to its first shown frame, on a private Xvfb: from the exec of
// tonvale (beside this program in bin/) to its main window being mapped, and to the skin's
// record bar showing on the screen, against a bare Qt Widgets window (mainwindow_hello_window)
// started the same way, and against the same window showing one line of text, which pays for the
// font database as Tonvale's labels do; the three interleaved. One untimed start of each first, so that the
// figures are of a warm file cache; then RUNS starts of each (default 10), each ended by SIGTERM.
// Goals: first frame under 300 ms, window mapped within 1.5 times the bare window.
// Usage: mainwindow_startup [RUNS]
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Runs an X server of its own, launches the programs on it one at a time, and times each from just
// before the spawn until the server reports a mapped window and, for tonvale, until one screen
// pixel turns pink. startOnce takes the first ordinary map event as its child's window, so main
// must select the root's events before the first start, and each start must end its child and
// drain the queue before the next. main collects the samples and prints medians.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// displayFd, when given, becomes the child's fd 3 (Xvfb's -displayfd).
pid_t spawn(
    const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment, int displayFd = -1)
{
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // Keeping the "=" makes the match exact: an inherited "HOME=/x" gives "HOME=", which a new
        // "HOME=..." replaces but a new "HOMEPAGE=..." does not.
        const auto name = entry.substr(0, entry.find('=') + 1);
        if (std::none_of(extraEnvironment.begin(), extraEnvironment.end(),
                [&](const std::string& x) { return x.starts_with(name); }))
            environment.push_back(entry);
    }
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    // These pointers borrow the text of arguments and environment, so neither vector may change
    // before the spawn returns. Both arrays must end with a null pointer.
    std::vector<char*> argv, envp;
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (displayFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, displayFd, 3);
    // Keeps the children's own output out of the printed figures.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // Looks up a bare name such as "Xvfb" in PATH and takes a name with a slash as it is. Failure
    // becomes -1, which the callers test for and stop ignores.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Returns only when the child has ended, so it no longer runs beside the next start and leaves no
// zombie. A pid of 0 or less is turned away because kill would signal a whole group of processes.
void stop(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

// Milliseconds since just before the spawn; both are equal when the skin is not waited for.
struct Start {
    double mapped;
    double shown;
};

// Gives nothing when the spawn fails, when no window is mapped, or when the awaited skin does not
// appear; one deadline of 20 seconds covers both waits. A child that was spawned is stopped in
// each of these cases.
std::optional<Start> startOnce(xcb_connection_t* x, xcb_window_t root, const std::vector<std::string>& command,
    const std::vector<std::string>& environment, bool waitForSkin = true)
{
    const auto begun = Clock::now();
    const pid_t pid = spawn(command, environment);
    if (pid <= 0)
        return std::nullopt;
    std::optional<Start> result;
    xcb_window_t window = 0;
    const auto deadline = begun + std::chrono::seconds(20);
    while (!window && Clock::now() < deadline) {
        xcb_generic_event_t* event = xcb_poll_for_event(x);
        if (!event) {
            // Polling instead of blocking keeps the deadline in force; the short sleep limits how
            // late an event is noticed.
            usleep(200);
            continue;
        }
        // The top bit only marks events sent by another client, so it is masked off before the
        // type is compared.
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
            // Override-redirect windows are pop-ups such as menus and tooltips, not a main window.
            if (!map->override_redirect)
                window = map->window;
        }
        free(event);
    }
    if (window) {
        // Taken before the geometry request, so that its round trip is not counted.
        const double mapped = ms(Clock::now() - begun);
        if (!waitForSkin)
            result = Start { mapped, mapped };
        // The position is relative to the parent. No window manager is started here, so the parent
        // is the root and the position also serves for reading the root's image. Without a reply,
        // 0, 0 is used.
        auto* geometry = xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr);
        const auto at = geometry ? std::pair<int, int>(geometry->x, geometry->y) : std::pair<int, int>(0, 0);
        free(geometry);
        // The record bar (pink, at 60, 18 of the window) on the screen means the skin is shown.
        while (waitForSkin && Clock::now() < deadline) {
            // An image of the root includes the windows visible on it, so this reads what the
            // screen shows.
            auto* image = xcb_get_image_reply(x,
                xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, root, std::int16_t(at.first + 60),
                    std::int16_t(at.second + 18), 1, 1, ~0u),
                nullptr);
            std::uint32_t pixel = 0;
            // A failed request leaves the pixel at 0, which fails the colour test, so the loop
            // tries again.
            if (image && xcb_get_image_data_length(image) >= 4)
                std::memcpy(&pixel, xcb_get_image_data(image), 4);
            free(image);
            const int red = (pixel >> 16) & 0xff, green = (pixel >> 8) & 0xff;
            // Red must be strong and clearly above green: red 200 with green 120 passes, while a
            // light grey of 200 and 200 fails because 200 is not above 240.
            if (red > 150 && red > green + 40) {
                result = Start { mapped, ms(Clock::now() - begun) };
                break;
            }
            usleep(200);
        }
    }
    stop(pid);
    // Forget this run's events (unmap, destroy).
    usleep(100000);
    while (xcb_generic_event_t* event = xcb_poll_for_event(x))
        free(event);
    return result;
}

// Sorts its own copy, so the caller's order stays. The values must not be empty. With an even
// count the median is the upper of the middle two: the sixth smallest of ten.
void line(const char* name, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    std::printf("%s: median %.1f ms (min %.1f, max %.1f, n=%zu)\n", name, values[values.size() / 2], values.front(),
        values.back(), values.size());
}

} // namespace

int main(int argc, char** argv)
{
    // atoi gives 0 for text that is no number, so such an argument, like any count below 3, means
    // 3 runs.
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 10;
    // Found through the running executable, so the current directory does not matter.
    const auto bin = std::filesystem::canonical("/proc/self/exe").parent_path();
    const std::string program = (bin / "tonvale").string();
    const std::string peer = (bin / "mainwindow_hello_window").string();
    for (const std::string& needed : { program, peer }) {
        if (!std::filesystem::exists(needed)) {
            std::fprintf(stderr, "%s is not built\n", needed.c_str());
            return 1;
        }
    }
    char scratchTemplate[] = "/tmp/tonvale-startup.XXXXXX";
    const std::string scratch = mkdtemp(scratchTemplate);

    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return 1;
    // With -displayfd the server picks a free display itself and writes its number to fd 3, the
    // write end of the pipe.
    const pid_t xvfb = spawn(
        { "Xvfb", "-displayfd", "3", "-noreset", "-nolisten", "tcp", "-screen", "0", "1024x768x24" }, {}, pipeFds[1]);
    // With this copy closed, an Xvfb that dies early ends the pipe, and the read below returns 0
    // at once instead of the poll waiting out its 20 seconds.
    close(pipeFds[1]);
    std::string display;
    pollfd readable { pipeFds[0], POLLIN, 0 };
    char digits[32] = {};
    if (xvfb > 0 && poll(&readable, 1, 20000) == 1) {
        const auto n = read(pipeFds[0], digits, sizeof digits - 1);
        if (n > 0) {
            // The number comes with a newline: "99\n" becomes ":99".
            display.assign(1, ':');
            display.append(digits, std::strcspn(digits, "\n"));
        }
    }
    close(pipeFds[0]);
    xcb_connection_t* x = display.empty() ? nullptr : xcb_connect(display.c_str(), nullptr);
    // xcb_connect reports failure through the connection's error state and not by a null pointer,
    // so both are tested.
    if (!x || xcb_connection_has_error(x)) {
        std::fprintf(stderr, "Xvfb did not start\n");
        stop(xvfb);
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    // Polling for events does not send buffered requests, so without the flush the event selection
    // could still be waiting here when the first window is mapped.
    xcb_flush(x);

    // Home, cache and settings all point into the scratch folder, so the user's own stay out of
    // the measurement.
    const std::vector<std::string> environment { "DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "HOME=" + scratch,
        "XDG_CACHE_HOME=" + scratch + "/cache", "XDG_CONFIG_HOME=" + scratch + "/config",
        "XDG_RUNTIME_DIR=" + scratch };
    const std::vector<std::string> tonvale { program }, bareWindow { peer }, greeting { peer, "--greeting" };
    std::vector<double> mapped, shown, peerMapped, greetingMapped, ratios, greetingRatios;
    bool failed = !startOnce(x, root, tonvale, environment) || !startOnce(x, root, bareWindow, environment, false)
        || !startOnce(x, root, greeting, environment, false);
    for (int i = 0; i < runs && !failed; ++i) {
        const auto start = startOnce(x, root, tonvale, environment);
        const auto bare = startOnce(x, root, bareWindow, environment, false);
        const auto greeted = startOnce(x, root, greeting, environment, false);
        // A run whose program or peer failed says nothing about either: it stops the measurement.
        if (!start || !bare || !greeted) {
            failed = true;
            break;
        }
        mapped.push_back(start->mapped);
        shown.push_back(start->shown);
        peerMapped.push_back(bare->mapped);
        greetingMapped.push_back(greeted->mapped);
        // Divided within one round, so a slow spell of the machine tends to affect both sides. The
        // median of these can differ from the ratio of the two medians.
        ratios.push_back(start->mapped / bare->mapped);
        greetingRatios.push_back(start->mapped / greeted->mapped);
    }
    // Done before the failure check, so a failed measurement also ends the server and removes the
    // folder.
    xcb_disconnect(x);
    stop(xvfb);
    std::filesystem::remove_all(scratch);
    if (failed) {
        std::fprintf(stderr, "the program or the bare Qt window did not show its window\n");
        return 1;
    }
    line("exec to the main window mapped", mapped);
    line("exec to a bare Qt window mapped", peerMapped);
    line("exec to a Qt window with one line of text mapped", greetingMapped);
    std::sort(ratios.begin(), ratios.end());
    std::sort(greetingRatios.begin(), greetingRatios.end());
    std::printf(
        "start-up ratio (window mapped, tonvale / bare Qt window): %.2f (goal <= 1.5)\n", ratios[ratios.size() / 2]);
    std::printf("start-up ratio (window mapped, tonvale / Qt window with one line of text): %.2f\n",
        greetingRatios[greetingRatios.size() / 2]);
    line("exec to the first shown frame (the skin on the screen)", shown);
    // A missed goal is only printed; the exit status stays 0.
    std::printf("goal: first shown frame under 300 ms: %s\n", shown[shown.size() / 2] < 300 ? "met" : "missed");
    return 0;
}
