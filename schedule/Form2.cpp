/*
 * Lets the user choose a start time, a duration and a target file, and arms an unattended
 * recording when the user closes the panel with the box ticked. The seven time fields each pair a
 * text box with a spinner: typing sets the spinner, a spinner change rewrites the text, and
 * m_typing and m_showing stop the two from answering each other. Closing leads to applySettings,
 * which asks its questions first and then has SetAlarm turn the clock and the start time into a
 * wait in seconds. The results go into the shared AppModule, and the timers are switched through
 * ScheduleHost.
 */
#include "schedule/Form2.h"

#include "recorder/RecordingCommands.h"
#include "recorder/RecordingCycle.h"
#include "schedule/ScheduleRoom.h"

#include "forms/App.h"
#include "forms/Files.h"
#include "forms/Format.h"
#include "forms/MsgBox.h"
#include "forms/Runtime.h"
#include "mci/CacheFolder.h"
#include "mci/CaptureDevice.h"
#include "mci/SavedFormat.h"
#include "mci/WavWriter.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QValidator>
#include <algorithm>

namespace tonvale {

using namespace tv::forms;

namespace {

    constexpr std::int32_t secondsPerHalfDay = 43200;
    constexpr std::int32_t secondsPerDay = 86400;

    // The number that a field's characters spell: leading blanks skipped, digits read up to the
    // first other character; a field without digits counts as 0.
    std::int32_t fieldValue(QStringView field)
    {
        std::int32_t value = 0;
        qsizetype i = 0;
        while (i < field.size() && field[i] == QLatin1Char(' '))
            ++i;
        // isDigit() also accepts the digits of other scripts, for which subtracting '0' would give
        // a wrong value, so only ASCII digits count.
        for (; i < field.size() && field[i].isDigit() && field[i].unicode() < 128; ++i)
            value = value * 10 + (field[i].unicode() - '0');
        return value;
    }

    // The top value may be the larger one, so code that needs the lower or upper limit takes the
    // min or max of both ends. Both step sizes are 1, as the fields count in single units.
    void setRange(VScrollBar& bar, std::int16_t top, std::int16_t bottom)
    {
        bar.setMin(top);
        bar.setMax(bottom);
        bar.setSmallChange(1);
        bar.setLargeChange(1);
    }

    QString twoDigits(std::int16_t value)
    {
        return Format(value, QStringLiteral("00"));
    }

    // What a field of the panel lets the user type: one or two digits up to the spinner's top
    // value, or for the half of the day the beginning of "AM" or "PM" in either case.
    class FieldValidator : public QValidator {
    public:
        FieldValidator(const VScrollBar& bar, bool halfOfDay, QObject* parent)
            : QValidator(parent)
            , m_bar(bar)
            , m_halfOfDay(halfOfDay)
        {
        }

        // Intermediate lets the user go on typing, while Invalid makes the line edit refuse the
        // keystroke. For the hour (12 down to 1), "0" is Intermediate because "05" may follow, "7"
        // is Acceptable and "13" is Invalid.
        State validate(QString& input, int&) const override
        {
            // An empty field is tolerated so that the old digits can be deleted before new ones
            // are typed.
            if (input.isEmpty())
                return Intermediate;
            if (m_halfOfDay) {
                const QString upper = input.toUpper();
                const bool known = upper == QLatin1String("A") || upper == QLatin1String("AM")
                    || upper == QLatin1String("P") || upper == QLatin1String("PM");
                return known ? Acceptable : Invalid;
            }
            if (input.size() > 2 || !std::all_of(input.begin(), input.end(), [](QChar c) {
                    return c.unicode() >= '0' && c.unicode() <= '9';
                }))
                return Invalid;
            const int value = input.toInt();
            if (value > std::max(m_bar.Min(), m_bar.Max()))
                return Invalid;
            // The lower limit is found with min because the spinners run upside down, with Min()
            // holding the top value.
            return value < std::min(m_bar.Min(), m_bar.Max()) ? Intermediate : Acceptable;
        }

        // The spinner value that an acceptable text stands for.
        std::int16_t valueOf(const QString& text) const
        {
            // Expects a text that validate() accepted, so the first letter decides: "p" or "PM"
            // gives 2, and "a" or "AM" gives 1.
            if (m_halfOfDay)
                return text.startsWith(QLatin1Char('P'), Qt::CaseInsensitive) ? 2 : 1;
            return std::int16_t(text.toInt());
        }

