// Playing the last saved recording on the offscreen platform with the simulated sound back end:
// the choice of file, the length and size captions, the wait that ends with the playback or
// when something stops it (also a nested play release), and the two hidden stop commands.
#include "playback/Playback.h"
#include "recorder/RecordingState.h"
#include "recorder/SkinButtonStates.h"

#include "support/WavFiles.h"

#include "forms/Form.h"
#include "forms/Label.h"
#include "forms/ScriptedPrompts.h"
#include "mci/Mci.h"
#include "mci/SimulatedAudio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <tuple>

using tonvale::Playback;

namespace {

// A PCM WAV file of 8-bit mono sound at `rate` frames per second with `dataBytes` of sound.
void writeWav(const QString& path, std::uint32_t rate, std::uint32_t dataBytes)
{
    QByteArray samples;
    samples.reserve(qsizetype(dataBytes));
    // Eight-bit WAV samples are unsigned with silence at 128, so the sound switches between 88 and
    // 168 after every eight samples. One byte is one frame, which makes the length dataBytes /
    // rate: 20000 bytes at 8000 Hz last 2.5 seconds.
    for (std::uint32_t i = 0; i < dataBytes; ++i)
        samples.append(char(128 + ((i / 8) % 2 ? 40 : -40)));
    const QByteArray bytes = tonvale::test::pcmWav(rate, 1, 8, samples);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Plays against a simulated sound device whose time moves only through this fixture's timer. The
// play handler waits inside itself while events run, so the timer both drives the sound forward
// and gives a test its chance to act in the middle of a playback.
class PlaybackTest : public ::testing::Test {
protected:
    PlaybackTest()
    {
        // The simulated playback moves on only when told: 100 ms of sound per millisecond of the
        // test while the handler waits.
        clock.setInterval(1);
        QObject::connect(&clock, &QTimer::timeout, [this] {
            // Time passes first and the test's step runs after it, so a step that looks at
            // audio->now() sees the moment just reached.
            audio->advance(std::chrono::milliseconds(100));
            // A copy, since the step may clear or replace itself.
            if (const auto step = duringPlayback)
                step();
        });
        clock.start();
        // Makes the label positions that the tests compare count in pixels.
        host.setScaleMode(tv::forms::vbPixels);
        // Marks the labels, so a test can tell a caption that was left alone from one that was
        // cleared or replaced.
        Label1.setCaption(QStringLiteral("kept 1"));
        Label2.setCaption(QStringLiteral("kept 2"));
    }

    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    // Presses and releases the play button. The call returns when the playback is over or has been
    // stopped, so the expectations after it see the finished state.
    void release()
    {
        buttons.iPlayState = tonvale::Pressed;
        playback.GlassPlay_MouseUp(1, 0, 400, 400);
    }

    // Installed before the playback object below is built. The shared pointer lets the tests
    // advance the same device and read the commands it received.
    std::shared_ptr<tv::mci::SimulatedAudio> audio { tv::mci::useSimulatedAudio() };
    QTemporaryDir dir;
    QTimer clock;
    // Run on each tick of the clock while it is set. A step that should act once has to clear this
    // itself.
    std::function<void()> duringPlayback;
    tv::forms::Form host;
    tv::forms::Label Label1 { &host };
    tv::forms::Label Label2 { &host };
    tonvale::RecordingState state;
    tonvale::MciReplies replies;
    tonvale::PlaybackState mode;
    tonvale::SkinButtonStates buttons;
    tonvale::AppModule module;
    QString panelFile;
    // The callback reads panelFile at the time of the call, so a test can change the path after
    // construction.
    Playback playback { mode, replies, state.sLastSaveFile, buttons.iPlayState, module, Label1, Label2,
        [this] { return panelFile; } };
};

} // namespace

TEST(PlaybackCaptions, FollowTheOneDecimalPattern)
{
    // Milliseconds are divided by 1000 and shown with one decimal. Below one second there is no
    // leading zero, so 400 gives ".4 sec", while 61049 loses its small remainder and gives "61.0
    // sec".
    EXPECT_EQ(Playback::lengthCaption(2500), QStringLiteral("2.5 sec"));
    EXPECT_EQ(Playback::lengthCaption(400), QStringLiteral(".4 sec"));
    EXPECT_EQ(Playback::lengthCaption(0), QStringLiteral(".0 sec"));
    EXPECT_EQ(Playback::lengthCaption(61049), QStringLiteral("61.0 sec"));
    // A KB is 1024 bytes: 20000 / 1024 is 19.53, shown as 19.5.
    EXPECT_EQ(Playback::sizeCaption(20000), QStringLiteral("19.5 KB"));
    EXPECT_EQ(Playback::sizeCaption(1024), QStringLiteral("1.0 KB"));
}

TEST(PlaybackCaptions, ReadTheLeadingNumberOfAReply)
{
    EXPECT_EQ(Playback::leadingNumber(QStringLiteral("2500")), 2500);
    // Leading spaces are skipped and reading stops at the first character that does not belong to
    // the number. A reply without digits gives 0 instead of an error.
    EXPECT_EQ(Playback::leadingNumber(QStringLiteral(" 20000 bytes")), 20000);
    EXPECT_EQ(Playback::leadingNumber(QStringLiteral("12.5")), 12.5);
    EXPECT_EQ(Playback::leadingNumber(QString()), 0);
    EXPECT_EQ(Playback::leadingNumber(QStringLiteral("stopped")), 0);
    EXPECT_EQ(Playback::leadingNumber(QStringLiteral("-")), 0);
}

TEST_F(PlaybackTest, PlaysTheLastManualSaveWithItsLengthAndSize)
{
    const QString file = path(QStringLiteral("my recordings/take 1.wav"));
    QDir().mkpath(path(QStringLiteral("my recordings")));
    // 20000 bytes at 8000 Hz give the 2.5 seconds and the 19.5 KB expected below.
    writeWav(file, 8000, 20000);
    state.sLastSaveFile = file;
    int normalPaints = 0;
    playback.setGlassPlayNormalPainter([&] { ++normalPaints; });

    release();

    EXPECT_EQ(normalPaints, 1);
    EXPECT_EQ(buttons.iPlayState, tonvale::Released);
    EXPECT_EQ(Label1.Caption(), QStringLiteral("2.5 sec"));
    EXPECT_EQ(Label2.Caption(), QStringLiteral("19.5 KB"));
    EXPECT_EQ(Label1.Left(), 10);
    EXPECT_EQ(Label2.Left(), 10);
    auto sent = audio->commands();
    // Seven fixed commands open the exchange, and at least one more comes before the close. The
    // number of mode queries depends on how long the wait lasts, so the middle is not compared.
    ASSERT_GE(sent.size(), 9u);
    // The two length queries have the same text. The time format set before each decides whether
    // the answer is in milliseconds or in bytes, so this order must be kept.
    const std::vector<std::string> opening { "open \"" + file.toStdString() + "\" type waveaudio alias voice1",
        "set voice1 time format ms", "status voice1 length", "set voice1 time format bytes", "status voice1 length",
        "play voice1", "status voice1 mode" };
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 7), opening);
    EXPECT_EQ(sent.back(), "close voice1");
    EXPECT_EQ(audio->commandLog().back().result, 0u);
    EXPECT_NE(mode.sPlayMode, QStringLiteral("playing"));
    // The simulated time has covered the whole sound, so the wait did not end early.
    EXPECT_GE(audio->now(), std::chrono::milliseconds(2500));
}

