// Saving a 2 GB take from the cache onto another file system (/dev/shm) the way the recorder does,
// on a worker thread while the GUI thread's event loop runs, against `cp` of the same file: the
// save's time as a ratio of cp's, and the GUI thread's longest stall, measured as the longest gap
// between the ticks of a 1 ms timer. Run as `mci_save_across [CACHE_DIR] [TARGET_DIR]`.
#include "recorder/MciReplies.h"
#include "recorder/RecordingCommands.h"

#include "mci/Mci.h"
#include "mci/SimulatedAudio.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    namespace fs = std::filesystem;
    std::string cache = ((argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path()) / "tonvale-across-XXXXXX").string();
    std::string target = ((argc > 2 ? fs::path(argv[2]) : fs::path("/dev/shm")) / "tonvale-across-XXXXXX").string();
    if (!::mkdtemp(cache.data()) || !::mkdtemp(target.data()))
        return 1;
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    auto audio = tv::mci::useSimulatedAudio();
    tonvale::MciReplies replies;
    tonvale::sendRecordingCommand(replies, "open new type waveaudio alias capture");
    tonvale::sendRecordingCommand(replies, "record capture");
    // 2 GB at 176400 bytes a second.
    for (int minute = 0; minute < 11340 / 60 + 1; ++minute)
        audio->advance(std::chrono::minutes(1));
    tonvale::sendRecordingCommand(replies, "stop capture");
    fs::path cacheFile;
    for (const auto& entry : fs::recursive_directory_iterator(cache))
        if (entry.is_regular_file())
            cacheFile = entry.path();
    const double gigabytes = double(fs::file_size(cacheFile)) / 1e9;

    std::system("sync");
    qint64 longestStall = 0;
    QElapsedTimer sinceTick;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestStall = std::max(longestStall, sinceTick.elapsed());
        sinceTick.restart();
    });
    tick.start();
    sinceTick.start();
    QElapsedTimer clock;
    clock.start();
    const std::uint32_t error = tonvale::saveCaptureAs(replies, QString::fromStdString(target + "/take.wav"));
    const double ours = double(clock.nsecsElapsed()) / 1e9;
    longestStall = std::max(longestStall, sinceTick.elapsed());
    tick.stop();
    // The same file again, by cp, from the cache file the recording still holds.
    fs::remove(target + "/take.wav");
    std::system("sync");
    clock.restart();
    const int copied = std::system(("cp '" + cacheFile.string() + "' '" + target + "/cp.wav'").c_str());
    const double cp = double(clock.nsecsElapsed()) / 1e9;
    tonvale::sendRecordingCommand(replies, "close capture");

    std::printf("saved %.2f GB across file systems in %.2f s (error %u), cp %.2f s; ratio: %.2f (goal <= 1.1); "
                "longest GUI stall: %lld ms (goal < 50)\n",
        gigabytes, ours, error, cp, ours / cp, static_cast<long long>(longestStall));
    fs::remove_all(cache);
    fs::remove_all(target);
    return error == 0 && copied == 0 ? 0 : 1;
}
