/*
 * Draws into a hidden inner picture box and shows a snapshot of it as both picture and mask of the
 * surface widget. Drawing methods change the box and then call AutoRefresh, which copies the
 * snapshot while m_AutoRedraw is on; with it off the copy waits for Refresh. Surface events go to
 * the host's sink before the control's own resizing or dragging, so a handler can change settings
 * first. A run-time move passes from mouse down through move to up, sharing the cursor position,
 * outline position and offsets. The surface can be deleted from outside, hence the repeated
 * alive() tests.
 */
#include "GlassPane.h"

#include "CanvasDispatch.h"
#include "DataObject.h"
#include "Guids.h"
#include "Module1.h"
#include "PropertyTable.h"
#include "StoredProperties.h"

#include "forms/Runtime.h"
#include "forms/Screen.h"
#include "system/ScreenOutline.h"

#include <QMimeData>
#include <atomic>
#include <cmath>
#include <limits>

namespace glasspane {

using tv::com::HResult;
using tv::com::S_OK;
using tv::com::Variant;

namespace {

    // Shared by the controls of all threads, so it is atomic; the constructor adds one and the
    // destructor takes one away.
    std::atomic<int> g_liveObjects { 0 };

    // The view need not end in a null, so its length is passed on. Text that does not parse gives
    // a default Guid instead of an error.
    tv::com::Guid guidOf(std::string_view text)
    {
        return tv::com::Guid::parse(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())))
            .value_or(tv::com::Guid {});
    }

    // Tested before each cast from double, because converting an out-of-range double to an integer
    // is undefined behaviour. Both limits are exact as doubles and count as fitting; NaN fails
    // both comparisons and is refused.
    bool fitsInt32(double value)
    {
        return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
    }

} // namespace

// The inner box is built with the surface as its argument, which works only because m_userControl
// is declared before m_picture1 in the class.
GlassPane::GlassPane()
    : m_userControl(new UserControl)
    , m_picture1(new InnerPictureBox(m_userControl))
{
    ++g_liveObjects;
    m_picture1->setBorderStyle(0);
    m_picture1->setForeColor(tv::forms::vbWindowText);
    // This is the box's own setting and stays on. It is separate from m_AutoRedraw, which decides
    // whether drawing is copied to the surface at once.
    m_picture1->setAutoRedraw(true);
    m_timer1.setInterval(1);
    m_timer1.setEnabled(false);
    m_timer1.Tick = [this] { Timer1_Timer(); };
    m_picture1->Resize = [this] { Picture1_Resize(); };
    m_picture1->Change = [this] { Picture1_Change(); };
    wireSurfaceEvents();
    // Someone else may delete the surface while a refresh is pending, so its destruction stops the
    // timer. With the timer as context object, the connection also ends when the timer does.
    QObject::connect(m_userControl, &QObject::destroyed, &m_timer1, [this] { m_timer1.setEnabled(false); });
    // Gives the box its first size and scale. No site is set yet, so the Resize event raised in
    // there reaches nobody.
    UserControl_Resize();
}

GlassPane::~GlassPane()
{
    // A tick after this point would call into a half-destroyed control.
    m_timer1.setEnabled(false);
    // This connection has no context object to end it, so a container that outlives the control
    // would otherwise call a dead this.
    QObject::disconnect(m_containerWatch);
    // The inner box goes along as a child of the surface. If the surface was deleted earlier the
    // QPointer is null, and deleting null does nothing.
    delete m_userControl.data();
    --g_liveObjects;
}

int GlassPane::liveObjects()
{
    return g_liveObjects.load();
}

// --- Hosting -------------------------------------------------------------------------------

HResult GlassPane::SetSite(std::shared_ptr<tv::com::ControlSite> site)
{
    // The site is stored and its container watched even when the surface is gone. Only then is the
    // result chosen: kObjectRequired if there is a container to enter, S_OK if the control is
    // merely being detached.
    m_site = std::move(site);
    QWidget* container = m_site ? m_site->container() : nullptr;
    watchContainer(container);
    if (!alive())
        return container ? kObjectRequired : S_OK;
    m_userControl->setParent(container);
    // Qt hides a widget when it gets a new parent, so it has to be shown again.
    if (container)
        m_userControl->show();
    return S_OK;
}

void GlassPane::watchContainer(QWidget* container)
{
    // The former container is let go first; otherwise its later destruction would pull the surface
    // out of the new one.
    QObject::disconnect(m_containerWatch);
    m_container = container;
    if (container)
        m_containerWatch = QObject::connect(container, &QObject::destroyed, [this] { containerDestroyed(); });
}

