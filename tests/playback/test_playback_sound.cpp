// The play release through the real sound back end: a private ALSA configuration whose "default"
// writes what is played into a raw file over a null PCM, so the file plays as fast as it is fed.
#include "support/PlaybackRig.h"
#include "support/WavFiles.h"

#include "mci/Mci.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

namespace {

bool writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

} // namespace

TEST(PlaybackSound, PlayedFileArrivesByteExactAtTheSinkWithItsLengthAndSize)
{
    QTemporaryDir dir;
    const QString played = dir.filePath(QStringLiteral("played.raw"));
    const QString config = dir.filePath(QStringLiteral("asound.conf"));
    ASSERT_TRUE(writeFile(config,
        QStringLiteral("pcm.default { type file slave.pcm \"silent\" file \"%1\" format \"raw\" }\n"
                       "pcm.silent { type null }\n")
            .arg(played)
            .toUtf8()));
    qputenv("ALSA_CONFIG_PATH", config.toLocal8Bit());
    snd_config_update_free_global();
    tv::mci::useRealAudio();

    // 2.5 seconds at 8000 bytes per second; no two neighbouring samples alike, so a lost, doubled
    // or reordered frame shows.
    QByteArray samples;
    for (std::uint32_t i = 0; i < 10000; ++i) {
        const auto sample = qToLittleEndian(std::int16_t(i * 7919 % 65521 - 32760));
        samples.append(reinterpret_cast<const char*>(&sample), 2);
    }
    ASSERT_EQ(samples.size(), 20000);
    QDir().mkpath(dir.filePath(QStringLiteral("my takes")));
    const QString take = dir.filePath(QStringLiteral("my takes/take 1.wav"));
    ASSERT_TRUE(writeFile(take, tonvale::test::pcmWav(4000, 1, 16, samples)));

    tonvale::test::PlaybackRig rig;
    rig.host.setScaleMode(tv::forms::vbPixels);

    // The wait sleeps until an event; had the end of the playback not woken it, this would.
    bool woken = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        woken = true;
        tv::mci::mciSendString("stop voice1", nullptr, 0);
    });
    guard.start(20000);
    rig.play(take);
    EXPECT_FALSE(woken) << "the end of the playback did not wake the play wait";

    EXPECT_EQ(rig.lengthLabel.Caption(), QStringLiteral("2.5 sec"));
    EXPECT_EQ(rig.sizeLabel.Caption(), QStringLiteral("19.5 KB"));
    EXPECT_EQ(rig.mode.sPlayMode, QStringLiteral("stopped"));
    char reply[128] = "x";
    EXPECT_NE(tv::mci::mciSendString("status voice1 mode", reply, sizeof reply), 0u) << "voice1 was left open";
    QFile sink(played);
    ASSERT_TRUE(sink.open(QIODevice::ReadOnly));
    const QByteArray arrived = sink.readAll();
    ASSERT_GE(arrived.size(), samples.size());
    EXPECT_TRUE(arrived.first(samples.size()) == samples);
    // Whatever follows is the silence that fills the last period.
    EXPECT_EQ(arrived.sliced(samples.size()).count('\0'), arrived.size() - samples.size());
    tv::mci::mciSendString("close all", nullptr, 0);
}
