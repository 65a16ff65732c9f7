// The record panel: start time on a 12-hour clock, duration, target file and "Activate". Its
// controls are the only store of the schedule; closing it by the user applies them (arms or
// disarms). Each time and duration field takes typed digits into its spinner, and the spinner's
// value is what the field shows. The alarm arithmetic writes the application-wide variables of
// AppModule.
#pragma once

#include "recorder/AppModule.h"
#include "recorder/DiskRoom.h"
#include "schedule/ScheduleHost.h"

#include "forms/CheckBox.h"
#include "forms/CommandButton.h"
#include "forms/CommonDialog.h"
#include "forms/Form.h"
#include "forms/Frame.h"
#include "forms/Label.h"
#include "forms/TextBox.h"
#include "forms/VScrollBar.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace tonvale {

class Form2 : public tv::forms::Form {
public:
    Form2(AppModule& module, ScheduleHost& host);

    // "$HOME/AutoRec.wav": the home folder stands where a drive root would.
    static QString defaultTargetFile();

    // The schedule the panel offers first: 1:00:00 AM for one minute. Each value goes through its
    // scroll bar's change handling, which shows it in its box.
    void showStartSchedule();

    // Arms the schedule from the current clock and the panel's settings.
    void SetAlarm();
    // glSecondsToAlarm from the start time a and the time of day s (seconds since midnight).
    void AlarmDuration(std::int32_t& a, std::int32_t& s);
    // Duration hours * 3600 + minutes * 60 + seconds, from VScroll5..VScroll7.
    std::int32_t recordingDurationSeconds() const;

    void VScroll1_Change();
    void VScroll2_Change();
    void VScroll3_Change();
    void VScroll4_Change();
    void VScroll5_Change();
    void VScroll6_Change();
    void VScroll7_Change();
    void Command1_Click();
    void Form_QueryUnload(std::int16_t& Cancel, std::int16_t UnloadMode) override;

    // How the panel looks at a folder's free space before arming (DiskRoom::of unless replaced).
    using RoomProbe = std::function<std::optional<DiskRoom>(const std::filesystem::path& folder)>;
    void setRoomProbe(RoomProbe probe);

protected:
    // The up and down arrows in a field step its spinner; a field the keyboard reaches is
    // selected, so that typing replaces it.
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    // Declared by tab index, each container before its controls: the focus chain follows the
    // order of construction.
    tv::forms::Frame Frame1;
    tv::forms::Frame Frame2;
    tv::forms::TextBox Text1;
    tv::forms::TextBox Text2;
    tv::forms::TextBox Text3;
    tv::forms::TextBox Text4;
    tv::forms::VScrollBar VScroll1;
    tv::forms::VScrollBar VScroll2;
    tv::forms::VScrollBar VScroll3;
    tv::forms::VScrollBar VScroll4;
    tv::forms::TextBox Text5;
    tv::forms::TextBox Text6;
    tv::forms::TextBox Text7;
    tv::forms::VScrollBar VScroll5;
    tv::forms::VScrollBar VScroll6;
    tv::forms::VScrollBar VScroll7;
    tv::forms::Frame Frame3;
    tv::forms::Frame Frame4;
    tv::forms::CommandButton Command1;
    tv::forms::TextBox Text8;
    tv::forms::CheckBox Check1;
    tv::forms::Label Label1;
    tv::forms::Label Label2;
    tv::forms::Label Label3;
    tv::forms::Label Label4;
    tv::forms::Label Label5;
    tv::forms::Label Label6;
    tv::forms::Label Label7;
    tv::forms::CommonDialog CommonDialog1;

private:
    friend class Form2TestAccess;

    // A field and the spinner that holds its value, with the spinner's change handler.
    struct Field {
        tv::forms::TextBox& box;
        tv::forms::VScrollBar& bar;
        std::function<void()> show;
    };
    std::array<Field, 7> fields();
    void makeFieldsTypeable();
    // A spinner's change shows its value in its field, except while the value comes from what the
    // user types there.
    void showText(tv::forms::TextBox& box, const QString& text);

    void ClockToSeconds();
    void StartTimeToSeconds();
    void applyDesign();
    void applySettings();
    // True when the take fits the cache's and the target's free space, or the user arms anyway.
    bool roomAgreed();

    AppModule& m_module;
    ScheduleHost& m_host;
    RoomProbe m_roomOf { DiskRoom::of };
    bool m_typing { false };
    bool m_showing { false };
};

// GlassTime's release: disarms a waiting schedule and shows the panel modally; returns when the
// panel is hidden again.
void openRecordPanel(Form2& panel, ScheduleHost& host);

} // namespace tonvale
