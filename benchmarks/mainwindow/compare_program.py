#!/usr/bin/env python3
"""The real program against the command-line tools, driven as a user drives it.

On a private Xvfb with openbox and a private PulseAudio daemon (null source and sink), the test build of the
program (bin/tonvale-testable, which answers its save dialog with a given path and logs its state)
records with Ctrl+Alt+R / Ctrl+Alt+S, once with its window shown (the level meter drawing) and
once minimized, and plays with its Play button, interleaved with arecord and aplay on the same PCM.
The program's CPU is the sum over all its threads, read in nanoseconds from
/proc/PID/task/TID/schedstat every few milliseconds while it works, so that threads which start
and end in between (the capture's, the sound library's) are counted up to their last reading; the
process's own totals in /proc/PID/stat (utime + stime, which keep what ended threads used) are
printed beside it as a check. Wake-ups are context switches, read the same way. The peers' CPU
and context switches come from wait4. A run whose program or peer failed is reported and left
out. Keys go through xdotool with --delay 0. With --threads it also prints each thread's CPU over
the take and its wake-ups per second while recording steadily, threads of one name summed (the
GUI thread as "main"), arecord's sampled the same way. --source chooses what both record: the
null source capped at 20 ms (the default), a null source at the daemon's default latency (blocks
of about two seconds) or a 440 Hz tone (the meter lit). Whatever the harness starts has its
HOME and XDG folders inside its temporary folder.

Usage: compare_program.py BUILD_DIR [SECONDS] [--plays N] [--record-only] [--threads]
                          [--source null|default-latency|tone]
Prints one line per figure; lines with "ratio" are comparisons (goal <= 1.0).
"""
import argparse
import glob
import os
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import wave


def multiarch():
    """The machine's multiarch triplet, as Debian names its library folders."""
    for command in (["dpkg-architecture", "-qDEB_HOST_MULTIARCH"], ["cc", "-print-multiarch"]):
        try:
            triplet = subprocess.run(command, capture_output=True, text=True, check=True).stdout.strip()
        except (OSError, subprocess.CalledProcessError):
            continue
        if triplet:
            return triplet
    return None


def alsa_plugin_folders():
    """Where ALSA's plug-ins live on this machine: the multiarch folder, then the plain one."""
    triplet = multiarch()
    return ([f"/usr/lib/{triplet}/alsa-lib"] if triplet else []) + ["/usr/lib/alsa-lib"]


RATE, CHANNELS = 44100, 2
# The Play button, in window coordinates.
PLAY_BUTTON = (169, 134)


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


# What the private PulseAudio's "testsrc" is: a null source capped at 20 ms (the usual), one at the
# daemon's default latency (blocks of about two seconds, as real inputs deliver), or a 440 Hz tone,
# which keeps the level meter lit.
SOURCES = {
    "null": "module-null-source source_name=testsrc rate=44100 channels=2 max_latency_msec=20",
    "default-latency": "module-null-source source_name=testsrc rate=44100 channels=2",
    "tone": "module-sine-source source_name=testsrc rate=44100 frequency=440",
}