TEST_F(PlaybackTest, PlaysAnEncodedRecordingWithItsLengthAndFileSize)
{
    for (const auto& [name, kind, rate] : { std::tuple { "take.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 8000 },
             std::tuple { "take.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000 },
             std::tuple { "take.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 8000 },
             std::tuple { "take.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 8000 } }) {
        SCOPED_TRACE(name);
        const QString file = path(QString::fromLatin1(name));
        // rate * 5 / 2 frames are 2.5 seconds at either rate: 20000 at 8000 Hz and 120000 at 48000
        // Hz.
        tonvale::test::writeWav(file.toStdString(), rate, 1, kind, tonvale::test::sine(440, rate, 1, rate * 5 / 2));
        state.sLastSaveFile = file;
        // Without this, the first entry checked below would be the open command of an earlier
        // file.
        audio->clearCommandLog();

        release();

        // Encoders pad to whole frames of their own: up to a tenth of a second here.
        const double seconds = Playback::leadingNumber(Label1.Caption());
        EXPECT_GE(seconds, 2.5) << Label1.Caption().toStdString();
        EXPECT_LE(seconds, 2.6) << Label1.Caption().toStdString();
        // For an encoded recording the size shown is that of the file on disk, not of the decoded
        // sound.
        EXPECT_EQ(Label2.Caption(), Playback::sizeCaption(double(QFileInfo(file).size())));
        EXPECT_EQ(audio->commandLog().front().result, 0u);
        EXPECT_GE(audio->now(), std::chrono::milliseconds(2500));
    }
}

TEST_F(PlaybackTest, NothingPlaysWithoutAnExistingLastRecording)
{
    const QString manual = path(QStringLiteral("manual.wav"));
    writeWav(manual, 8000, 800);
    struct Case {
        const char* name;
        tonvale::Boolean autoLast;
        QString lastSave;
        QString autoFile;
    };
    // In the last case the manual file does exist, but the last save was automatic. The missing
    // automatic file must not be replaced by the manual one.
    const Case cases[] = {
        { "no save yet", tonvale::False, {}, {} },
        { "manual file deleted", tonvale::False, path(QStringLiteral("deleted.wav")), {} },
        { "folder, not a file", tonvale::False, dir.path(), {} },
        { "automatic file deleted", tonvale::True, manual, path(QStringLiteral("AutoRec.wav")) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        audio->clearCommandLog();
        module.gbAutoRecLast = c.autoLast;
        state.sLastSaveFile = c.lastSave;
        module.gsAutoRecFile = c.autoFile;
        release();
        // The file is checked before the device is touched, so not even an open command is sent.
        EXPECT_TRUE(audio->commands().empty());
        EXPECT_EQ(Label1.Caption(), QStringLiteral("kept 1"));
        EXPECT_EQ(buttons.iPlayState, tonvale::Released);
    }
}

TEST_F(PlaybackTest, PlaysTheAutomaticFileWhenTheLastSaveWasAutomatic)
{
    module.gsAutoRecFile = path(QStringLiteral("AutoRec.wav"));
    // The two files differ in length, 1.0 second against a tenth, so the caption shows which one
    // was chosen.
    writeWav(module.gsAutoRecFile, 8000, 8000);
    state.sLastSaveFile = path(QStringLiteral("other.wav"));
    writeWav(state.sLastSaveFile, 8000, 800);
    module.gbAutoRecLast = tonvale::True;
    release();
    EXPECT_EQ(Label1.Caption(), QStringLiteral("1.0 sec"));
    EXPECT_EQ(
        audio->commands().front(), "open \"" + module.gsAutoRecFile.toStdString() + "\" type waveaudio alias voice1");
}

TEST_F(PlaybackTest, AFileThatCannotBePlayedIsToldWithTheReasonAndNothingPlays)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    };
    // The third file is a proper recording cut to 30 bytes, which ends inside its header.
    const Case cases[] = {
        { "notes.wav", "just some text, not a sound\n", "it is not a sound file this program can read." },
        { "empty.wav", "", "it is not a sound file this program can read." },
        { "cut.wav", tonvale::test::pcmWav(8000, 1, 8, QByteArray(800, char(128))).left(30),
            "it is not a sound file this program can read." },
    };
    clock.stop(); // no time passes: the handler must not wait for any
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.sLastSaveFile = path(QString::fromLatin1(c.name));
        QFile file(state.sLastSaveFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        // New prompts for each case, so the message count starts from zero.
        tv::forms::ScriptedPrompts prompts;
        audio->clearCommandLog();

        release();

        ASSERT_EQ(prompts.messageBoxes.size(), 1u);
        EXPECT_EQ(prompts.messageBoxes[0].prompt,
            state.sLastSaveFile + QStringLiteral(" cannot be played: ") + QString::fromLatin1(c.reason));
        // The captions are emptied here, unlike in the case of a missing file, where they stay as
        // they were.
        EXPECT_TRUE(Label1.Caption().isEmpty());
        EXPECT_TRUE(Label2.Caption().isEmpty());
        // The first command is the failing open, and the handler must give up after it and not
        // send a play.
        EXPECT_NE(audio->commandLog().front().result, 0u);
        for (const std::string& command : audio->commands())
            EXPECT_NE(command, "play voice1");
    }
}

TEST_F(PlaybackTest, AStopFromInsideTheWaitEndsIt)
{
    state.sLastSaveFile = path(QStringLiteral("long.wav"));
    writeWav(state.sLastSaveFile, 8000, 8000 * 600); // ten minutes
    duringPlayback = [this] {
        // Does nothing until one second of sound has passed, so the stop comes while the file is
        // really playing. Clearing the step before the click keeps later ticks from sending a
        // second stop.
        if (audio->now() >= std::chrono::milliseconds(1000)) {
            duringPlayback = nullptr;
            playback.Command3_Click();
        }
    };
    release();
    // The file lasts 600 seconds. Ending below 60 shows that the stop ended the wait and not the
    // end of the sound.
    EXPECT_LT(audio->now(), std::chrono::seconds(60));
    const auto sent = audio->commands();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "stop voice1"), 1);
    EXPECT_EQ(sent.back(), "close voice1");
}

TEST_F(PlaybackTest, ANestedPlayReleaseRunsInsideTheWaitAndBothEnd)
{
    state.sLastSaveFile = path(QStringLiteral("take.wav"));
    writeWav(state.sLastSaveFile, 8000, 16000);
    int depth = 0;
    int deepest = 0;
    // From its own timer: a timer does not fire again while its own handler runs.
    duringPlayback = [&] {
        // Cleared at once so that just one nested release is scheduled, although the clock goes on
        // ticking.
        duringPlayback = nullptr;
        // Runs from the event loop of the outer wait, after the clock's handler has returned. The
        // clock can therefore keep moving the sound while the nested release runs, and both waits
        // can end.
        QTimer::singleShot(0, [&] {
            ++depth;
            deepest = std::max(deepest, depth);
            release();
            --depth;
        });
    };
    release();
    const auto log = audio->commandLog();
    const auto opens = std::count_if(log.begin(), log.end(), [](const auto& c) { return c.text.starts_with("open "); });
    const auto closes = std::count_if(log.begin(), log.end(), [](const auto& c) { return c.text == "close voice1"; });
    // The nested release ran, and it ran once: 0 would mean that it never started.
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(closes, 2);
    // The search starts at the second entry to pass over the outer open, which comes first in the
    // log, and so finds the nested one.
    EXPECT_NE(log[std::size_t(std::find_if(
                                  log.begin() + 1, log.end(), [](const auto& c) { return c.text.starts_with("open "); })
                      - log.begin())]
                  .result,
        0u)
        << "the nested open fails: the alias is in use";
}

TEST_F(PlaybackTest, ModeQueryOnAClosedAliasIsFalse)
{
    // The old value is the very one that would count as playing, so the query has to overwrite it.
    // On an alias that is not open the reply is empty and the result code is not "0".
    mode.sPlayMode = QStringLiteral("playing");
    EXPECT_FALSE(playback.IsWavePlaying(QStringLiteral("voice1")));
    EXPECT_EQ(mode.sPlayMode, QString());
    EXPECT_NE(replies.sMciResult, QStringLiteral("0"));
}

TEST_F(PlaybackTest, StopCommandsActOnlyWhenTheirConditionHolds)
{
    struct Case {
        const char* name;
        // A pointer to the member function lets one table cover both commands.
        void (Playback::*command)();
        QString playMode;
        QString lastSave;
        QString panel;
        bool stops;
    };
    // The first command depends on the play mode alone. The second also needs the last saved file
    // to be the one in the panel, compared without regard to case, so REC.WAV and rec.wav match.
    const Case cases[] = {
        { "3 playing", &Playback::Command3_Click, QStringLiteral("playing"), {}, {}, true },
        { "3 stopped", &Playback::Command3_Click, QStringLiteral("stopped"), {}, {}, false },
        { "3 empty", &Playback::Command3_Click, QString(), {}, {}, false },
        { "4 same path in other case", &Playback::Command4_Click, QStringLiteral("playing"),
            QStringLiteral("/home/u/REC.WAV"), QStringLiteral("/home/u/rec.wav"), true },
        { "4 other path", &Playback::Command4_Click, QStringLiteral("playing"), QStringLiteral("/home/u/REC.WAV"),
            QStringLiteral("/home/u/other.wav"), false },
        { "4 same path, not playing", &Playback::Command4_Click, QStringLiteral("stopped"),
            QStringLiteral("/home/u/rec.wav"), QStringLiteral("/home/u/rec.wav"), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        audio->clearCommandLog();
        // The mode is set by hand and no file is opened, so the decision rests on these values and
        // not on the device.
        mode.sPlayMode = c.playMode;
        state.sLastSaveFile = c.lastSave;
        panelFile = c.panel;
        (playback.*c.command)();
        // When the condition holds, a stop and then a close are sent in that order; otherwise the
        // device gets no command.
        const std::vector<std::string> expected
            = c.stops ? std::vector<std::string> { "stop voice1", "close voice1" } : std::vector<std::string> {};
        EXPECT_EQ(audio->commands(), expected);
    }
}