// A widget announces its destruction before it deletes its children, so the surface can still
// leave it here.
void GlassPane::containerDestroyed()
{
    m_timer1.setEnabled(false);
    m_container = nullptr;
    if (m_userControl) {
        // Without a parent the surface becomes a top-level window, so it is hidden before it is
        // taken out. It then waits unseen for the next SetSite.
        m_userControl->hide();
        m_userControl->setParent(nullptr);
    }
}

QWidget* GlassPane::surface()
{
    return m_userControl;
}

tv::com::DispatchPtr GlassPane::dispatch()
{
    return query<tv::com::IDispatch>();
}

std::shared_ptr<void> GlassPane::QueryInterface(const tv::com::Guid& iid)
{
    // Parsed once, on the first query, and kept for later ones.
    static const tv::com::Guid defaultInterface = guidOf(IID__GlassPane);
    if (iid == tv::com::IID_Control)
        return share<tv::com::Control>(this);
    if (iid == tv::com::IID_IDispatch || iid == defaultInterface)
        return share<tv::com::IDispatch>(this);
    return tv::com::Unknown::QueryInterface(iid);
}

tv::gdi::Font GlassPane::ambientFont() const
{
    return m_site ? m_site->ambientFont() : tv::gdi::Font {};
}

// Blocks until the sink's handler returns, and the handler may do anything meanwhile, including
// deleting the surface. Code that touches the surface after a raise has to test alive() again.
// Without a site the event is dropped and the values stay as they were.
void GlassPane::raise(Event event, std::span<Variant> values)
{
    if (!m_site)
        return;
    // The local pointer keeps the sink alive during the call, even if the handler replaces the
    // site.
    tv::com::DispatchPtr sink = m_site->eventSink();
    (void)tv::com::raiseEvent(sink.get(), event, values); // fire-and-forget: the handler's failure is the host's
}

void GlassPane::notify(const char16_t* propertyName)
{
    if (m_site)
        m_site->propertyChanged(QString::fromUtf16(propertyName));
}

HResult GlassPane::Load(tv::com::PropertyBag& bag)
{
    return withSurface([&] { return StoredProperties::read(*this, bag); });
}

HResult GlassPane::Save(tv::com::PropertyBag& bag)
{
    return withSurface([&] { return StoredProperties::write(*this, bag); });
}

// Gives a new control its starting state, where Load takes it from a bag. m_AutoRedraw is false
// from construction until one of the two, or a property let, sets it.
HResult GlassPane::InitNew()
{
    return withSurface([&] {
        m_picture1->setFont(ambientFont());
        notify(u"Font");
        m_AutoRedraw = true;
        m_Moveable = false;
        m_MoveStyle = static_cast<std::int32_t>(GPMoveStyle::Contents);
        return S_OK;
    });
}

// --- Life-cycle handlers -------------------------------------------------------------------

