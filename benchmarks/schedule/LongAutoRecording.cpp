// A scheduled recording of the longest duration the panel allows (9 h 59 min 59 s), run on the
// settable clock and the simulated capture at full rate into the real WAV writer. Prints the
// resident memory after hour 1 and at the end, and checks the saved file: RF64 past 4 GiB, plain
// WAV under it, and exactly 35999 s of frames. Usage: schedule_long_recording [FOLDER]
#include "recorder/AppModule.h"
#include "recorder/RecordingState.h"
#include "schedule/AutoRecordTriggers.h"
#include "schedule/Form2.h"
#include "schedule/ScheduleHost.h"

#include "forms/Runtime.h"
#include "forms/ScriptedPrompts.h"
#include "mci/SimulatedAudio.h"
#include "mci/WavReader.h"
#include "system/Clock.h"

#include "support/ResidentMemory.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

namespace {

using tv::bench::residentKiB;

// Stands in for the form that would own the timers: it only keeps the two enabled flags, and main
// reads them to decide which trigger to tick and when the run is over.
class Host : public tonvale::ScheduleHost {
public:
    void setScheduleLabels(const QString&, const QString&) override { }
    void setAlarmTimerEnabled(bool enabled) override { alarm = enabled; }
    void setStopTimerEnabled(bool enabled) override { stop = enabled; }
    void showRecordButtonPicture(const QString&) override { }
    void pressCommand3() override { }
    void pressCommand4() override { }
    bool alarm = false;
    bool stop = false;
};

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is constructed, because Qt picks its platform plugin there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    tv::forms::prepareApplication();
    QApplication application(argc, argv);
    QTemporaryDir dir(argc > 1 ? QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("tonvale-XXXXXX"))
                               : QDir::temp().filePath(QStringLiteral("tonvale-XXXXXX")));
    // The cache goes inside the temporary folder, so it is removed together with the recording.
    qputenv("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")).toUtf8());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    // The clock source captures this variable by reference, so adding a second to it in the loop
    // moves the time for all code that asks the Clock.
    QDateTime now(QDate(2024, 3, 1), QTime(21, 0, 0));
    tv::sys::Clock::setSource([&] { return now; });
    auto audio = tv::mci::useSimulatedAudio();
    tv::forms::ScriptedPrompts prompts;

    Host host;
    tonvale::AppModule module;
    tonvale::RecordingState state;
    tonvale::MciReplies replies;
    tonvale::PlaybackState playback;
    tonvale::Form2 panel(module, host);
    tonvale::AutoRecordTriggers triggers(
        state, replies, playback, module, [&]() -> tonvale::Form2& { return panel; }, host);
    panel.Load();
    panel.Text8.setText(dir.filePath(QStringLiteral("long take.wav")));
    panel.VScroll1.setValue(9);
    // The last three values are the duration: 9 * 3600 + 59 * 60 + 59 = 35999 s, the figure the
    // frame check uses.
    panel.VScroll4.setValue(2);
    panel.VScroll5.setValue(9);
    panel.VScroll6.setValue(59);
    panel.VScroll7.setValue(59);
    panel.Check1.setValue(tv::forms::vbChecked);
    panel.Show();
    panel.close();

    const auto started = std::chrono::steady_clock::now();
    long afterHourOne = 0;
    // Runs until both flags are down. One of them must already be up here, after the panel was
    // shown and closed, or the loop body never runs.
    for (int second = 1; host.alarm || host.stop; ++second) {
        // The order matters: time moves first, then the capture delivers that second, and only
        // then do the triggers look at both. The stop flag is read after the alarm tick, so a
        // recording begun by that tick gets its first stop tick in the same second.
        now = now.addSecs(1);
        audio->advance(std::chrono::seconds(1));
        if (host.alarm)
            triggers.Timer2_Timer();
        if (host.stop)
            triggers.Timer3_Timer();
        if (second == 3600)
            afterHourOne = residentKiB();
    }
    const long atEnd = residentKiB();
    const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    const QString file = module.gsAutoRecFile;
    QFile raw(file);
    raw.open(QIODevice::ReadOnly);
    const QByteArray magic = raw.read(4);
    const qint64 bytes = raw.size();
    auto reader = tv::mci::WavReader::open(file.toStdString());
    // An unreadable file counts as zero frames, which fails the exactness check below.
    const std::uint64_t frames = reader ? (*reader)->frames() : 0;
    const bool rightKind = bytes > (qint64(1) << 32) ? magic == "RF64" : magic == "RIFF";
    // 35999 * 44100 = 1587555900 frames; one frame more or less fails.
    const bool exact = frames == std::uint64_t(35999) * 44100;
    std::printf("recorded %llu frames (%s 35999 s), %lld bytes, header %s (%s); resident after hour 1: %ld KiB, at "
                "the end: %ld KiB, growth %ld KiB; %.1f s of wall time; %zu messages\n",
        static_cast<unsigned long long>(frames), exact ? "exactly" : "NOT", static_cast<long long>(bytes),
        magic.constData(), rightKind ? "right" : "WRONG", afterHourOne, atEnd, atEnd - afterHourOne, wallSeconds,
        prompts.messageBoxes.size());
    // Drops the lambda that refers to the local time before that variable goes out of scope.
    tv::sys::Clock::setSource({});
    // Success needs the exact length, the right header and less than 4096 KiB of growth between
    // hour 1 and the end.
    return exact && rightKind && atEnd - afterHourOne < 4096 ? 0 : 1;
}
