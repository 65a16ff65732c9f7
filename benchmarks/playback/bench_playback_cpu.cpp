// CPU time of the play release playing a WAV file through the real sound back end, against aplay
// playing the same file on the same PCM ("default"; point it at a paced device, e.g. the private
// PulseAudio daemon with PULSE_SERVER). Prints both and their ratio (goal: at most 2). A run in
// which either did not play the whole file is discarded with the reason, up to three times.
// Usage: bench_playback_cpu [seconds, default 60]
#include "support/PlaybackRig.h"

#include "forms/Runtime.h"
#include "mci/Mci.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <sys/resource.h>

namespace {

double cpuSeconds(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void writeTone(const QString& path, int seconds)
{
    const std::uint32_t rate = 44100, frames = rate * std::uint32_t(seconds), bytes = frames * 4;
    QByteArray wav("RIFF");
    const auto u32 = [&](std::uint32_t v) { wav.append(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](std::uint16_t v) { wav.append(reinterpret_cast<const char*>(&v), 2); };
    u32(36 + bytes);
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(2);
    u32(rate);
    u32(rate * 4);
    u16(4);
    u16(16);
    wav.append("data");
    u32(bytes);
    wav.reserve(wav.size() + qsizetype(bytes));
    for (std::uint32_t i = 0; i < frames; ++i) {
        const auto sample = std::int16_t(10000 * std::sin(2 * M_PI * 440 * i / rate));
        wav.append(reinterpret_cast<const char*>(&sample), 2);
        wav.append(reinterpret_cast<const char*>(&sample), 2);
    }
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(wav);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    tv::forms::prepareApplication();
    QApplication application(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tone.wav"));
    writeTone(file, seconds);

    tv::mci::useRealAudio();
    tonvale::test::PlaybackRig rig;

    // A run counts only when both players played the whole file at real pace: a peer that failed
    // (no device, a refused format) takes almost no CPU and would make the ratio look good.
    const double least = 0.9 * seconds;
    constexpr int attempts = 3;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        QElapsedTimer wall;
        wall.start();
        const double before = cpuSeconds(RUSAGE_SELF);
        rig.play(file);
        const double tonvaleCpu = cpuSeconds(RUSAGE_SELF) - before;
        const double tonvaleWall = double(wall.elapsed()) / 1000;

        wall.restart();
        const double childrenBefore = cpuSeconds(RUSAGE_CHILDREN);
        QProcess aplay;
        aplay.start(QStringLiteral("aplay"), { QStringLiteral("-q"), file });
        aplay.waitForFinished(-1);
        const double aplayCpu = cpuSeconds(RUSAGE_CHILDREN) - childrenBefore;
        const double aplayWall = double(wall.elapsed()) / 1000;

        const bool aplayFailed = aplay.exitStatus() != QProcess::NormalExit || aplay.exitCode() != 0;
        if (aplayFailed || aplayWall < least || tonvaleWall < least) {
            const QByteArray why = aplay.readAllStandardError().trimmed();
            std::printf("run %d discarded: tonvale played %.2f s; aplay %s with status %d after %.2f s "
                        "(at least %.2f s needed)%s%s\n",
                attempt, tonvaleWall, aplay.exitStatus() == QProcess::NormalExit ? "exited" : "crashed",
                aplay.exitCode(), aplayWall, least, why.isEmpty() ? "" : ": ", why.constData());
            continue;
        }
        std::printf("file: %d s; labels: %s, %s\n", seconds, qPrintable(rig.lengthLabel.Caption()),
            qPrintable(rig.sizeLabel.Caption()));
        std::printf("tonvale play release: %.2f s wall, %.3f s CPU\n", tonvaleWall, tonvaleCpu);
        std::printf("aplay:                %.2f s wall, %.3f s CPU\n", aplayWall, aplayCpu);
        std::printf("CPU ratio tonvale / aplay: %.2f (goal <= 2)\n", tonvaleCpu / std::max(aplayCpu, 0.001));
        return 0;
    }
    std::printf("no valid run in %d attempts\n", attempts);
    return 1;
}