void GlassPane::wireSurfaceEvents()
{
    UserControl& surface = *m_userControl;
    surface.Click = [this] { raise(Click); };
    surface.DblClick = [this] { raise(DblClick); };
    surface.Paint = [this] { raise(Paint); };
    surface.Resize = [this] { UserControl_Resize(); };
    // The values travel as variants the handler may change, and are then read back for the
    // surface. If a KeyPress handler turns 97 into 65, the surface goes on with 65. A value that
    // no longer converts to 16 bits leaves the original in force.
    surface.KeyDown = [this](std::int16_t& KeyCode, std::int16_t& Shift) {
        Variant values[] { KeyCode, Shift };
        raise(KeyDown, values);
        KeyCode = values[0].toI2().value_or(KeyCode);
        Shift = values[1].toI2().value_or(Shift);
    };
    surface.KeyUp = [this](std::int16_t& KeyCode, std::int16_t& Shift) {
        Variant values[] { KeyCode, Shift };
        raise(KeyUp, values);
        KeyCode = values[0].toI2().value_or(KeyCode);
        Shift = values[1].toI2().value_or(Shift);
    };
    surface.KeyPress = [this](std::int16_t& KeyAscii) {
        Variant values[] { KeyAscii };
        raise(KeyPress, values);
        KeyAscii = values[0].toI2().value_or(KeyAscii);
    };
    surface.MouseDown = [this](std::int16_t b, std::int16_t s, float x, float y) { UserControl_MouseDown(b, s, x, y); };
    surface.MouseMove = [this](std::int16_t b, std::int16_t s, float x, float y) { UserControl_MouseMove(b, s, x, y); };
    surface.MouseUp = [this](std::int16_t b, std::int16_t s, float x, float y) { UserControl_MouseUp(b, s, x, y); };
    surface.OLEDragOver = [this](const QMimeData* data, std::int32_t& Effect, std::int16_t Button, std::int16_t Shift,
                              float x, float y, std::int16_t State) {
        // The array order is the event's argument order, so Effect is read back from index 1. The
        // other arguments are passed by value, and changes to them are ignored.
        Variant values[] { tv::com::DispatchPtr(std::make_shared<DataObject>(data)), Effect, Button, Shift, x, y,
            State };
        raise(OLEDragOver, values);
        Effect = values[1].toI4().value_or(Effect);
    };
    surface.OLEDragDrop = [this](const QMimeData* data, std::int32_t& Effect, std::int16_t Button, std::int16_t Shift,
                              float x, float y) {
        Variant values[] { tv::com::DispatchPtr(std::make_shared<DataObject>(data)), Effect, Button, Shift, x, y };
        raise(OLEDragDrop, values);
        Effect = values[1].toI4().value_or(Effect);
    };
    surface.OLEGiveFeedback = [this](std::int32_t& Effect, bool& DefaultCursors) {
        Variant values[] { Effect, DefaultCursors };
        raise(OLEGiveFeedback, values);
        Effect = values[0].toI4().value_or(Effect);
        DefaultCursors = values[1].toBool().value_or(DefaultCursors);
    };
}

// The host hears of the resize first, so a scale it sets in its handler is already in force when
// the box copies it.
void GlassPane::UserControl_Resize()
{
    raise(Resize);
    // The handler may have deleted the surface.
    if (!alive())
        return;
    const tv::forms::ScaleSystem& scale = m_userControl->scale();
    // The scale's extent is turned back into whole pixels, since the box is placed in pixels. A
    // user scale may run backwards and give a negative size, which is clamped to zero below.
    const int width = static_cast<int>(std::lround(scale.toPixelsX(scale.ScaleWidth())));
    const int height = static_cast<int>(std::lround(scale.toPixelsY(scale.ScaleHeight())));
    m_picture1->fitTo(QRect(0, 0, std::max(0, width), std::max(0, height)));
    // The box takes over the surface's whole coordinate system, so a point means the same place in
    // both.
    m_picture1->setScaleHeight(scale.ScaleHeight());
    m_picture1->setScaleLeft(scale.ScaleLeft());
    m_picture1->setScaleTop(scale.ScaleTop());
    m_picture1->setScaleWidth(scale.ScaleWidth());
    m_picture1->setScaleMode(scale.ScaleMode());
}

void GlassPane::Picture1_Resize()
{
    AutoRefresh();
}

void GlassPane::Picture1_Change()
{
    raise(Change);
}

void GlassPane::Timer1_Timer()
{
    if (alive())
        AutoRefresh();
    // Switching itself off after one tick makes this a one-shot timer; Canvas arms it again.
    m_timer1.setEnabled(false);
}

// --- Rendering -----------------------------------------------------------------------------

void GlassPane::AutoRefresh()
{
    if (m_AutoRedraw)
        ApplyPicture();
}

void GlassPane::ApplyPicture()
{
    if (!alive())
        return;
    UserControl& surface = *m_userControl;
    const tv::sys::HWND window = surface.hwnd();
    // Painting is held back while picture and mask are exchanged, so that no frame shows the new
    // picture with the old mask. It must be switched on again before Refresh, which then paints
    // both at once.
    tv::sys::SendMessageA(window, tv::sys::WM_SETREDRAW, 0, 0);
    // One snapshot serves as picture and mask: both are the same image by reference.
    const tv::gdi::PicturePtr image = m_picture1->Image();
    surface.setPicture(image);
    surface.setMaskPicture(image);
    tv::sys::SendMessageA(window, tv::sys::WM_SETREDRAW, 1, 0);
    surface.Refresh();
}

// --- Properties ----------------------------------------------------------------------------

void PropertyTable::letTransparentColor(GlassPane& self, std::int32_t value)
{
    // Box and surface have to share one background colour. The surface gets the colour read back
    // from the box, so both hold the same value. The snapshot is applied even with m_AutoRedraw
    // off.
    self.m_picture1->setBackColor(static_cast<tv::forms::OleColor>(value));
    self.m_userControl->setBackColor(self.m_picture1->BackColor());
    self.m_picture1->Refresh();
    self.ApplyPicture();
}

