// Private sound servers a test starts for itself, so that it may kill them: a headless PipeWire
// server with its session manager (through the script named by TONVALE_TEST_PIPEWIRE_SCRIPT) and
// a PulseAudio daemon with a null source. Each says why when it cannot start, stops what it
// started by pid, and gives the ALSA configuration whose "default" reaches it.
#pragma once

#include "AlsaTestConfig.h"

#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace tv::mci::test {

class SoundServer {
public:
    virtual ~SoundServer() = default;
    // Empty when the server runs, else why it does not.
    virtual std::string start(const fs::path& folder) = 0;
    // Makes ALSA's "default" reach this server, for this process.
    virtual void useAsAlsaDefault(const fs::path& folder) = 0;
    virtual pid_t serverPid() const = 0;
    // The session manager, where the server has one; 0 otherwise.
    virtual pid_t sessionManagerPid() const { return 0; }
};

class PipeWireServer : public SoundServer {
public:
    ~PipeWireServer() override
    {
        if (!m_folder.empty())
            std::system(("bash '" + m_script + "' stop '" + m_folder.string() + "' >/dev/null 2>&1").c_str());
    }

    std::string start(const fs::path& folder) override
    {
        const char* script = std::getenv("TONVALE_TEST_PIPEWIRE_SCRIPT");
        const char* plugins = std::getenv("TONVALE_TEST_PIPEWIRE_PLUGIN_DIR");
        if (!script || !*script || !plugins || !*plugins)
            return "TONVALE_TEST_PIPEWIRE_SCRIPT or TONVALE_TEST_PIPEWIRE_PLUGIN_DIR is not set (no PipeWire)";
        // ALSA unloads a plug-in when its last PCM closes, and PipeWire's library then leaves its
        // start-up allocations in unmapped code, which LeakSanitizer takes for leaks; kept loaded,
        // they are one-time allocations like any other library's.
        static void* const kept
            = ::dlopen((fs::path(plugins) / "libasound_module_pcm_pipewire.so").c_str(), RTLD_NOW | RTLD_NODELETE);
        (void)kept;
        m_script = script;
        m_folder = folder / "pw";
        const std::string command = "bash '" + m_script + "' start '" + m_folder.string() + "' '" + plugins + "' 2>"
            + (folder / "pw.err").string();
        FILE* out = ::popen(command.c_str(), "r");
        if (!out)
            return "the PipeWire script could not be run";
        char line[1024];
        while (std::fgets(line, sizeof line, out)) {
            std::string text(line);
            if (auto equals = text.find('='); equals != std::string::npos)
                m_values[text.substr(0, equals)] = text.substr(equals + 1, text.find_last_not_of('\n') - equals);
        }
        if (::pclose(out) != 0 || !m_values.contains("alsa_config"))
            return "a private PipeWire server did not start: " + readText(folder / "pw.err");
        return {};
    }

    void useAsAlsaDefault(const fs::path&) override
    {
        ::setenv("ALSA_CONFIG_PATH", m_values.at("alsa_config").c_str(), 1);
        snd_config_update_free_global();
    }

    pid_t serverPid() const override { return pid("pipewire_pid"); }
    pid_t sessionManagerPid() const override { return pid("wireplumber_pid"); }
    // The server's runtime folder, for the PipeWire tools.
    fs::path runtimeFolder() const { return fs::path(m_values.at("server")).parent_path(); }

private:
    pid_t pid(const std::string& key) const
    {
        auto found = m_values.find(key);
        return found == m_values.end() ? 0 : static_cast<pid_t>(std::stol(found->second));
    }

    std::string m_script;
    fs::path m_folder;
    std::map<std::string, std::string> m_values;
};

class PulseAudioServer : public SoundServer {
public:
    ~PulseAudioServer() override
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::unsetenv("PULSE_SERVER");
    }

    std::string start(const fs::path& folder) override
    {
        m_socket = folder / "pa.sock";
        m_pid = ::fork();
        if (m_pid < 0)
            return "fork failed";
        if (m_pid == 0) {
            ::setenv("HOME", folder.c_str(), 1);
            ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
            ::dup2(::open("/dev/null", O_WRONLY), STDERR_FILENO);
            const std::string protocol = "module-native-protocol-unix auth-anonymous=1 socket=" + m_socket.string();
            ::execlp("pulseaudio", "pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1", "--use-pid-file=no",
                "-L", protocol.c_str(), "-L",
                "module-null-source source_name=testsrc rate=44100 channels=2 max_latency_msec=20",
                static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (!eventually([&] { return fs::exists(m_socket); }, std::chrono::seconds(10)))
            return "no PulseAudio daemon could be started";
        return {};
    }

    void useAsAlsaDefault(const fs::path& folder) override
    {
        ::setenv("PULSE_SERVER", ("unix:" + m_socket.string()).c_str(), 1);
        // ALSA finds its plug-ins in its own folder when a type names no library.
        useAlsaConfiguration(folder / "asound.conf", "pcm.default { type pulse }\n");
    }

    pid_t serverPid() const override { return m_pid; }

private:
    fs::path m_socket;
    pid_t m_pid = 0;
};

} // namespace tv::mci::test
