// The record panel and the triggers on a stand-in main window: a host that records what it is
// asked, the simulated sound back end, a settable clock and scripted prompts. The manual recording
// cycle runs beside them on the same state, as in the program.
#pragma once

#include "recorder/AppModule.h"
#include "recorder/RecordingCycle.h"
#include "recorder/RecordingState.h"
#include "recorder/SkinButtonStates.h"
#include "schedule/AutoRecordTriggers.h"
#include "schedule/Form2.h"
#include "schedule/ScheduleHost.h"

#include "forms/CommonDialog.h"
#include "forms/Label.h"
#include "forms/MsgBox.h"
#include "forms/PictureBox.h"
#include "forms/ScriptedPrompts.h"
#include "forms/Timer.h"
#include "mci/Mci.h"
#include "mci/SimulatedAudio.h"
#include "mci/WavReader.h"
#include "system/Clock.h"

#include <QDir>
#include <QTemporaryDir>
#include <QWidget>
#include <chrono>
#include <gtest/gtest.h>

// Label and timer requests change the controls below, where tests read the result; button pictures
// and presses are only noted down.
class FakeMainWindow : public tonvale::ScheduleHost {
public:
    // The main window's places of its labels.
    FakeMainWindow()
    {
        Label1.setBoundsTwips(150, 1005, 1215, 255);
        Label2.setBoundsTwips(150, 765, 1575, 255);
        Label5.setBoundsTwips(150, 1320, 855, 255);
        Label6.setBoundsTwips(150, 1560, 735, 495);
    }
    void setScheduleLabels(const QString& label5, const QString& label6) override
    {
        Label5.setCaption(label5);
        Label6.setCaption(label6);
    }
    int scheduleLabelWidth() const override { return Label6.width(); }
    void clearPlaybackFigures() override
    {
        Label1.setCaption(QString());
        Label2.setCaption(QString());
    }
    void setAlarmTimerEnabled(bool enabled) override { Timer2.setEnabled(enabled); }
    void setStopTimerEnabled(bool enabled) override { Timer3.setEnabled(enabled); }
    void showRecordButtonPicture(const QString& resourceName) override { recordButton = resourceName; }
    // Only the order of presses is logged. Nothing is passed on to the recording cycle, so a test
    // that needs the effect must drive the cycle itself.
    void pressCommand3() override { pressed.push_back(QStringLiteral("Command3")); }
    void pressCommand4() override { pressed.push_back(QStringLiteral("Command4")); }

    // Declared before the controls because each takes its address: members are built in this order
    // and destroyed in reverse.
    QWidget window;
    tv::forms::PictureBox PictureRecord { &window };
    tv::forms::Label Label1 { &window };
    tv::forms::Label Label2 { &window };
    tv::forms::Label Label5 { &window };
    tv::forms::Label Label6 { &window };
    tv::forms::Timer Timer1 { &window };
    tv::forms::Timer Timer2 { &window };
    tv::forms::Timer Timer3 { &window };
    tv::forms::CommonDialog CommonDialog1 { &window };
    QString recordButton;
    std::vector<QString> pressed;
};

class ScheduleFixture : public ::testing::Test {
protected:
    ScheduleFixture()
    {
        // Rescue files land in the home folder; keep them in the test's own folder.
        qputenv("HOME", dir.path().toUtf8());
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        tv::sys::Clock::setSource([this] { return clockNow; });
        for (tv::forms::Timer* timer : { &host.Timer1, &host.Timer2, &host.Timer3 }) {
            timer->setInterval(1000);
            timer->setEnabled(false);
        }
        host.Timer2.setOnClockSeconds(true);
        host.Timer3.setOnClockSeconds(true);
        // What the main window's load step sets.
        panel.Load();
        // The tester's own disks do not decide whether arming asks about room.
        panel.setRoomProbe([](const std::filesystem::path&) { return tonvale::DiskRoom { std::int64_t(1) << 50, 1 }; });
        panel.Text8.setText(path(QStringLiteral("AutoRec.wav")));
        panel.showStartSchedule();
    }
    ~ScheduleFixture() override
    {
        tv::sys::Clock::setSource({});
        qputenv("HOME", savedHome);
        if (savedTemp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTemp);
    }

    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    // Lets time pass on the clock and on the simulated sound device alike.
    void pass(int seconds)
    {
        // The clock moves first, so whatever the sound device sets off while advancing already
        // sees the new time.
        clockNow = clockNow.addSecs(seconds);
        audio->advance(std::chrono::seconds(seconds));
    }