// The caller draws on the returned object after this function has ended, so a refresh made here
// would come too early. The timer puts it off until events are processed again. Several calls
// within one handler arm the same timer and lead to one refresh. The dispatch object is made once
// and reused.
tv::com::DispatchPtr GlassPane::Canvas()
{
    if (!m_canvas)
        m_canvas = std::make_shared<CanvasDispatch>(m_picture1);
    if (m_AutoRedraw)
        m_timer1.setEnabled(true);
    return m_canvas;
}

// --- Methods -------------------------------------------------------------------------------

HResult GlassPane::Cls()
{
    m_picture1->Cls();
    AutoRefresh();
    return S_OK;
}

HResult GlassPane::Refresh()
{
    m_userControl->setBackColor(m_picture1->BackColor());
    // With m_AutoRedraw on, the drawing methods have already applied their result and only the
    // background colour is brought into line. With it off, this is where pending drawing reaches
    // the surface.
    if (!m_AutoRedraw)
        ApplyPicture();
    return S_OK;
}

HResult GlassPane::Scale_(
    std::optional<float> X1, std::optional<float> Y1, std::optional<float> X2, std::optional<float> Y2)
{
    // Four corners define a scale and none resets it; one to three are refused. Every check comes
    // before the first change, so a refused call leaves surface and box with their old, matching
    // scales.
    const int given = int(X1.has_value()) + int(Y1.has_value()) + int(X2.has_value()) + int(Y2.has_value());
    if (given == 0) {
        m_userControl->scale().Scale();
        m_picture1->Scale();
        return S_OK;
    }
    if (given != 4)
        return kInvalidProcedureCall;
    // Equal edges would give a scale of zero width or height, by which nothing can be divided.
    // Reversed edges, such as Y1 = 100 and Y2 = 0, pass.
    if (*X1 == *X2 || *Y1 == *Y2)
        return kInvalidProcedureCall;
    m_userControl->scale().Scale(*X1, *Y1, *X2, *Y2);
    m_picture1->Scale(*X1, *Y1, *X2, *Y2);
    return S_OK;
}

namespace {

    // A missing mode is accepted here and handed on as missing, leaving its default to the scale.
    bool knownScaleMode(std::optional<std::int16_t> mode)
    {
        return !mode || (*mode >= 0 && *mode <= 7);
    }

} // namespace

GlassPane::Result<float> GlassPane::ScaleX(
    float Width, std::optional<std::int16_t> FromScale, std::optional<std::int16_t> ToScale) const
{
    // Arguments are judged before the surface, so a mode of 8 gives kInvalidProcedureCall even
    // when the surface is gone.
    if (!knownScaleMode(FromScale) || !knownScaleMode(ToScale))
        return std::unexpected(kInvalidProcedureCall);
    if (!alive())
        return std::unexpected(kObjectRequired);
    return m_userControl->scale().ScaleX(Width, FromScale, ToScale);
}

GlassPane::Result<float> GlassPane::ScaleY(
    float Height, std::optional<std::int16_t> FromScale, std::optional<std::int16_t> ToScale) const
{
    if (!knownScaleMode(FromScale) || !knownScaleMode(ToScale))
        return std::unexpected(kInvalidProcedureCall);
    if (!alive())
        return std::unexpected(kObjectRequired);
    return m_userControl->scale().ScaleY(Height, FromScale, ToScale);
}

HResult GlassPane::ReplaceColor(std::int32_t FromColor, std::int32_t ToColor)
{
    MaskReplaceColor(*m_picture1, FromColor, ToColor);
    AutoRefresh();
    return S_OK;
}

HResult GlassPane::PaintPicture(const tv::gdi::PicturePtr& Picture, float X1, float Y1, std::optional<float> Width1,
    std::optional<float> Height1, std::optional<float> X2, std::optional<float> Y2, std::optional<float> Width2,
    std::optional<float> Height2, std::optional<std::uint32_t> Opcode)
{
    // The order matters: image() may be asked only of a picture that exists.
    if (!Picture || Picture->image().isNull())
        return kInvalidPicture;
    m_picture1->PaintPicture(Picture, X1, Y1, Width1, Height1, X2, Y2, Width2, Height2, Opcode);
    AutoRefresh();
    return S_OK;
}