    private:
        // Kept as a reference, so each check uses the range the spinner has at that moment.
        const VScrollBar& m_bar;
        bool m_halfOfDay;
    };

} // namespace

Form2::Form2(AppModule& module, ScheduleHost& host)
    : Frame1(this)
    , Frame2(this)
    , Text1(&Frame2)
    , Text2(&Frame2)
    , Text3(&Frame2)
    , Text4(&Frame2)
    , VScroll1(&Frame2)
    , VScroll2(&Frame2)
    , VScroll3(&Frame2)
    , VScroll4(&Frame2)
    , Text5(&Frame1)
    , Text6(&Frame1)
    , Text7(&Frame1)
    , VScroll5(&Frame1)
    , VScroll6(&Frame1)
    , VScroll7(&Frame1)
    , Frame3(this)
    , Frame4(this)
    , Command1(&Frame3)
    , Text8(&Frame3)
    , Check1(&Frame4)
    , Label1(&Frame2)
    , Label2(&Frame2)
    , Label3(&Frame2)
    , Label4(&Frame2)
    , Label5(&Frame1)
    , Label6(&Frame1)
    , Label7(&Frame1)
    , CommonDialog1(this)
    , m_module(module)
    , m_host(host)
{
    VScroll1.Change = [this] { VScroll1_Change(); };
    VScroll2.Change = [this] { VScroll2_Change(); };
    VScroll3.Change = [this] { VScroll3_Change(); };
    VScroll4.Change = [this] { VScroll4_Change(); };
    VScroll5.Change = [this] { VScroll5_Change(); };
    VScroll6.Change = [this] { VScroll6_Change(); };
    VScroll7.Change = [this] { VScroll7_Change(); };
    Command1.Click = [this] { Command1_Click(); };
    // The design fills the boxes first; makeFieldsTypeable then adds the validators, the event
    // filter and the slots that answer typing.
    applyDesign();
    makeFieldsTypeable();
}

// Ties each time box to its spinner and to the handler that rewrites the box from that spinner.
// The list is built anew on each call but refers to the form's own controls, so a slot may keep
// the spinner it finds here after the list is gone.
std::array<Form2::Field, 7> Form2::fields()
{
    return { { { Text1, VScroll1, [this] { VScroll1_Change(); } }, { Text2, VScroll2, [this] { VScroll2_Change(); } },
        { Text3, VScroll3, [this] { VScroll3_Change(); } }, { Text4, VScroll4, [this] { VScroll4_Change(); } },
        { Text5, VScroll5, [this] { VScroll5_Change(); } }, { Text6, VScroll6, [this] { VScroll6_Change(); } },
        { Text7, VScroll7, [this] { VScroll7_Change(); } } } };
}

void Form2::makeFieldsTypeable()
{
    for (const Field& field : fields()) {
        QLineEdit* edit = field.box.lineEdit();
        // Text4 is recognised by its address, as the only field that takes letters. The line edit
        // is the validator's parent and deletes it.
        auto* validator = new FieldValidator(field.bar, &field.box == &Text4, edit);
        field.box.setLocked(false);
        edit->setMaxLength(2);
        edit->setValidator(validator);
        edit->installEventFilter(this);
        // A typed value (or one a reader sets) goes to the spinner at once, so the schedule reads
        // what the field shows;
        // the field keeps the user's digits until the user leaves it, then shows the value as the
        // spinner's change does.
        QObject::connect(edit, &QLineEdit::textChanged, this, [this, &bar = field.bar, edit, validator] {
            // This text was just written from the spinner by showText, so there is nothing to send
            // back.
            if (m_showing)
                return;
            // validate() takes its text by non-const reference, so it works on a copy.
            QString text = edit->text();
            int position = 0;
            // With an empty field, or "0" as the hour, the spinner keeps the last acceptable
            // value.
            if (validator->validate(text, position) != QValidator::Acceptable)
                return;
            // Setting the spinner runs its Change handler, which would rewrite the box in the
            // middle of typing. A minute "5" on its way to "57" would become "05", and the
            // two-character limit would then refuse the 7.
            m_typing = true;
            bar.setValue(validator->valueOf(text));
            m_typing = false;
        });
        // Turns a typed "5" into "05", or "p" into "PM", on leaving the field. Qt holds this
        // signal back while the text is not acceptable, so an emptied field stays empty until
        // applySettings shows the values again.
        QObject::connect(edit, &QLineEdit::editingFinished, this, field.show);
    }
}

// Watches the line edits of the seven time fields. Focus events are passed on after the text is
// selected; plain Up and Down keys are used up here to step the spinner.
bool Form2::eventFilter(QObject* watched, QEvent* event)
{
    // A field reached by the keyboard, or focused as the panel opens, is typed over.
    if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason) {
        // A mouse click is left out above because it places the cursor where the user wants it.
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            edit->selectAll();
        return Form::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return Form::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const int step = key->key() == Qt::Key_Up ? 1 : key->key() == Qt::Key_Down ? -1 : 0;
    // Arrow keys on the numeric keypad carry KeypadModifier and must still count as plain arrows.
    // With Shift, Ctrl or Alt the key keeps its usual meaning.
    if (step == 0 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return Form::eventFilter(watched, event);
    for (const Field& field : fields()) {
        if (field.box.lineEdit() != watched)
            continue;
        field.bar.setValue(std::int16_t(field.bar.Value() + step));
        // Called directly as well as through Change: if the spinner's value stays the same, the
        // box may still hold half-typed text that has to be replaced.
        field.show();
        field.box.lineEdit()->selectAll();
        // Returning true keeps the key from the line edit.
        return true;
    }
    return Form::eventFilter(watched, event);
}

// The path by which spinner values reach the time boxes. It does nothing while the value comes
// from typing, so the user's own digits stay in place.
void Form2::showText(TextBox& box, const QString& text)
{
    if (m_typing)
        return;
    // setText emits textChanged at once, inside this call, so the flag needs to cover only this
    // one line for the slot to ignore it.
    m_showing = true;
    box.setText(text);
    m_showing = false;
}

// Places and names the controls, sets the spinner ranges and fills the boxes. Bounds are left,
// top, width and height in twips (1440 to the inch), relative to the containing frame or form:
// Frame1 ends at 3000 + 2055 = 5055, which leaves a margin of 120 in the client width of 5175.
void Form2::applyDesign()
{
    setCaption(QStringLiteral("Tonvale - Record Panel"));
    setBorderStyle(vbFixedDialog);
    setClientSizeTwips(5175, 2610);

    Frame2.setCaption(QStringLiteral("Set Recording Time"));
    Frame2.setBoundsTwips(120, 100, 2775, 1575);
    Label1.setCaption(QStringLiteral("hr"));
    Label1.setBoundsTwips(240, 240, 255, 255);
    Label2.setCaption(QStringLiteral("min"));
    Label2.setBoundsTwips(840, 240, 375, 255);
    Label3.setCaption(QStringLiteral("sec"));
    Label3.setBoundsTwips(1440, 240, 375, 255);
    Label4.setCaption(QStringLiteral("AM/PM"));
    Label4.setBoundsTwips(1920, 240, 615, 255);
    Text1.setBoundsTwips(120, 480, 495, 285);
    Text2.setBoundsTwips(720, 480, 495, 285);
    Text3.setBoundsTwips(1320, 480, 495, 285);
    Text4.setBoundsTwips(1920, 480, 495, 285);
    VScroll1.setBoundsTwips(240, 840, 255, 615);
    VScroll2.setBoundsTwips(840, 840, 255, 615);
    VScroll3.setBoundsTwips(1440, 840, 255, 615);
    VScroll4.setBoundsTwips(2040, 840, 255, 615);

    Frame1.setCaption(QStringLiteral("Set Recording Duration"));
    Frame1.setBoundsTwips(3000, 100, 2055, 1575);
    Label5.setCaption(QStringLiteral("hrs"));
    Label5.setBoundsTwips(240, 240, 375, 255);
    Label6.setCaption(QStringLiteral("mins"));
    Label6.setBoundsTwips(840, 240, 495, 255);
    Label7.setCaption(QStringLiteral("secs"));
    Label7.setBoundsTwips(1440, 240, 495, 255);
    Text5.setBoundsTwips(120, 480, 495, 285);
    Text6.setBoundsTwips(720, 480, 495, 285);
    Text7.setBoundsTwips(1320, 480, 495, 285);
    VScroll5.setBoundsTwips(240, 840, 255, 615);
    VScroll6.setBoundsTwips(840, 840, 255, 615);
    VScroll7.setBoundsTwips(1440, 840, 255, 615);

    Frame3.setCaption(QStringLiteral("Save As"));
    Frame3.setBoundsTwips(120, 1790, 2775, 735);
    Command1.setCaption(QStringLiteral("File"));
    Command1.setBoundsTwips(120, 260, 735, 350);
    Text8.setBoundsTwips(880, 290, 1815, 285);

    Frame4.setCaption(QStringLiteral("AutoRecord"));
    Frame4.setBoundsTwips(3000, 1790, 2055, 735);
    Check1.setCaption(QStringLiteral("Activate"));
    Check1.setBoundsTwips(120, 290, 1335, 255);
    Check1.setValue(vbUnchecked);

    // The user can change the target only through Command1, because a name typed here would bypass
    // the checks in Command1_Click.
    Text8.setLocked(true);

    setClosesOnEnterAndEscape(true);
    // Names for screen readers and tool tips, where a control has no caption of its own.
    struct Named {
        Control* control;
        QWidget* focused;
        const char* name;
    };
    const Named named[] = {
        { &Text1, Text1.lineEdit(), "Start hour" },
        { &VScroll1, VScroll1.scrollBar(), "Start hour" },
        { &Text2, Text2.lineEdit(), "Start minute" },
        { &VScroll2, VScroll2.scrollBar(), "Start minute" },
        { &Text3, Text3.lineEdit(), "Start second" },
        { &VScroll3, VScroll3.scrollBar(), "Start second" },
        { &Text4, Text4.lineEdit(), "AM or PM" },
        { &VScroll4, VScroll4.scrollBar(), "AM or PM" },
        { &Text5, Text5.lineEdit(), "Duration hours" },
        { &VScroll5, VScroll5.scrollBar(), "Duration hours" },
        { &Text6, Text6.lineEdit(), "Duration minutes" },
        { &VScroll6, VScroll6.scrollBar(), "Duration minutes" },
        { &Text7, Text7.lineEdit(), "Duration seconds" },
        { &VScroll7, VScroll7.scrollBar(), "Duration seconds" },
        { &Text8, Text8.lineEdit(), "Target file" },
    };
    // The tool tip belongs to the whole control, but the accessible name goes to the inner Qt
    // widget that takes the focus, since that is the one a screen reader announces.
    for (const Named& n : named) {
        n.control->setToolTipText(QString::fromLatin1(n.name));
        n.focused->setAccessibleName(QString::fromLatin1(n.name));
    }
    Command1.button()->setAccessibleName(Command1.Caption());
    Check1.checkBox()->setAccessibleName(Check1.Caption());

    // The top end is the larger value, so the up arrow increases it.
    setRange(VScroll1, 12, 1);
    setRange(VScroll2, 59, 0);
    setRange(VScroll3, 59, 0);
    // 1 stands for AM and 2 for PM, the coding that VScroll4_Change and FieldValidator::valueOf
    // share.
    setRange(VScroll4, 2, 1);
    setRange(VScroll5, 9, 0);
    setRange(VScroll6, 59, 0);
    setRange(VScroll7, 59, 0);

    // The boxes show the bars' values from the start; later changes follow through Change.
    VScroll1_Change();
    VScroll2_Change();
    VScroll3_Change();
    VScroll4_Change();
    VScroll5_Change();
    VScroll6_Change();
    VScroll7_Change();
}

QString Form2::defaultTargetFile()
{
    QString folder = App::HomeFolder();
    // A home folder of "/" already ends in a slash and must give "/AutoRec.wav", not
    // "//AutoRec.wav".
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("AutoRec.wav");
}

// Sets a start at 1:00:00 AM and a duration of one minute. The boxes follow through the Change
// handlers.
void Form2::showStartSchedule()
{
    VScroll1.setValue(1);
    VScroll2.setValue(0);
    VScroll3.setValue(0);
    VScroll4.setValue(1);
    VScroll5.setValue(0);
    VScroll6.setValue(1);
    VScroll7.setValue(0);
}

// Hours are shown without a leading zero, while minutes and seconds get two digits.
void Form2::VScroll1_Change()
{
    showText(Text1, QString::number(VScroll1.Value()));
}

void Form2::VScroll2_Change()
{
    showText(Text2, twoDigits(VScroll2.Value()));
}

void Form2::VScroll3_Change()
{
    showText(Text3, twoDigits(VScroll3.Value()));
}

void Form2::VScroll4_Change()
{
    if (VScroll4.Value() == 1)
        showText(Text4, QStringLiteral("AM"));
    else if (VScroll4.Value() == 2)
        showText(Text4, QStringLiteral("PM"));
}

void Form2::VScroll5_Change()
{
    showText(Text5, QString::number(VScroll5.Value()));
}

void Form2::VScroll6_Change()
{
    showText(Text6, twoDigits(VScroll6.Value()));
}

void Form2::VScroll7_Change()
{
    showText(Text7, twoDigits(VScroll7.Value()));
}

// Picks the target file. Cancelling the dialog is not neutral: it puts the default name into Text8
// in place of an earlier choice. A name refused by the checks below leaves Text8 as it was.
void Form2::Command1_Click()
{
    CommonDialog1.setDialogTitle(QStringLiteral("Save File As"));
    CommonDialog1.setFilter(QString::fromLatin1(RecordingCycle::saveFilter));
    CommonDialog1.setFilterIndex(1);
    CommonDialog1.setFlags(cdlOFNOverwritePrompt | cdlOFNHideReadOnly | cdlOFNPathMustExist);
    CommonDialog1.setCancelError(true);

    if (!CommonDialog1.ShowSave()) {
        MsgBox(QStringLiteral("Recording will be saved as AutoRec.Wav in Root Directory"), vbExclamation, messageTitle);
        Text8.setText(defaultTargetFile());
        return;
    }
    const QString chosen = CommonDialog1.FileName();
    if (chosen.contains(App::Path(), Qt::CaseSensitive)) {
        MsgBox(QStringLiteral("Can not save Recording in Program Path"), vbInformation, messageTitle);
        return;
    }
    // A name that cannot travel as one quoted token in the save command would be lost at the stop.
    if (!isQuotable(chosen)) {
        MsgBox(QStringLiteral("Can not save Recording under a name holding a double quote or a line break"),
            vbExclamation, messageTitle);
        return;
    }
    MsgBox(QStringLiteral("Recording will be saved as ") + chosen, vbInformation, messageTitle);
    Text8.setText(chosen);
}

void Form2::Form_QueryUnload(std::int16_t& Cancel, std::int16_t UnloadMode)
{
    // Only a close by the user applies the settings; the program's own unload discards the panel.
    if (UnloadMode != vbFormControlMenu)
        return;
    // Cancelling the unload keeps the panel and its values alive, and Text8 is read again when the
    // automatic recording stops. applySettings hides the panel instead, or leaves it open when it
    // refuses.
    Cancel = True;
    applySettings();
}

// Arms or clears the schedule from what the panel shows. With the box ticked, a zero duration, a
// file the user wants to keep or a declined shortage of room returns before Hide(), so the panel
// stays open for a correction and nothing is armed.
void Form2::applySettings()
{
    // A field left half typed shows its spinner's value again before anything reads it.
    for (const Field& field : fields())
        field.show();
    const bool activate = Check1.Value() == vbChecked;
    if (activate) {
        m_host.setScheduleLabels(QStringLiteral("Record:"),
            Text1.Text() + QLatin1Char(':') + Text2.Text() + QLatin1Char(':') + Text3.Text() + QLatin1Char(' ')
                + Text4.Text());
        // A refused zero must not reach glRecDuration: a running automatic recording reads it at
        // every stop tick and would end at once.
        if (recordingDurationSeconds() == 0) {
            MsgBox(QStringLiteral("Cannot Activate with Recording Duration = 0"), vbExclamation, messageTitle);
            return;
        }
        // Arming deletes the file; it may be the last unattended recording, so ask first.
        if (FileExists(Text8.Text())
            && MsgBox(Text8.Text()
                       + QStringLiteral(" already exists. Delete it now and record into it when the alarm rings?"),
                   vbYesNo | vbQuestion | vbDefaultButton2, messageTitle)
                != vbYes) {
            m_host.setScheduleLabels(QString(), QString());
            return;
        }
        // Asked after the question about the old file, because the reckoning already counts that
        // file's space as freed.
        if (!roomAgreed()) {
            m_host.setScheduleLabels(QString(), QString());
            return;
        }
        m_module.glRecDuration = recordingDurationSeconds();
        // Has to come before the timer is enabled: Timer2 compares the time since gdAlarmSet with
        // glSecondsToAlarm, and values left from an earlier schedule could start a recording at
        // once.
        SetAlarm();
        m_host.setAlarmTimerEnabled(true);
    } else {
        // The alarm timer needs no stopping here, as openRecordPanel did that before showing the
        // panel.
        m_host.setScheduleLabels(QString(), QString());
    }

    Hide();

    // gsAutoRecFile now holds the name SetAlarm took from Text8, the file the user agreed to lose.
    // gbAutoRecLast, set once an automatic recording has been saved, decides which of the window's
    // commands is pressed before the file is deleted.
    if (activate && FileExists(m_module.gsAutoRecFile)) {
        if (m_module.gbAutoRecLast == True)
            m_host.pressCommand3();
        else
            m_host.pressCommand4();
        (void)Kill(m_module.gsAutoRecFile);
    }
}

// Replaces the function that tells the room in a folder. roomAgreed calls it for the cache and for
// the target's folder without testing it, so it has to be callable.
void Form2::setRoomProbe(RoomProbe probe)
{
    m_roomOf = std::move(probe);
}

// True when the recording is expected to fit, or when the user accepts the shortage. Nothing is
// changed or reserved here.
bool Form2::roomAgreed()
{
    constexpr tv::mci::AudioFormat format = tv::mci::CaptureDevice::defaultFormat;
    std::error_code error;
    // A name without a folder gets one this way, so that parent_path() below has something to
    // probe. The overload with an error code does not throw.
    const std::filesystem::path target = std::filesystem::absolute(Text8.Text().toStdString(), error);
    // Sample rate times bytes per frame is the number of bytes per second. The product is 64 bits
    // wide because long takes outgrow 32: at 44100 frames of 4 bytes, for example, 35999 seconds
    // need 6350223600 bytes.
    const ScheduleTake take { recordingDurationSeconds(), std::int64_t(format.sampleRate) * format.bytesPerFrame(),
        std::int64_t(tv::mci::WavWriter::headerBytes), tv::mci::formatFor(target) != tv::mci::SavedFormat::Wav };
    const std::filesystem::path cache = tv::mci::CacheFolder::location();
    // The old file of that name goes as the schedule is armed, and its room with it.
    const SchedulePlaces places { m_roomOf(cache), m_roomOf(target.parent_path()), DiskRoom::freedByRemoving(target) };
    const std::vector<RoomShortage> shortages = ScheduleRoom::shortages(take, places);
    if (shortages.empty())
        return true;
    // The second button, No, is the default, so pressing Enter without reading does not arm the
    // schedule.
    return MsgBox(ScheduleRoom::question(take, shortages, QString::fromStdString(cache.string()), Text8.Text()),
               vbYesNo | vbQuestion | vbDefaultButton2, messageTitle)
        == vbYes;
}

// Ranges from 0 to 35999 (9:59:59), more than the 16 bits of a spinner value can hold.
std::int32_t Form2::recordingDurationSeconds() const
{
    return std::int32_t(VScroll5.Value()) * 3600 + std::int32_t(VScroll6.Value()) * 60 + VScroll7.Value();
}

// Fills the module's fields that the timers work from. The order matters: ClockToSeconds reads
// gsClockText, and AlarmDuration needs the results of both conversions.
void Form2::SetAlarm()
{
    // One reading of the clock for both, so the text and the arming moment cannot straddle a
    // second boundary and put the start one second off.
    m_module.gdAlarmSet = Now();
    m_module.gsClockText = timeText(m_module.gdAlarmSet.time());
    ClockToSeconds();
    StartTimeToSeconds();
    AlarmDuration(m_module.glAlarmSeconds, m_module.glClockSeconds);
    m_module.glRecDuration = recordingDurationSeconds();
    m_module.gsAutoRecFile = Text8.Text();
}

// Seconds from clock time s to the next time of day a, from 0 to 86399. At 11:30:00 PM (84600) a
// start at 1:00:00 AM (3600) lies on the next day: 86400 - (84600 - 3600) = 5400, an hour and a
// half. Equal times give 0, so the recording is due at the first tick.
void Form2::AlarmDuration(std::int32_t& a, std::int32_t& s)
{
    if (a >= s)
        m_module.glSecondsToAlarm = a - s;
    else
        m_module.glSecondsToAlarm = secondsPerDay - (s - a);
}

// Reads the clock text by its length: 7 or 8 characters are a 24-hour time, 10 or 11 a time with
// AM or PM, and the odd character is a one- or two-digit hour. A text of another length leaves the
// earlier results in place.
void Form2::ClockToSeconds()
{
    const QString& text = m_module.gsClockText;
    // Positions count from 1, hence the subtraction before mid().
    const auto field
        = [&text](qsizetype position, qsizetype length) { return fieldValue(text.mid(position - 1, length)); };

    switch (text.size()) {
    case 7:
    case 8: {
        // "23:59:07" has 8 characters, so h is 2 and the fields start at 1, 4 and 7: 23 * 3600 +
        // 59 * 60 + 7 = 86347.
        const qsizetype h = text.size() - 6; // width of the hour field
        m_module.glClockHour = field(1, h);
        m_module.glClockMinute = field(h + 2, 2);
        m_module.glClockSecond = field(h + 5, 2);
        m_module.glClockSeconds = m_module.glClockHour * 3600 + m_module.glClockMinute * 60 + m_module.glClockSecond;
        return;
    }
    case 10:
    case 11: {
        // Nine characters follow the hour, as in ":05:09 AM", so a text of 11 has a two-digit
        // hour.
        const qsizetype h = text.size() - 9;
        m_module.glClockHour = field(1, h);
        m_module.glClockMinute = field(h + 2, 2);
        m_module.glClockSecond = field(h + 5, 2);
        m_module.gsClockAmPm = text.mid(h + 7, 2);
        const std::int32_t minutesAndSeconds = m_module.glClockMinute * 60 + m_module.glClockSecond;
        // On a 12-hour clock 12 stands for hour 0 of its half: "12:05:09 AM" is 309 seconds and
        // "12:05:09 PM" is 43200 + 309 = 43509, while "1:00:00 PM" is 3600 + 43200 = 46800. An
        // hour of 12 needs two digits, so only the longer text can hold it.
        const bool noonOrMidnight = text.size() == 11 && m_module.glClockHour == 12;
        if (m_module.gsClockAmPm == QLatin1String("AM")) {
            m_module.glClockSeconds
                = noonOrMidnight ? minutesAndSeconds : m_module.glClockHour * 3600 + minutesAndSeconds;
        } else if (m_module.gsClockAmPm == QLatin1String("PM")) {
            m_module.glHalfDay = secondsPerHalfDay;
            m_module.glClockSeconds = noonOrMidnight
                ? m_module.glHalfDay + minutesAndSeconds
                : m_module.glClockHour * 3600 + m_module.glHalfDay + minutesAndSeconds;
        }
        return;
    }
    default:
        return;
    }
}

// The start time as seconds since midnight, with the same rule for 12 as in ClockToSeconds.
void Form2::StartTimeToSeconds()
{
    const std::int32_t hour = VScroll1.Value();
    const std::int32_t minutesAndSeconds = std::int32_t(VScroll2.Value()) * 60 + VScroll3.Value();
    // Taken from the box, not the spinner, so it has to read exactly "AM" or "PM". A typed "p"
    // would match neither branch and leave the old glAlarmSeconds, which is why applySettings
    // rewrites the fields first.
    const QString amPm = Text4.Text();
    if (amPm == QLatin1String("AM")) {
        m_module.glAlarmSeconds = hour == 12 ? minutesAndSeconds : hour * 3600 + minutesAndSeconds;
    } else if (amPm == QLatin1String("PM")) {
        m_module.glHalfDay = secondsPerHalfDay;
        m_module.glAlarmSeconds = hour == 12 ? m_module.glHalfDay + minutesAndSeconds
                                             : hour * 3600 + m_module.glHalfDay + minutesAndSeconds;
    }
}

// Opening the panel suspends an armed schedule, so no recording starts while its settings are
// being edited. Only a close that passes the checks in applySettings enables the timer again. The
// stop timer is not touched, so a running automatic recording still ends on time.
void openRecordPanel(Form2& panel, ScheduleHost& host)
{
    host.setAlarmTimerEnabled(false);
    panel.Show(vbModal);
}

} // namespace tonvale
