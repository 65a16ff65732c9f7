// A scheduled recording at real pace through the private PulseAudio daemon of the test run
// (TONVALE_TEST_PULSE_SERVER), whose capture is a 440 Hz sine source loaded for this test.
#include "ScheduleFixture.h"

#include "forms/Files.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <alsa/asoundlib.h>
#include <cmath>
#include <numbers>

namespace {

using tonvale::RecordingState;

QString pactl(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The share of the signal's energy at `hz` (Goertzel over the first channel).
double toneShare(const std::vector<std::int16_t>& samples, int channels, double rate, double hz)
{
    const double w = 2 * std::numbers::pi * hz / rate;
    double s1 = 0, s2 = 0, total = 0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < samples.size(); i += std::size_t(channels), ++n) {
        const double x = samples[i];
        const double s0 = x + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
        total += x * x;
    }
    const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    return total > 0 ? 2 * power / (double(n) * total) : 0;
}

class PulseScheduleTest : public ScheduleFixture {
protected:
    void SetUp() override
    {
        const QByteArray server = qgetenv("TONVALE_TEST_PULSE_SERVER");
        if (server.isEmpty())
            GTEST_SKIP() << "TONVALE_TEST_PULSE_SERVER is not set (no private PulseAudio daemon)";
        qputenv("PULSE_SERVER", server);
        qputenv("XDG_CACHE_HOME", path(QStringLiteral("cache")).toUtf8());
        sineModule = pactl({ QStringLiteral("load-module"), QStringLiteral("module-sine-source"),
            QStringLiteral("source_name=tonvale_tone"), QStringLiteral("rate=44100"),
            QStringLiteral("frequency=440") });
        if (sineModule.isEmpty())
            GTEST_SKIP() << "the sine source could not be loaded into the PulseAudio daemon";
        ASSERT_TRUE(tv::forms::WriteFile(
            path(QStringLiteral("asound.conf")), "pcm.default { type pulse device \"tonvale_tone\" }\n"));
        qputenv("ALSA_CONFIG_PATH", path(QStringLiteral("asound.conf")).toUtf8());
        snd_config_update_free_global();
        tv::sys::Clock::setSource({});
        tv::mci::useRealAudio();
    }
    void TearDown() override
    {
        tv::mci::useRealAudio();
        if (!sineModule.isEmpty())
            pactl({ QStringLiteral("unload-module"), sineModule });
    }
    QString sineModule;
};

TEST_F(PulseScheduleTest, ArmedForNowRecordsTwoSecondsOfTheTone)
{
    host.Timer2.Tick = [this] { triggers.Timer2_Timer(); };
    host.Timer3.Tick = [this] { triggers.Timer3_Timer(); };
    // One second ahead, so that a second boundary passing while arming cannot make it tomorrow.
    const QTime start = tv::sys::Clock::now().time().addSecs(1);
    setStart(start.hour() % 12 == 0 ? 12 : start.hour() % 12, start.minute(), start.second(), start.hour() >= 12);
    setDuration(0, 0, 2);
    arm();
    ASSERT_LE(module.glSecondsToAlarm, 1);

    QEventLoop loop;
    bool started = false;
    QElapsedTimer running;
    double secondsRecording = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!started && state.iRecordState == RecordingState::Recording) {
            started = true;
            running.start();
        }
        if (started && state.iRecordState == RecordingState::Idle) {
            secondsRecording = double(running.elapsed()) / 1000.0;
            loop.quit();
        }
    });
    watch.start(20);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit); // a hang guard, not a speed goal
    loop.exec();

    ASSERT_TRUE(started);
    ASSERT_EQ(state.iRecordState, RecordingState::Idle);
    EXPECT_TRUE(prompts.messageBoxes.empty());
    auto reader = tv::mci::WavReader::open(panel.Text8.Text().toStdString());
    ASSERT_TRUE(reader.has_value());
    auto& wav = **reader;
    EXPECT_EQ(wav.format().sampleRate, 44100u);
    // The stop compares whole seconds of the clock, so the duration is at least the armed 2 s;
    // a loaded machine may tick late, but the file must last as long as the recording ran.
    EXPECT_GE(secondsRecording, 1.9);
    EXPECT_NEAR(double(wav.frames()) / 44100.0, secondsRecording, 0.4);
    std::vector<std::int16_t> samples(wav.frames() * wav.format().channels);
    ASSERT_EQ(std::size_t(wav.read(samples.data(), wav.frames())), wav.frames());
    EXPECT_GT(toneShare(samples, int(wav.format().channels), 44100, 440), 0.8);
}

} // namespace