HResult GlassPane::OLEDrag()
{
    auto* data = new QMimeData;
    QPointer<QMimeData> guard(data);
    std::int32_t allowedEffects = 1 | 2;
    {
        // The inner block drops this function's reference to the data object before the data is
        // dragged or deleted. The handler fills the data through that object and may narrow the
        // allowed effects.
        Variant values[] { tv::com::DispatchPtr(std::make_shared<DataObject>(data)), allowedEffects };
        raise(OLEStartDrag, values);
        allowedEffects = values[1].toI4().value_or(allowedEffects);
    }
    std::int32_t effect = 0;
    // No drag starts when the handler allows no effect or supplies no format. The data then still
    // belongs to this function and is deleted here. OLECompleteDrag follows in either case, with
    // effect 0 when nothing was dragged.
    if (allowedEffects != 0 && !data->formats().isEmpty())
        effect = m_userControl->OLEDrag(data, allowedEffects); // the drag owns data from here
    else
        delete data;
    Variant values[] { effect };
    raise(OLECompleteDrag, values);
    return S_OK;
}

// --- Moving at run time --------------------------------------------------------------------

void GlassPane::UserControl_MouseDown(std::int16_t Button, std::int16_t Shift, float x, float y)
{
    if (!alive())
        return;
    // Read before the event is raised, so a slow handler does not shift the point the move starts
    // from. The position is in screen pixels, unlike x and y.
    tv::sys::GetCursorPos(&m_CursorPos);
    Variant values[] { Button, Shift, x, y };
    raise(MouseDown, values);
    // Tested after the event, so a handler can still permit or forbid the move for this very
    // click.
    if (!m_Moveable)
        return;
    (void)mouseDownDrag(); // a handler has no caller to tell
}

HResult GlassPane::mouseDownDrag()
{
    m_Moving = true;
    tv::sys::ReleaseCapture();
    // Capture keeps mouse events coming while the pointer is outside the control; mouseUpDrag
    // releases it.
    tv::sys::SetCapture(m_userControl->hwnd());
    tv::sys::RECT rect;
    tv::sys::GetWindowRect(m_userControl->hwnd(), &rect);
    m_OutlinePos = { rect.left, rect.top };

    if (!m_site || !m_site->extender())
        return tv::com::E_NOINTERFACE;
    tv::com::IDispatch& extender = *m_site->extender();
    auto left = tv::com::getProperty(extender, QStringLiteral("left"));
    if (!left)
        return left.error();
    auto leftTwips = left->toR8();
    if (!leftTwips)
        return leftTwips.error();
    // The offset is the host's left edge minus the cursor, in twips, and stays fixed during the
    // move. At 15 twips per pixel, a left of 1500 and a cursor at 200 give 1500 - 3000 = -1500.
    // With the cursor at 210 the new left is 3150 - 1500 = 1650, ten pixels further right.
    const double offsetX = std::nearbyint(*leftTwips - tv::forms::Screen::TwipsPerPixelX() * m_CursorPos.x);
    if (!fitsInt32(offsetX))
        return tv::com::DISP_E_OVERFLOW;
    m_OffsetX = static_cast<std::int32_t>(offsetX);

    auto top = tv::com::getProperty(extender, QStringLiteral("Top"));
    if (!top)
        return top.error();
    auto topTwips = top->toR8();
    if (!topTwips)
        return topTwips.error();
    const double offsetY = std::nearbyint(*topTwips - tv::forms::Screen::TwipsPerPixelY() * m_CursorPos.y);
    if (!fitsInt32(offsetY))
        return tv::com::DISP_E_OVERFLOW;
    m_OffsetY = static_cast<std::int32_t>(offsetY);

    // The first of the paired outline drawings; the next mouse move or the mouse up erases it.
    if (m_MoveStyle == int(GPMoveStyle::WireFrame) || m_MoveStyle == int(GPMoveStyle::Both))
        DrawOutline(m_OutlinePos);
    return S_OK;
}

void GlassPane::UserControl_MouseMove(std::int16_t Button, std::int16_t Shift, float x, float y)
{
    // DoEvents in mouseMoveDrag, or a host's handler, can deliver another mouse move before this
    // one is done. The nested move is dropped, event included, because it would upset the pairing
    // of outlines. Nothing is lost, as the next move reads the current cursor position.
    if (m_InMouseMove)
        return;
    m_InMouseMove = true;
    Variant values[] { Button, Shift, x, y };
    raise(MouseMove, values);
    if (m_Moving && alive())
        (void)mouseMoveDrag(); // a handler has no caller to tell
    m_InMouseMove = false;
}