    void passMs(int milliseconds)
    {
        clockNow = clockNow.addMSecs(milliseconds);
        audio->advance(std::chrono::milliseconds(milliseconds));
    }

    // Takes a 12-hour time: setStart(1, 30, 0, true) is 1:30:00 PM. The fourth scroll bar holds 1
    // for AM and 2 for PM.
    void setStart(int hour, int minute, int second, bool pm)
    {
        panel.VScroll1.setValue(std::int16_t(hour));
        panel.VScroll2.setValue(std::int16_t(minute));
        panel.VScroll3.setValue(std::int16_t(second));
        panel.VScroll4.setValue(pm ? 2 : 1);
    }
    void setDuration(int hours, int minutes, int seconds)
    {
        panel.VScroll5.setValue(std::int16_t(hours));
        panel.VScroll6.setValue(std::int16_t(minutes));
        panel.VScroll7.setValue(std::int16_t(seconds));
    }

    // The user closes the panel (close box) after it was opened from GlassTime.
    void closeByUser()
    {
        panel.Show();
        panel.close();
    }
    // The check box is set before the panel is shown and closed, so the choice is in place when
    // the closing code runs.
    void arm(bool activate = true)
    {
        panel.Check1.setValue(activate ? tv::forms::vbChecked : tv::forms::vbUnchecked);
        closeByUser();
    }
    // One tick of each enabled trigger timer, the way the message loop would run them.
    void tick()
    {
        // Timer3 is tested after Timer2's handler has run, so a handler that enables Timer3 gets
        // it served in the same tick. No time passes here; call pass() first to move the clock.
        if (host.Timer2.Enabled())
            triggers.Timer2_Timer();
        if (host.Timer3.Enabled())
            triggers.Timer3_Timer();
    }

    std::vector<QString> messages() const
    {
        std::vector<QString> texts;
        for (const auto& box : prompts.messageBoxes)
            texts.push_back(box.prompt);
        return texts;
    }

    // Gives -1 when the file cannot be opened, which keeps it apart from a recording with zero
    // frames.
    static std::int64_t framesOf(const QString& file)
    {
        auto reader = tv::mci::WavReader::open(file.toStdString());
        return reader ? std::int64_t((*reader)->frames()) : -1;
    }

    const QByteArray savedHome { qgetenv("HOME") };
    const QByteArray savedTemp { qgetenv("TMPDIR") };
    // Set up ahead of the recording objects declared below, which are therefore built with the
    // simulated device in place.
    std::shared_ptr<tv::mci::SimulatedAudio> audio { tv::mci::useSimulatedAudio() };
    // Each test starts at 1:00:00 PM, which is 46800 seconds after midnight.
    QDateTime clockNow { QDate(2024, 3, 1), QTime(13, 0, 0) };
    QTemporaryDir dir;
    tv::forms::ScriptedPrompts prompts;
    FakeMainWindow host;
    tonvale::AppModule module;
    tonvale::RecordingState state;
    tonvale::MciReplies replies;
    tonvale::PlaybackState playback;
    tonvale::SkinButtonStates buttons;
    tonvale::Form2 panel { module, host };
    tonvale::AutoRecordTriggers triggers { state, replies, playback, module,
        [this]() -> tonvale::Form2& { return panel; }, host };
    // The cycle is handed Timer3, which the triggers also use, but not Timer2. The last argument
    // reads Text8 at each call, so a path typed later still counts.
    tonvale::RecordingCycle cycle { state, replies, playback, buttons.iCutState, module,
        tonvale::RecordingControls { host.PictureRecord, host.Label1, host.Label2, host.Label5, host.Label6,
            host.Timer1, host.Timer3, host.CommonDialog1 },
        [this] { return panel.Text8.Text(); } };
};
