// What the sound file readers people use make of a file: Python's wave module, soxi and ffprobe,
// each run as a program on it, for tests that check saved files through real readers.
#pragma once

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace tonvale::test {

struct ReaderView {
    // The reader opened the file; `said` holds what it printed either way.
    bool ok = false;
    std::string codec;
    int rate = 0;
    int channels = 0;
    double seconds = 0;
    std::string said;
};

inline std::string shellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Standard output and error of a shell command line, and whether it exited with 0.
inline bool runShell(const std::string& command, std::string& output)
{
    output.clear();
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return false;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline bool haveProgram(const std::string& name)
{
    std::string ignored;
    return runShell("command -v " + shellQuoted(name), ignored);
}

// The standard library's wave module of the system's Python.
inline ReaderView pythonWave(const std::filesystem::path& file)
{
    ReaderView view;
    view.ok
        = runShell("/usr/bin/python3 -c 'import sys, wave\n"
                   "w = wave.open(sys.argv[1])\n"
                   "print(w.getframerate(), w.getnchannels(), w.getnframes() / w.getframerate(), w.getsampwidth())' "
                + shellQuoted(file.string()),
            view.said);
    if (view.ok) {
        int width = 0;
        std::istringstream(view.said) >> view.rate >> view.channels >> view.seconds >> width;
        view.codec = "pcm_s" + std::to_string(width * 8);
    }
    return view;
}

// soxi's file type (wav, flac, opus, vorbis, mp3), rate, channels and duration.
inline ReaderView soxi(const std::filesystem::path& file)
{
    ReaderView view;
    const std::string name = shellQuoted(file.string());
    view.ok = runShell(
        "soxi -t " + name + " && soxi -r " + name + " && soxi -c " + name + " && soxi -D " + name, view.said);
    if (view.ok)
        std::istringstream(view.said) >> view.codec >> view.rate >> view.channels >> view.seconds;
    return view;
}

// ffprobe's codec name, rate, channels and duration of the first audio stream.
inline ReaderView ffprobe(const std::filesystem::path& file)
{
    ReaderView view;
    view.ok = runShell("ffprobe -v error -select_streams a:0 -show_entries stream=codec_name,sample_rate,channels "
                       "-show_entries format=duration -of default=noprint_wrappers=1 "
            + shellQuoted(file.string()),
        view.said);
    if (!view.ok)
        return view;
    std::istringstream lines(view.said);
    std::string line;
    while (std::getline(lines, line)) {
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "codec_name")
            view.codec = value;
        else if (key == "sample_rate")
            view.rate = std::stoi(value);
        else if (key == "channels")
            view.channels = std::stoi(value);
        else if (key == "duration" && value != "N/A")
            view.seconds = std::stod(value);
    }
    view.ok = !view.codec.empty();
    return view;
}

} // namespace tonvale::test