HResult GlassPane::mouseMoveDrag()
{
    const bool outline = m_MoveStyle == int(GPMoveStyle::WireFrame) || m_MoveStyle == int(GPMoveStyle::Both);
    // Erased before the host moves anything, since a repaint beneath the outline would make the
    // second XOR leave traces.
    if (outline)
        DrawOutline(m_OutlinePos);
    tv::sys::POINT cursor;
    tv::sys::GetCursorPos(&cursor);
    // The outline shifts by the distance the cursor covered since the last move: outline 100,
    // cursor from 200 to 210, gives 110. The sum is formed in 64 bits so that it cannot overflow
    // before it is checked.
    const std::int64_t left = std::int64_t(m_OutlinePos.x) - m_CursorPos.x + cursor.x;
    const std::int64_t top = std::int64_t(m_OutlinePos.y) - m_CursorPos.y + cursor.y;
    if (!fitsInt32(double(left)) || !fitsInt32(double(top)))
        return tv::com::DISP_E_OVERFLOW;
    m_OutlinePos = { static_cast<std::int32_t>(left), static_cast<std::int32_t>(top) };
    m_CursorPos = cursor;
    if (m_MoveStyle == int(GPMoveStyle::Contents) || m_MoveStyle == int(GPMoveStyle::Both)) {
        const double newLeft = double(tv::forms::Screen::TwipsPerPixelX()) * m_CursorPos.x + m_OffsetX;
        const double newTop = double(tv::forms::Screen::TwipsPerPixelY()) * m_CursorPos.y + m_OffsetY;
        if (HResult code = moveExtender(newLeft, newTop); code.failed())
            return code;
        // Lets the host repaint at the new place before the outline is drawn over it.
        tv::forms::DoEvents();
    }
    if (outline)
        DrawOutline(m_OutlinePos);
    return S_OK;
}

void GlassPane::UserControl_MouseUp(std::int16_t Button, std::int16_t Shift, float x, float y)
{
    Variant values[] { Button, Shift, x, y };
    raise(MouseUp, values);
    if (!m_Moveable || !alive())
        return;
    (void)mouseUpDrag(); // a handler has no caller to tell
}

HResult GlassPane::mouseUpDrag()
{
    m_Moving = false;
    // Erases the last outline while the screen beneath it is still unchanged, before the host
    // moves the control.
    if (m_MoveStyle == int(GPMoveStyle::WireFrame) || m_MoveStyle == int(GPMoveStyle::Both))
        DrawOutline(m_OutlinePos);
    // Uses the cursor position of the last handled mouse move and does not read it again. In
    // wire-frame style this is the one time the control itself moves; in the other styles it
    // confirms the place already reached.
    const double newLeft = double(tv::forms::Screen::TwipsPerPixelX()) * m_CursorPos.x + m_OffsetX;
    const double newTop = double(tv::forms::Screen::TwipsPerPixelY()) * m_CursorPos.y + m_OffsetY;
    const HResult code = moveExtender(newLeft, newTop);
    // The grab goes even when the host refused the move: a held grab would lock the pointer.
    tv::sys::ReleaseCapture();
    return code;
}

// Takes twips in the container's coordinates and leaves the size out, so only the position is
// requested. The host's own error comes back when it refuses.
HResult GlassPane::moveExtender(double left, double top)
{
    if (!m_site || !m_site->extender())
        return tv::com::E_NOINTERFACE;
    Variant arguments[] { left, top };
    auto moved = tv::com::callMethod(*m_site->extender(), QStringLiteral("Move"), arguments);
    return moved ? S_OK : moved.error();
}

void GlassPane::DrawOutline(const tv::sys::POINT& pos)
{
    // The size is taken from the window at each call and the position from pos. A window of 80 by
    // 20 at (100, 50) gives the rectangle 100, 50, 180, 70. Erasing therefore works only if the
    // size has not changed since the drawing.
    tv::sys::RECT window;
    tv::sys::GetWindowRect(m_userControl->hwnd(), &window);
    const std::int32_t width = window.right - window.left;
    const std::int32_t height = window.bottom - window.top;
    // The whole screen's device context is the X root window: the outline is drawn there by XOR,
    // so drawing the same rectangle again erases it.
    tv::sys::DrawFocusRectOnScreen(tv::sys::RECT { pos.x, pos.y, pos.x + width, pos.y + height });
}

} // namespace glasspane
