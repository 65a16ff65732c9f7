/*
 * Runs the six picture buttons of the skin: creates them from the stored form, paints their normal
 * and pressed pictures, and decides whether a release counts as a click. A press arms a button, a
 * move disarms or rearms it as the pointer leaves or returns, and the release acts only if it is
 * still armed. Cut, play and wav pass their release to outside actions; time, close and minimise
 * are finished here. The press states live in SkinButtonStates, shared with the parts behind those
 * actions.
 */
#include "mainwindow/SkinButtons.h"

#include "mainwindow/ResourcePicture.h"
#include "recorder/RecordingCommands.h"
#include "recorder/RecordingState.h"

#include <QFile>

// At global scope, as Qt's macro requires.
static void initStoredFormResource()
{
    // Qt needs this call when the resource sits in a static library, where the linker may drop its
    // automatic registration.
    Q_INIT_RESOURCE(formdata);
}

namespace tonvale {

namespace {

    // Upper bounds of the area in which move keeps a button pressed; the lower bound is 5 on both
    // axes.
    constexpr float smallLimit = 300;
    constexpr float largeX = 800;
    constexpr float largeY = 780;

} // namespace

// Only m_cut is limited to a running recording. The record state is held by reference, so each
// test sees its current value.
SkinButtons::SkinButtons(SkinButtonStates& states, MciReplies& replies, const std::int16_t& iRecordState,
    SkinButtonSet buttons, SkinButtonForms forms, SkinButtonActions actions)
    : m_replies(replies)
    , m_iRecordState(iRecordState)
    , m_buttons(buttons)
    , m_forms(forms)
    , m_actions(std::move(actions))
    , m_cut { buttons.GlassCut, states.iCutState, 105, 106, largeX, largeY, true }
    , m_play { buttons.GlassPlay, states.iPlayState, 107, 108, largeX, largeY, false }
    , m_time { buttons.GlassTime, states.iTimeState, 109, 110, largeX, largeY, false }
    , m_wav { buttons.GlassWav, states.iWavState, 111, 112, largeX, largeY, false }
    , m_close { buttons.GlassClose, states.iCloseState, 103, 104, smallLimit, smallLimit, false }
    , m_min { buttons.GlassMin, states.iMinState, 101, 102, smallLimit, smallLimit, false }
{
}

// A missing or unreadable stored form returns one failure and leaves all six buttons unmade and
// without handlers. A fault in a single record costs only that button, and the rest are still
// created.
std::vector<QString> SkinButtons::createFromStoredForm(QWidget* form, const tv::com::ComponentRegistry& registry)
{
    std::vector<QString> failures;
    initStoredFormResource();
    QFile file(QString::fromLatin1(storedFormResource));
    if (!file.open(QIODevice::ReadOnly))
        return { QString::fromLatin1(storedFormResource) + QStringLiteral(": missing") };
    auto records = tv::com::StoredForm::read(file.readAll());
    if (!records)
        return { records.error().toString() };

    GlassPaneButton* all[] { &m_buttons.GlassCut, &m_buttons.GlassPlay, &m_buttons.GlassTime, &m_buttons.GlassWav,
        &m_buttons.GlassClose, &m_buttons.GlassMin };
    for (GlassPaneButton* button : all) {
        const auto record = std::find_if(records->begin(), records->end(),
            [&](const tv::com::StoredControl& c) { return c.name == button->name(); });
        if (record == records->end()) {
            failures.push_back(button->name() + QStringLiteral(": not in the stored form"));
            continue;
        }
        if (auto made = button->create(*record, form, registry); !made)
            failures.push_back(button->name() + QStringLiteral(": ") + made.error().toString());
    }

    using B = std::int16_t;
    // One binder serves all six buttons by taking the handlers as member pointers. The lambdas
    // keep this object's address, so it must not move while the buttons live.
    const auto bind = [](GlassPaneButton& button, auto* self, auto down, auto moved, auto up) {
        button.MouseDown = [self, down](B b, B s, float x, float y) { (self->*down)(b, s, x, y); };
        button.MouseMove = [self, moved](B b, B s, float x, float y) { (self->*moved)(b, s, x, y); };
        button.MouseUp = [self, up](B b, B s, float x, float y) { (self->*up)(b, s, x, y); };
    };
    bind(m_buttons.GlassCut, this, &SkinButtons::GlassCut_MouseDown, &SkinButtons::GlassCut_MouseMove,
        &SkinButtons::GlassCut_MouseUp);
    bind(m_buttons.GlassPlay, this, &SkinButtons::GlassPlay_MouseDown, &SkinButtons::GlassPlay_MouseMove,
        &SkinButtons::GlassPlay_MouseUp);
    bind(m_buttons.GlassTime, this, &SkinButtons::GlassTime_MouseDown, &SkinButtons::GlassTime_MouseMove,
        &SkinButtons::GlassTime_MouseUp);
    bind(m_buttons.GlassWav, this, &SkinButtons::GlassWav_MouseDown, &SkinButtons::GlassWav_MouseMove,
        &SkinButtons::GlassWav_MouseUp);
    bind(m_buttons.GlassClose, this, &SkinButtons::GlassClose_MouseDown, &SkinButtons::GlassClose_MouseMove,
        &SkinButtons::GlassClose_MouseUp);
    bind(m_buttons.GlassMin, this, &SkinButtons::GlassMin_MouseDown, &SkinButtons::GlassMin_MouseMove,
        &SkinButtons::GlassMin_MouseUp);
    return failures;
}

// Nothing is cached: each call takes the picture out of the resources again by way of a temporary
// file. If that fails, an empty picture is passed on.
void SkinButtons::paint(GlassPaneButton& button, std::int16_t id)
{
    button.PaintPicture(LoadCustomPicture(id, QStringLiteral("Custom")), 0.0f, 0.0f);
}

// Changes the pictures only; the press states stay as they are.
void SkinButtons::paintNormalPictures()
{
    for (const SkinButton* skin : { &m_cut, &m_play, &m_time, &m_wav, &m_close, &m_min })
        paint(skin->button, skin->normalId);
}

void SkinButtons::paintGlassCutNormal()
{
    paint(m_cut.button, m_cut.normalId);
}

void SkinButtons::paintGlassPlayNormal()
{
    paint(m_play.button, m_play.normalId);
}

void SkinButtons::paintGlassWavNormal()
{
    paint(m_wav.button, m_wav.normalId);
}

// The cut button is inert unless a recording runs; the other five always respond.
bool SkinButtons::honoured(const SkinButton& skin) const
{
    return !skin.onlyWhileRecording || m_iRecordState == RecordingState::Recording;
}

// Any mouse button arms the skin button, whereas move follows only the left one.
void SkinButtons::press(const SkinButton& skin)
{
    if (!honoured(skin))
        return;
    paint(skin.button, skin.pressedId);
    skin.iState = Pressed;
}

void SkinButtons::move(const SkinButton& skin, std::int16_t Button, float x, float y)
{
    if (Button != 1 || !honoured(skin))
        return;
    // The bounds themselves count as inside. At x = 400, y = 100 the close button, with its limit
    // of 300, goes back to normal and is disarmed, while the play button, with 800 and 780, stays
    // pressed.
    const bool inside = x >= 5 && x <= skin.xLimit && y >= 5 && y <= skin.yLimit;
    paint(skin.button, inside ? skin.pressedId : skin.normalId);
    skin.iState = inside ? Pressed : Released;
}

// Tells whether the button was still armed, which is what makes a release a click. The state is
// cleared here, so a second release without a new press gives false.
bool SkinButtons::release(const SkinButton& skin)
{
    if (skin.iState != Pressed)
        return false;
    paint(skin.button, skin.normalId);
    skin.iState = Released;
    return true;
}

// clang-format off
void SkinButtons::GlassCut_MouseDown(std::int16_t, std::int16_t, float, float) { press(m_cut); }
void SkinButtons::GlassCut_MouseMove(std::int16_t b, std::int16_t, float x, float y) { move(m_cut, b, x, y); }
void SkinButtons::GlassPlay_MouseDown(std::int16_t, std::int16_t, float, float) { press(m_play); }
void SkinButtons::GlassPlay_MouseMove(std::int16_t b, std::int16_t, float x, float y) { move(m_play, b, x, y); }
void SkinButtons::GlassTime_MouseDown(std::int16_t, std::int16_t, float, float) { press(m_time); }
void SkinButtons::GlassTime_MouseMove(std::int16_t b, std::int16_t, float x, float y) { move(m_time, b, x, y); }
void SkinButtons::GlassWav_MouseDown(std::int16_t, std::int16_t, float, float) { press(m_wav); }
void SkinButtons::GlassWav_MouseMove(std::int16_t b, std::int16_t, float x, float y) { move(m_wav, b, x, y); }
void SkinButtons::GlassClose_MouseDown(std::int16_t, std::int16_t, float, float) { press(m_close); }
void SkinButtons::GlassClose_MouseMove(std::int16_t b, std::int16_t, float x, float y) { move(m_close, b, x, y); }
void SkinButtons::GlassMin_MouseDown(std::int16_t, std::int16_t, float, float) { press(m_min); }
void SkinButtons::GlassMin_MouseMove(std::int16_t b, std::int16_t, float x, float y) { move(m_min, b, x, y); }
// clang-format on

void SkinButtons::GlassCut_MouseUp(std::int16_t Button, std::int16_t Shift, float x, float y)
{
    // The action comes first because it handles the normal release and reads the pressed state;
    // clearing that state before the call would hide the click from it.
    if (m_actions.GlassCut_MouseUp)
        m_actions.GlassCut_MouseUp(Button, Shift, x, y);
    // A recording that ended while the button was held (the hot key, the schedule) leaves no
    // branch to release it; the pressed picture must not stay.
    if (m_cut.iState == Pressed && m_iRecordState != RecordingState::Recording)
        release(m_cut);
}

// Does not call release itself: the action was given the same press state and a painter for the
// normal picture.
void SkinButtons::GlassPlay_MouseUp(std::int16_t Button, std::int16_t Shift, float x, float y)
{
    if (m_actions.GlassPlay_MouseUp)
        m_actions.GlassPlay_MouseUp(Button, Shift, x, y);
}

void SkinButtons::GlassWav_MouseUp(std::int16_t Button, std::int16_t Shift, float x, float y)
{
    if (m_actions.GlassWav_MouseUp)
        m_actions.GlassWav_MouseUp(Button, Shift, x, y);
}

void SkinButtons::GlassTime_MouseUp(std::int16_t, std::int16_t, float, float)
{
    // release has restored the normal picture before the panel opens, so the button does not look
    // pressed behind it.
    if (release(m_time) && m_actions.openRecordPanel)
        m_actions.openRecordPanel();
}

void SkinButtons::GlassClose_MouseUp(std::int16_t, std::int16_t, float, float)
{
    if (release(m_close))
        closeProgram();
}

// Reached from the close button and, through ShapedForm, from the window manager's close.
void SkinButtons::closeProgram()
{
    // The timers go first, so that no tick starts or stops a recording while the forms are being
    // unloaded.
    m_forms.Timer1.setEnabled(false);
    m_forms.Timer2.setEnabled(false);
    m_forms.Timer3.setEnabled(false);
    if (m_iRecordState == RecordingState::Recording) {
        sendRecordingCommand(m_replies, "stop capture");
        // Closing after the stop is the difference from ShapedForm::endKeepingRecording, which
        // leaves the capture open so that its cache file stays.
        sendRecordingCommand(m_replies, "close capture");
    }
    unloadEveryForm();
}

void SkinButtons::unloadEveryForm()
{
    m_forms.Form1.Unload();
    // A panel that was never made is null here and is not created just to be unloaded.
    if (tv::forms::Form* panel = m_forms.Form2())
        panel->Unload();
    m_forms.ShapedForm.Unload();
    // Takes down whatever other forms are still loaded, since a loaded form would keep the program
    // running.
    for (tv::forms::Form* form : tv::forms::Forms())
        form->Unload();
}

void SkinButtons::GlassMin_MouseUp(std::int16_t, std::int16_t, float, float)
{
    // Sliding off the button before letting go disarms it, and the window then stays as it is.
    if (!release(m_min))
        return;
    m_forms.ShapedForm.setWindowState(tv::forms::vbMinimized);
}

} // namespace tonvale
