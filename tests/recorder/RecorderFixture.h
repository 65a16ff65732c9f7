// A host window with the controls the recording cycle works on, the simulated sound back end, a
// settable clock and scripted prompts; pictures are named by the resource they came from.
#pragma once

#include "recorder/AppModule.h"
#include "recorder/RecordingCycle.h"
#include "recorder/RecordingState.h"
#include "recorder/SkinButtonStates.h"

#include "forms/CommonDialog.h"
#include "forms/Label.h"
#include "forms/PictureBox.h"
#include "forms/Resources.h"
#include "forms/ScriptedPrompts.h"
#include "forms/Timer.h"
#include "mci/Mci.h"
#include "mci/SimulatedAudio.h"
#include "system/Clock.h"

#include <QDir>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

// Texts in failure reports as text, not as 2-byte objects.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

class RecorderFixture : public ::testing::Test {
public:
    RecorderFixture()
    {
        clockNow = QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0));
        tv::sys::Clock::setSource([this] { return clockNow; });
        Timer1.setInterval(1000);
        Timer1.setEnabled(false);
        Timer3.setEnabled(false);
        cycle.showRecordButton(QStringLiteral("recordbuttonup"));
    }
    ~RecorderFixture() override { tv::sys::Clock::setSource({}); }

    // Which of the record button's bitmaps it shows, or "" for another picture.
    QString recordButtonPicture() const
    {
        const auto shown = PictureRecord.Picture();
        if (!shown)
            return QStringLiteral("none");
        for (const char* name : { "recordbuttonup", "recordbuttondown", "recordbuttonrecording" }) {
            auto picture = tv::forms::LoadResPicture(QString::fromLatin1(name));
            if (picture && (*picture)->image() == shown->image())
                return QString::fromLatin1(name);
        }
        return {};
    }

    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    std::vector<std::string> commands() const { return audio->commands(); }

    // Starts a manual recording through the start command and forgets the commands it sent.
    void startRecording()
    {
        cycle.Command1_Click();
        ASSERT_EQ(state.iRecordState, tonvale::RecordingState::Recording);
        audio->clearCommandLog();
    }

    std::shared_ptr<tv::mci::SimulatedAudio> audio { tv::mci::useSimulatedAudio() };
    QDateTime clockNow;
    QTemporaryDir dir;
    QWidget host;
    tv::forms::PictureBox PictureRecord { &host };
    tv::forms::Label Label1 { &host };
    tv::forms::Label Label2 { &host };
    tv::forms::Label Label5 { &host };
    tv::forms::Label Label6 { &host };
    tv::forms::Timer Timer1 { &host };
    tv::forms::Timer Timer3 { &host };
    tv::forms::CommonDialog CommonDialog1 { &host };
    tv::forms::ScriptedPrompts prompts;
    tonvale::RecordingState state;
    tonvale::MciReplies replies;
    tonvale::PlaybackState playback;
    tonvale::SkinButtonStates buttons;
    tonvale::AppModule module;
    QString panelFile;
    tonvale::RecordingCycle cycle { state, replies, playback, buttons.iCutState, module,
        tonvale::RecordingControls { PictureRecord, Label1, Label2, Label5, Label6, Timer1, Timer3, CommonDialog1 },
        [this] { return panelFile; } };
};