class Services:
    def __init__(self, work, source="null"):
        self.work = work
        self.source = source
        self.processes = []
        # Everything the harness starts keeps its files in the work folder, never the user's home.
        home = os.path.join(work, "services-home")
        self.base = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                         XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_DATA_HOME=os.path.join(home, "data"),
                         XDG_STATE_HOME=os.path.join(home, "state"))
        for folder in ("config", "cache", "data", "state"):
            os.makedirs(os.path.join(home, folder))

    def start(self):
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-noreset", "-nolisten", "tcp",
                                 "-screen", "0", "1024x768x24"], pass_fds=(write_fd,), env=self.base,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        self.processes.append(xvfb)
        with os.fdopen(read_fd) as displays:
            display = displays.readline().strip()
        if not display:
            fail("Xvfb did not start")
        self.display = ":" + display
        # A window manager, so that the window can be minimized as a user does it.
        x_env = dict(self.base, DISPLAY=self.display)
        self.processes.append(subprocess.Popen(["openbox", "--sm-disable"], env=x_env,
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        for _ in range(200):
            check = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=x_env,
                                   capture_output=True, text=True).stdout
            if "window id" in check:
                break
            time.sleep(0.02)
        else:
            fail("openbox did not start")

        pulse = os.path.join(self.work, "pulse")
        os.makedirs(pulse)
        socket = os.path.join(pulse, "pa.sock")
        env = dict(self.base, HOME=pulse, XDG_RUNTIME_DIR=pulse)
        self.processes.append(subprocess.Popen(
            ["pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1", "--use-pid-file=no",
             "-L", f"module-native-protocol-unix auth-anonymous=1 socket={socket}",
             "-L", "module-null-sink sink_name=testsink rate=44100 channels=2",
             "-L", SOURCES[self.source]],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        for _ in range(200):
            if os.path.exists(socket):
                break
            time.sleep(0.02)
        else:
            fail("PulseAudio did not start")
        self.pulse_server = "unix:" + socket
        plugins = [plugin for plugin in (os.path.join(folder, "libasound_module_pcm_pulse.so")
                                         for folder in alsa_plugin_folders()) if os.path.exists(plugin)]
        if not plugins:
            fail("the PulseAudio ALSA plugin (libasound2-plugins) is not installed")
        self.alsa_config = os.path.join(self.work, "asound.conf")
        with open(self.alsa_config, "w") as config:
            config.write(f'pcm_type.pulse {{ lib "{plugins[0]}" }}\n'
                         'pcm.!default { type asym capture.pcm "source" playback.pcm "sink" }\n'
                         'pcm.source { type pulse device "testsrc" }\n'
                         'pcm.sink { type pulse device "testsink" }\n')
        # Playback ends on time only while someone reads the sink's monitor.
        self.processes.append(subprocess.Popen(
            ["parec", "-d", "testsink.monitor", "--latency-msec=20"], env=self.env(),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))

    def env(self, **extra):
        env = dict(self.base, DISPLAY=self.display, PULSE_SERVER=self.pulse_server,
                   ALSA_CONFIG_PATH=self.alsa_config, QT_QPA_PLATFORM="xcb")
        env.pop("WAYLAND_DISPLAY", None)
        env.update(extra)
        return env

    def stop(self):
        for process in reversed(self.processes):
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()


def thread_cpu_ns(pid, seen):
    """Updates seen (tid -> ns on CPU) from every live thread and returns the total."""
    for stat in glob.glob(f"/proc/{pid}/task/*/schedstat"):
        try:
            with open(stat) as source:
                seen[stat] = int(source.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass
    return sum(seen.values())


def process_cpu_s(pid):
    """The process's own user + system time, ended threads included, in seconds."""
    with open(f"/proc/{pid}/stat") as source:
        fields = source.read().rsplit(")", 1)[1].split()
    # utime and stime are the 14th and 15th fields; the 3rd is the first after the name.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class Meter:
    """The program's CPU and context switches over a stretch of time, every thread counted: each
    thread's figures are read at the start and then every time it is sampled, so a thread that
    ends in between keeps its last reading."""

    def __init__(self, pid):
        self.pid = pid
        # tid -> [name, CPU ns, context switches]: at the start, and the latest reading.
        self.first = read_threads(pid, {})
        self.latest = {tid: list(figures) for tid, figures in self.first.items()}
        self.stat_start = process_cpu_s(pid)
        self.begun = time.monotonic()

    def sample(self):
        read_threads(self.pid, self.latest)

    def wait(self, seconds, step=0.005, also=()):
        """Samples (this meter and those in `also`) while `seconds` pass."""
        until = time.monotonic() + seconds
        while time.monotonic() < until:
            for meter in (self, *also):
                meter.sample()
            time.sleep(min(step, max(0.0, until - time.monotonic())))

    def threads(self):
        """{thread name: (CPU seconds, context switches)} since the start, threads of one name summed."""
        named = {}
        for tid, (name, cpu, switches) in self.latest.items():
            _, cpu_then, switches_then = self.first.get(tid, (name, 0, 0))
            total = named.setdefault(name, [0.0, 0])
            total[0] += (cpu - cpu_then) / 1e9
            total[1] += switches - switches_then
        return {name: tuple(figures) for name, figures in named.items()}

    def end(self, stat=True):
        """(CPU seconds, the same from /proc/PID/stat, context switches, wall seconds)."""
        self.sample()
        threads = self.threads().values()
        return (sum(cpu for cpu, _ in threads), process_cpu_s(self.pid) - self.stat_start if stat else None,
                sum(switches for _, switches in threads), time.monotonic() - self.begun)


def read_threads(pid, seen):
    """Updates seen (tid -> [name, CPU ns, context switches]) from every live thread of pid."""
    for task in glob.glob(f"/proc/{pid}/task/*"):
        try:
            with open(f"{task}/schedstat") as source:
                cpu = int(source.read().split()[0])
            name, switches = "?", 0
            with open(f"{task}/status") as source:
                for line in source:
                    if line.startswith("Name:"):
                        name = line.split(None, 1)[1].strip() if len(line.split()) > 1 else "?"
                    elif line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        switches += int(line.split()[1])
        except (OSError, ValueError, IndexError):
            continue
        tid = os.path.basename(task)
        seen[tid] = ["main" if tid == str(pid) else name, cpu, switches]
    return seen


def context_switches(pid, seen):
    for status in glob.glob(f"/proc/{pid}/task/*/status"):
        try:
            with open(status) as source:
                total = 0
                for line in source:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
                seen[status] = total
        except OSError:
            pass
    return sum(seen.values())


def run_peer(arguments, env, threads=None):
    """Runs a peer to its end; returns (cpu seconds, context switches, wall seconds, ok). The
    totals come from wait4; `threads`, when given, receives the sampled figures of each thread."""
    begun = time.monotonic()
    process = subprocess.Popen(arguments, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    meter = Meter(process.pid) if threads is not None else None
    while True:
        pid, status, usage = os.wait4(process.pid, os.WNOHANG if meter else 0)
        if pid:
            break
        meter.sample()
        time.sleep(0.005)
    process.returncode = os.waitstatus_to_exitcode(status)
    wall = time.monotonic() - begun
    if meter:
        threads.update(meter.threads())
    return usage.ru_utime + usage.ru_stime, usage.ru_nvcsw + usage.ru_nivcsw, wall, process.returncode == 0


class Program:
    def __init__(self, build, services, work):
        self.work = work
        self.state = os.path.join(work, "state")
        self.saved = os.path.join(work, "saved.wav")
        self.cache = os.path.join(work, "cache")
        program = os.path.join(build, "bin", "tonvale-testable")
        if not os.path.exists(program):
            fail(f"{program} is not built (configure with -DTONVALE_TESTS=ON)")
        env = services.env(HOME=os.path.join(work, "home"), XDG_CACHE_HOME=self.cache,
                           XDG_CONFIG_HOME=os.path.join(work, "config"),
                           TONVALE_SAVE_AS=self.saved, TONVALE_STATE_FILE=self.state)
        os.makedirs(env["HOME"])
        self.env = services.env()
        self.process = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.wait_for(lambda: "window" in self.log())
        window = next(line.split()[1] for line in self.log().splitlines() if line.startswith("window"))
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=self.env,
                                  capture_output=True, text=True).stdout
        values = dict(line.split("=", 1) for line in geometry.split())
        self.origin = (int(values["X"]), int(values["Y"]))

    def log(self):
        try:
            with open(self.state) as source:
                return source.read()
        except FileNotFoundError:
            return ""

    def wait_for(self, test, limit=20.0, meter=None):
        until = time.monotonic() + limit
        while not test():
            if meter:
                meter.sample()
            if self.process.poll() is not None:
                fail(f"the program ended with status {self.process.returncode}; its log:\n{self.log()}")
            if time.monotonic() > until:
                fail("timed out; the program's log:\n" + self.log())
            time.sleep(0.0005)

    def key(self, keys):
        subprocess.run(["xdotool", "key", "--delay", "0", keys], env=self.env, check=True)

    def click(self, at):
        x, y = self.origin[0] + at[0], self.origin[1] + at[1]
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "--delay", "0", "1"], env=self.env, check=True)

    def window(self):
        return next(line.split()[1] for line in self.log().splitlines() if line.startswith("window"))

    def minimize(self, minimized):
        if minimized:
            subprocess.run(["xdotool", "windowminimize", "--sync", self.window()], env=self.env, check=True)
        else:
            subprocess.run(["xdotool", "windowmap", "--sync", self.window()], env=self.env, check=True)
            subprocess.run(["xdotool", "windowactivate", "--sync", self.window()], env=self.env)

    def recordings(self):
        return set(glob.glob(os.path.join(self.cache, "tonvale", "*.wav")))

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()


def settled_frames(path):
    """Frames in a recording file, read only once its size holds still on a whole frame, so a
    write in progress is never taken for captured sound."""
    last = -1
    while True:
        try:
            with open(path, "rb") as source:
                head = source.read(4096)
                size = os.fstat(source.fileno()).st_size
        except FileNotFoundError:
            return 0
        at = head.find(b"data")
        data = max(0, size - (at + 8)) if at >= 0 else 0
        if size == last and data % (2 * CHANNELS) == 0:
            return data // (2 * CHANNELS)
        last = size
        time.sleep(0.0002)


def write_wav(path, seconds):
    with wave.open(path, "wb") as out:
        out.setnchannels(CHANNELS)
        out.setsampwidth(2)
        out.setframerate(RATE)
        frame = struct.pack("<hh", 1000, -1000)
        out.writeframes(frame * int(RATE * seconds))


def line(name, values, unit):
    print(f"{name}: median {statistics.median(values):.3f} {unit} (min {min(values):.3f}, max {max(values):.3f}, n={len(values)})")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("seconds", nargs="?", type=float, default=20)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--plays", type=int, default=20, help="plays in a row for the worst-case check")
    parser.add_argument("--play-seconds", type=float, default=3)
    parser.add_argument("--record-only", action="store_true", help="only the recordings and arecord")
    parser.add_argument("--source", choices=sorted(SOURCES), default="null",
                        help="what the recordings record: a null source at 20 ms, one at the default latency, a tone")
    parser.add_argument("--threads", action="store_true", help="also each thread's CPU and wake-ups while recording")
    args = parser.parse_args()
    for tool in ("Xvfb", "openbox", "xprop", "pulseaudio", "parec", "xdotool", "arecord", "aplay"):
        if not shutil.which(tool):
            fail(f"{tool} is not installed")

    work = tempfile.mkdtemp(prefix="tonvale-program.")
    services = Services(work, args.source)
    program = None
    try:
        services.start()
        env = services.env()
        # The first stream after the daemon starts stalls for a while; keep that out of the figures.
        subprocess.run(["arecord", "-q", "-D", "default", "-f", "S16_LE", "-r", "44100", "-c", "2", "-d", "1",
                        "/dev/null"], env=env)
        program = Program(os.path.abspath(args.build), services, work)
        time.sleep(0.5)

        shown = {"ratio": [], "cpu": [], "stat": [], "wakeups": []}
        minimized = {"ratio": [], "cpu": [], "stat": [], "wakeups": []}
        theirs_rec, their_rec_wakeups, hotkey, to_dialog = [], [], [], []
        # Per run: {thread name: (CPU s over the take, wake-ups per second while steady)}.
        per_thread = {"window shown": [], "window minimized": [], "arecord": []}
        play_ratio, ours_play, theirs_play, our_wakeups, their_wakeups = [], [], [], [], []
        long_file = os.path.join(work, "long.wav")
        write_wav(long_file, args.seconds)
        for run in range(args.runs):
            # Recording: Ctrl+Alt+R, SECONDS, Ctrl+Alt+S; the save dialog answers itself. Once with
            # the window shown, once minimized, then arecord for as long.
            takes = []
            for hidden in (False, True):
                program.minimize(hidden)
                time.sleep(0.5)
                before = program.recordings()
                meter = Meter(program.process.pid)
                program.key("ctrl+alt+r")
                pressed = time.monotonic()
                program.wait_for(lambda: program.recordings() - before, meter=meter)
                (path,) = program.recordings() - before
                program.wait_for(lambda: settled_frames(path) > 0, meter=meter)
                grown = time.monotonic()
                if not hidden:
                    hotkey.append((grown - pressed - settled_frames(path) / RATE) * 1000)
                # Wake-ups while it records steadily, past the start and before the stop.
                steady = Meter(program.process.pid)
                meter.wait(max(0.0, args.seconds - (time.monotonic() - pressed)), also=(steady,))
                _, _, steady_switches, steady_wall = steady.end(stat=False)
                steady_threads = steady.threads()
                dialogs = program.log().count("dialog")
                program.key("ctrl+alt+s")
                stopped = time.monotonic()
                program.wait_for(lambda: program.log().count("dialog") > dialogs, meter=meter)
                if not hidden:
                    to_dialog.append((time.monotonic() - stopped) * 1000)
                program.wait_for(lambda: os.path.exists(program.saved) and not (program.recordings() - before),
                                 meter=meter)
                cpu, stat, _, _ = meter.end()
                threads = {name: (thread_cpu, steady_threads.get(name, (0, 0))[1] / steady_wall)
                           for name, (thread_cpu, _) in meter.threads().items()}
                takes.append((cpu, stat, steady_switches / steady_wall, threads))
                os.remove(program.saved)
            program.minimize(False)
            begun = time.monotonic()
            their_threads = {}
            cpu, switches, wall, ok = run_peer(["arecord", "-q", "-D", "default", "-f", "S16_LE", "-r", "44100", "-c",
                                                "2", "-d", str(int(args.seconds)), os.path.join(work, "arecord.wav")],
                                               env, their_threads)
            if not ok or wall < args.seconds * 0.9:
                print(f"run {run + 1}: arecord failed or ended early ({wall:.2f} s); left out", file=sys.stderr)
            else:
                theirs_rec.append(cpu)
                their_rec_wakeups.append(switches / wall)
                for figures, (ours, stat, wakeups, _) in zip((shown, minimized), takes):
                    figures["ratio"].append(ours / max(cpu, 1e-6))
                    figures["cpu"].append(ours)
                    figures["stat"].append(stat)
                    figures["wakeups"].append(wakeups)
                per_thread["window shown"].append(takes[0][3])
                per_thread["window minimized"].append(takes[1][3])
                per_thread["arecord"].append({name: (thread_cpu, thread_switches / wall)
                                              for name, (thread_cpu, thread_switches) in their_threads.items()})
            if args.record_only:
                continue

            # Playback of a SECONDS-long file through the Play button (the last saved name).
            shutil.copyfile(long_file, program.saved)
            seen, switches = {}, {}
            start_cpu = thread_cpu_ns(program.process.pid, seen)
            start_switches = context_switches(program.process.pid, switches)
            threads = len(os.listdir(f"/proc/{program.process.pid}/task"))
            begun = time.monotonic()
            program.click(PLAY_BUTTON)
            program.wait_for(lambda: len(os.listdir(f"/proc/{program.process.pid}/task")) > threads, 5)
            while len(os.listdir(f"/proc/{program.process.pid}/task")) > threads:
                thread_cpu_ns(program.process.pid, seen)
                context_switches(program.process.pid, switches)
                if time.monotonic() - begun > args.seconds * 2 + 10:
                    fail("the playback did not end")
                time.sleep(0.05)
            wall = time.monotonic() - begun
            ours = (sum(seen.values()) - start_cpu) / 1e9
            ours_switches = (sum(switches.values()) - start_switches) / wall
            cpu, peer_switches, peer_wall, ok = run_peer(["aplay", "-q", "-D", "default", long_file], env)
            if not ok or peer_wall < args.seconds * 0.9 or wall < args.seconds * 0.9:
                print(f"run {run + 1}: a playback failed or ended early (ours {wall:.2f} s, aplay {peer_wall:.2f} s); "
                      "left out", file=sys.stderr)
            else:
                ours_play.append(ours)
                theirs_play.append(cpu)
                play_ratio.append(ours / max(cpu, 1e-6))
                our_wakeups.append(ours_switches)
                their_wakeups.append(peer_switches / peer_wall)

        if not shown["ratio"]:
            fail("no run had both the program and arecord succeed")
        for name, figures in (("window shown", shown), ("window minimized", minimized)):
            print(f"recording CPU ratio (tonvale / arecord, {args.seconds:.0f} s, {name}): "
                  f"{statistics.median(figures['ratio']):.2f} (goal <= 1.0)")
        line("arecord CPU to record", theirs_rec, "s")
        for name, figures in (("window shown", shown), ("window minimized", minimized)):
            line(f"tonvale CPU to record, {name}", figures["cpu"], "s")
            line(f"tonvale CPU to record, {name}, from /proc/PID/stat", figures["stat"], "s")
            line(f"tonvale wake-ups per second while recording, {name}", figures["wakeups"], "/s")
        line("arecord wake-ups per second while recording", their_rec_wakeups, "/s")
        line("Ctrl+Alt+R to the first captured sample", hotkey, "ms")
        line("Ctrl+Alt+S to the save dialog", to_dialog, "ms")
        if args.threads:
            for name, runs in per_thread.items():
                for thread in sorted({thread for figures in runs for thread in figures}):
                    cpu = statistics.median(figures.get(thread, (0, 0))[0] for figures in runs)
                    wakeups = statistics.median(figures.get(thread, (0, 0))[1] for figures in runs)
                    print(f"thread {thread!r} of {name}: median {cpu:.4f} s CPU, {wakeups:.1f} wake-ups/s")
        if args.record_only:
            return

        # Many short plays in a row: the worst shows a play that spins.
        short_file = os.path.join(work, "short.wav")
        write_wav(short_file, args.play_seconds)
        worst = []
        for _ in range(args.plays):
            shutil.copyfile(short_file, program.saved)
            seen = {}
            start_cpu = thread_cpu_ns(program.process.pid, seen)
            threads = len(os.listdir(f"/proc/{program.process.pid}/task"))
            program.click(PLAY_BUTTON)
            program.wait_for(lambda: len(os.listdir(f"/proc/{program.process.pid}/task")) > threads, 5)
            while len(os.listdir(f"/proc/{program.process.pid}/task")) > threads:
                thread_cpu_ns(program.process.pid, seen)
                time.sleep(0.05)
            worst.append((sum(seen.values()) - start_cpu) / 1e9)
            time.sleep(0.2)

        if not play_ratio:
            fail("no run had both the program and aplay succeed")
        print(f"playback CPU ratio (tonvale / aplay, {args.seconds:.0f} s): {statistics.median(play_ratio):.2f} (goal <= 1.0)")
        print(f"playback wake-up ratio (tonvale / aplay): {statistics.median(our_wakeups) / max(statistics.median(their_wakeups), 1e-6):.2f} (goal <= 1.0)")
        line("tonvale CPU to play", ours_play, "s")
        line("aplay CPU to play", theirs_play, "s")
        line("tonvale wake-ups per second while playing", our_wakeups, "/s")
        line("aplay wake-ups per second while playing", their_wakeups, "/s")
        print(f"worst CPU of {args.plays} plays of {args.play_seconds:.0f} s: {max(worst):.3f} s "
              f"(median {statistics.median(worst):.3f} s)")
    finally:
        if program:
            program.stop()
        services.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
