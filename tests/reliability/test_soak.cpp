// A long recording at real pace with the real program, through the private PulseAudio daemon,
// while the window is dragged about and its buttons are pressed: no sample may be lost.
// TONVALE_SOAK_SECONDS shortens it for local runs (default 600).
#include "support/TestableProgram.h"
#include "support/WavFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPoint>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>

namespace tonvale::test {
namespace {

    constexpr int rate = 44100;

    // The capture reads 125 ms at a time and the read under way when the stop comes still lands
    // in the file; the start is seen through the program's 20 ms state poll and ours, the stop a
    // key press later. 250 ms covers that with scheduling slack; a lost read, an overrun or a
    // stall of the capture thread shows as a larger gap.
    constexpr double boundSeconds = 0.25;

    int soakSeconds()
    {
        bool ok = false;
        const int seconds = qEnvironmentVariableIntValue("TONVALE_SOAK_SECONDS", &ok);
        return ok && seconds > 0 ? seconds : 600;
    }

    TEST(Soak, TenMinutesOfRecordingWhileTheWindowIsDraggedAndPressedLoseNoSample)
    {
        if (const QString missing = missingServices(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString alsaConfig = writeAlsaConfig(dir.path());
        warmUpPulse(alsaConfig);
        const QString target = QDir(dir.path()).filePath(QStringLiteral("soak take.wav"));
        TestableProgram tonvale(dir.path(), alsaConfig, QDir(dir.path()).filePath(QStringLiteral("cache")), target);
        ASSERT_FALSE(tonvale.window().isEmpty());
        // xdotool's first key event on a fresh server can be lost while it sets up its keymap.
        xdotool({ QStringLiteral("key"), QStringLiteral("shift") });

        tonvale.click(recordBar);
        QElapsedTimer recording;
        ASSERT_TRUE(eventually([&] { return tonvale.has(QStringLiteral("iRecordState 2")); }, 20000, 2));
        recording.start();

        const qint64 length = qint64(soakSeconds()) * 1000;
        int drags = 0, presses = 0;
        QPoint away(60, 40);
        while (recording.elapsed() < length - 3000) {
            const QPoint before = tonvale.position();
            tonvale.pressMoveRelease(bareSkin, bareSkin + away);
            ASSERT_TRUE(eventually([&] { return tonvale.position() == before + away; }))
                << "drag " << drags << " left the window at " << tonvale.position().x() << ","
                << tonvale.position().y();
            away = -away;
            ++drags;
            // Pressed, then dragged off before the release: nothing may happen.
            tonvale.pressMoveRelease(glassPlay, glassPlay + QPoint(0, 90));
            tonvale.pressMoveRelease(glassWav, glassWav + QPoint(-80, 0));
            tonvale.click(recordBar);
            presses += 3;
            ASSERT_TRUE(tonvale.running());
            const qint64 next = recording.elapsed() + 2000;
            while (recording.elapsed() < next && recording.elapsed() < length)
                QThread::msleep(50);
        }
        while (recording.elapsed() < length)
            QThread::msleep(20);

        xdotool({ QStringLiteral("key"), QStringLiteral("ctrl+alt+s") });
        const double seconds = double(recording.nsecsElapsed()) / 1e9;
        ASSERT_TRUE(tonvale.waitFor(QStringLiteral("message Tonvale|64|Recording saved as  ") + target, 60000))
            << tonvale.lines().join(u'\n').right(2000).toStdString();

        const QStringList lines = tonvale.lines();
        EXPECT_EQ(lines.filter(QStringLiteral("iRecordState 2")).size(), 1) << "the record bar restarted it";
        // The save dialog only: a GlassWav release that acted would have asked for a file too.
        EXPECT_EQ(
            std::ranges::count_if(lines, [](const QString& l) { return l.startsWith(QStringLiteral("dialog ")); }), 1)
            << lines.join(u'\n').toStdString();
        const WavFacts wav = readWavFacts(target);
        ASSERT_TRUE(wav.valid);
        EXPECT_EQ(wav.rate, rate);
        EXPECT_EQ(wav.channels, 2);
        const double recorded = double(wav.frames) / rate;
        EXPECT_NEAR(recorded, seconds, boundSeconds) << wav.frames << " frames in " << seconds << " s of recording, "
                                                     << drags << " drags, " << presses << " presses";
        std::printf("soak: %.3f s recorded in %.3f s (%+.1f ms), %lld frames, %d drags, %d presses\n", recorded,
            seconds, (recorded - seconds) * 1000, static_cast<long long>(wav.frames), drags, presses);
    }

} // namespace
} // namespace tonvale::test
