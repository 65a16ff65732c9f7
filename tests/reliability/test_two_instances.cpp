// Two Tonvale programs at once on one X server, one PulseAudio daemon and one cache folder: the
// second finds both hot keys taken and says so once; both record, each into its own cache file,
// and each saves a whole recording of its own length.
#include "support/TestableProgram.h"
#include "support/WavFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace tonvale::test {
namespace {

    constexpr int rate = 44100;
    // One 125 ms capture read that lands after the stop, plus the state polls and scheduling.
    constexpr double boundSeconds = 0.25;

    QStringList cacheRecordings(const QString& cache)
    {
        QStringList files;
        QDirIterator it(
            QDir(cache).filePath(QStringLiteral("tonvale")), { QStringLiteral("recording-*.wav") }, QDir::Files);
        while (it.hasNext())
            files << it.next();
        files.sort();
        return files;
    }

    // The seconds count has reached `seconds` (the clock's whole seconds may skip one when busy).
    bool waitForCount(const TestableProgram& program, int seconds)
    {
        const QRegularExpression count(QStringLiteral("^Label1 (\\d+) sec$"));
        return eventually([&] {
            for (const QString& line : program.lines())
                if (const auto match = count.match(line); match.hasMatch() && match.captured(1).toInt() >= seconds)
                    return true;
            return false;
        });
    }

    qsizetype countLines(const QStringList& lines, const QString& start)
    {
        return std::ranges::count_if(lines, [&](const QString& l) { return l.startsWith(start); });
    }

    TEST(TwoInstances, TheSecondReportsTheTakenHotKeysAndBothRecordTheirOwnFiles)
    {
        if (const QString missing = missingServices(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QDir root(dir.path());
        ASSERT_TRUE(root.mkpath(QStringLiteral("first")) && root.mkpath(QStringLiteral("second")));
        const QString alsaConfig = writeAlsaConfig(dir.path());
        warmUpPulse(alsaConfig);
        const QString cache = root.filePath(QStringLiteral("cache"));
        const QString firstTarget = root.filePath(QStringLiteral("first take.wav"));
        const QString secondTarget = root.filePath(QStringLiteral("second take.wav"));

        TestableProgram first(root.filePath(QStringLiteral("first")), alsaConfig, cache, firstTarget);
        // Its window shows after its hot keys are grabbed.
        ASSERT_FALSE(first.window().isEmpty());
        TestableProgram second(root.filePath(QStringLiteral("second")), alsaConfig, cache, secondTarget);
        ASSERT_FALSE(second.window().isEmpty());
        ASSERT_TRUE(second.waitFor(
            QStringLiteral("message Hotkey Assign|16|Can not register Hotkeys Cntl+Alt+R and Cntl+Alt+S")));

        // Both open at the same place; the second, on top, is dragged off the first.
        const QPoint shared = second.position();
        second.pressMoveRelease(bareSkin, bareSkin + QPoint(-300, -220));
        ASSERT_TRUE(eventually([&] { return second.position() == shared + QPoint(-300, -220); }));
        xdotool({ QStringLiteral("key"), QStringLiteral("shift") });

        first.click(recordBar);
        QElapsedTimer firstRecording;
        ASSERT_TRUE(eventually([&] { return first.has(QStringLiteral("iRecordState 2")); }, 20000, 2));
        firstRecording.start();
        second.click(recordBar);
        QElapsedTimer secondRecording;
        ASSERT_TRUE(eventually([&] { return second.has(QStringLiteral("iRecordState 2")); }, 20000, 2));
        secondRecording.start();

        QStringList cacheFiles;
        ASSERT_TRUE(eventually([&] { return (cacheFiles = cacheRecordings(cache)).size() == 2; }))
            << cacheFiles.join(u' ').toStdString();
        ASSERT_TRUE(waitForCount(second, 3));

        // The first holds the hot key; the second keeps recording while the first saves.
        xdotool({ QStringLiteral("key"), QStringLiteral("ctrl+alt+s") });
        const double firstSeconds = double(firstRecording.nsecsElapsed()) / 1e9;
        ASSERT_TRUE(first.waitFor(QStringLiteral("message Tonvale|64|Recording saved as  ") + firstTarget));
        EXPECT_FALSE(second.has(QStringLiteral("iRecordState 0")));
        ASSERT_TRUE(waitForCount(second, 6));

        second.click(glassCut);
        const double secondSeconds = double(secondRecording.nsecsElapsed()) / 1e9;
        ASSERT_TRUE(second.waitFor(QStringLiteral("message Tonvale|64|Recording saved as  ") + secondTarget));
        EXPECT_TRUE(cacheRecordings(cache).isEmpty()) << "both cache files are moved into place";

        for (const auto& [target, seconds] :
            { std::pair { firstTarget, firstSeconds }, { secondTarget, secondSeconds } }) {
            SCOPED_TRACE(target.toStdString());
            const WavFacts wav = readWavFacts(target);
            ASSERT_TRUE(wav.valid);
            EXPECT_EQ(wav.rate, rate);
            EXPECT_EQ(wav.channels, 2);
            EXPECT_NEAR(double(wav.frames) / rate, seconds, boundSeconds) << wav.frames << " frames";
            std::printf("%s: %.3f s recorded in %.3f s\n", qPrintable(QFileInfo(target).fileName()),
                double(wav.frames) / rate, seconds);
        }
        EXPECT_EQ(countLines(first.lines(), QStringLiteral("message Hotkey Assign")), 0);
        EXPECT_EQ(countLines(second.lines(), QStringLiteral("message Hotkey Assign")), 1);
    }

} // namespace
} // namespace tonvale::test
