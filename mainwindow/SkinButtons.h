// The six skin buttons of the main window: made from the stored form data, their normal
// pictures at start-up, the press, move and release protocol with its pressed pictures, and the
// releases of GlassTime, GlassClose (ends the program) and GlassMin. GlassCut's, GlassPlay's and
// GlassWav's releases are the recorder's and playback's own handlers.
#pragma once

#include "mainwindow/GlassPaneButton.h"
#include "recorder/MciReplies.h"
#include "recorder/SkinButtonStates.h"

#include "com/ComponentRegistry.h"
#include "forms/Form.h"
#include "forms/Timer.h"

#include <functional>
#include <vector>

namespace tonvale {

struct SkinButtonSet {
    GlassPaneButton& GlassCut;
    GlassPaneButton& GlassPlay;
    GlassPaneButton& GlassTime;
    GlassPaneButton& GlassWav;
    GlassPaneButton& GlassClose;
    GlassPaneButton& GlassMin;
};

// What the close and minimize releases act on.
struct SkinButtonForms {
    tv::forms::Form& ShapedForm;
    tv::forms::Form& Form1;
    // The record panel, or null while it has not been made.
    std::function<tv::forms::Form*()> Form2;
    tv::forms::Timer& Timer1;
    tv::forms::Timer& Timer2;
    tv::forms::Timer& Timer3;
};

struct SkinButtonActions {
    tv::forms::MouseEvent GlassCut_MouseUp;
    tv::forms::MouseEvent GlassPlay_MouseUp;
    tv::forms::MouseEvent GlassWav_MouseUp;
    std::function<void()> openRecordPanel;
};

class SkinButtons {
public:
    static constexpr const char* storedFormResource = ":/res/FORMDATA/ShapedForm.frd";

    // iRecordState tells whether a recording runs.
    SkinButtons(SkinButtonStates& states, MciReplies& replies, const std::int16_t& iRecordState, SkinButtonSet buttons,
        SkinButtonForms forms, SkinButtonActions actions);

    // Makes each button from its record in the stored form data, placed on form, and hands its
    // events to the handlers below. Returns what could not be made; such a button stays empty.
    std::vector<QString> createFromStoredForm(QWidget* form, const tv::com::ComponentRegistry& registry);

    // Every button's normal picture, as the main window's load paints them.
    void paintNormalPictures();
    void paintGlassCutNormal();
    void paintGlassPlayNormal();
    void paintGlassWavNormal();

    void GlassCut_MouseDown(std::int16_t Button, std::int16_t Shift, float x, float y);
    void GlassCut_MouseMove(std::int16_t Button, std::int16_t Shift, float x, float y);
    void GlassCut_MouseUp(std::int16_t Button, std::int16_t Shift, float x, float y);
    void GlassPlay_MouseDown(std::int16_t Button, std::int16_t Shift, float x, float y);
    void GlassPlay_MouseMove(std::int16_t Button, std::int16_t Shift, float x, float y);
    void GlassPlay_MouseUp(std::int16_t Button, std::int16_t Shift, float x, float y);
    void GlassTime_MouseDown(std::int16_t Button, std::int16_t Shift, float x, float y);
    void GlassTime_MouseMove(std::int16_t Button, std::int16_t Shift, float x, float y);
    void GlassTime_MouseUp(std::int16_t Button, std::int16_t Shift, float x, float y);
    void GlassWav_MouseDown(std::int16_t Button, std::int16_t Shift, float x, float y);
    void GlassWav_MouseMove(std::int16_t Button, std::int16_t Shift, float x, float y);
    void GlassWav_MouseUp(std::int16_t Button, std::int16_t Shift, float x, float y);
    void GlassClose_MouseDown(std::int16_t Button, std::int16_t Shift, float x, float y);
    void GlassClose_MouseMove(std::int16_t Button, std::int16_t Shift, float x, float y);
    void GlassClose_MouseUp(std::int16_t Button, std::int16_t Shift, float x, float y);
    void GlassMin_MouseDown(std::int16_t Button, std::int16_t Shift, float x, float y);
    void GlassMin_MouseMove(std::int16_t Button, std::int16_t Shift, float x, float y);
    void GlassMin_MouseUp(std::int16_t Button, std::int16_t Shift, float x, float y);

    // The close button's action once its release counts: timers off, a running recording
    // stopped and discarded, every form unloaded, so the program ends. The window manager's
    // close runs it too.
    void closeProgram();
    // Its last steps: Form1, Form2, the main window, then every form still loaded.
    void unloadEveryForm();

private:
    // One skin button: its control, its state, its normal and pressed pictures, and the far edges
    // of the box in which a held press still shows pressed.
    struct SkinButton {
        GlassPaneButton& button;
        std::int16_t& iState;
        std::int16_t normalId;
        std::int16_t pressedId;
        float xLimit;
        float yLimit;
        bool onlyWhileRecording;
    };

    static void paint(GlassPaneButton& button, std::int16_t id);
    bool honoured(const SkinButton& skin) const;
    void press(const SkinButton& skin);
    void move(const SkinButton& skin, std::int16_t Button, float x, float y);
    // The release of a button whose action is its own: back to its normal picture and released;
    // true when it was pressed, so its action should run.
    bool release(const SkinButton& skin);

    MciReplies& m_replies;
    const std::int16_t& m_iRecordState;
    SkinButtonSet m_buttons;
    SkinButtonForms m_forms;
    SkinButtonActions m_actions;
    SkinButton m_cut;
    SkinButton m_play;
    SkinButton m_time;
    SkinButton m_wav;
    SkinButton m_close;
    SkinButton m_min;
};

} // namespace tonvale
