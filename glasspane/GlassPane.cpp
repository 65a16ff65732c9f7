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

    std::atomic<int> g_liveObjects { 0 };

    [[nodiscard]] std::expected<std::int16_t, HResult> enumValue(
        std::int32_t value, std::int16_t lowest, std::int16_t highest)
    {
        return checkedEnumValue(value, lowest, highest);
    }

    tv::com::Guid guidOf(std::string_view text)
    {
        return tv::com::Guid::parse(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())))
            .value_or(tv::com::Guid {});
    }

    bool fitsInt32(double value)
    {
        return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
    }

} // namespace

GlassPane::GlassPane()
    : m_userControl(new UserControl)
    , m_picture1(new InnerPictureBox(m_userControl))
{
    ++g_liveObjects;
    m_picture1->setBorderStyle(0);
    m_picture1->setForeColor(tv::forms::vbWindowText);
    m_picture1->setAutoRedraw(true);
    m_timer1.setInterval(1);
    m_timer1.setEnabled(false);
    m_timer1.Tick = [this] { Timer1_Timer(); };
    m_picture1->Resize = [this] { Picture1_Resize(); };
    m_picture1->Change = [this] { Picture1_Change(); };
    wireSurfaceEvents();
    QObject::connect(m_userControl, &QObject::destroyed, &m_timer1, [this] { m_timer1.setEnabled(false); });
    UserControl_Resize();
}

GlassPane::~GlassPane()
{
    m_timer1.setEnabled(false);
    QObject::disconnect(m_containerWatch);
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
    m_site = std::move(site);
    QWidget* container = m_site ? m_site->container() : nullptr;
    watchContainer(container);
    if (!alive())
        return container ? kObjectRequired : S_OK;
    m_userControl->setParent(container);
    if (container)
        m_userControl->show();
    return S_OK;
}

void GlassPane::watchContainer(QWidget* container)
{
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

void GlassPane::raise(Event event, std::span<Variant> values)
{
    if (!m_site)
        return;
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
    if (!alive())
        return kObjectRequired;
    return StoredProperties::read(*this, bag);
}

HResult GlassPane::Save(tv::com::PropertyBag& bag)
{
    if (!alive())
        return kObjectRequired;
    return StoredProperties::write(*this, bag);
}

HResult GlassPane::InitNew()
{
    if (!alive())
        return kObjectRequired;
    if (HResult code = setFont(ambientFont()); code.failed())
        return code;
    notify(u"Font");
    m_AutoRedraw = true;
    m_Moveable = false;
    m_MoveStyle = static_cast<std::int32_t>(GPMoveStyle::Contents);
    return S_OK;
}

// --- Life-cycle handlers -------------------------------------------------------------------

void GlassPane::wireSurfaceEvents()
{
    UserControl& surface = *m_userControl;
    surface.Click = [this] { raise(Click); };
    surface.DblClick = [this] { raise(DblClick); };
    surface.Paint = [this] { raise(Paint); };
    surface.Resize = [this] { UserControl_Resize(); };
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

void GlassPane::UserControl_Resize()
{
    raise(Resize);
    if (!alive())
        return;
    UserControl& surface = *m_userControl;
    const tv::forms::ScaleSystem& scale = surface.scale();
    const int width = static_cast<int>(std::lround(scale.toPixelsX(ScaleWidth())));
    const int height = static_cast<int>(std::lround(scale.toPixelsY(ScaleHeight())));
    m_picture1->fitTo(QRect(0, 0, std::max(0, width), std::max(0, height)));
    m_picture1->setScaleHeight(ScaleHeight());
    m_picture1->setScaleLeft(ScaleLeft());
    m_picture1->setScaleTop(ScaleTop());
    m_picture1->setScaleWidth(ScaleWidth());
    m_picture1->setScaleMode(ScaleMode());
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
    tv::sys::SendMessageA(window, tv::sys::WM_SETREDRAW, 0, 0);
    // One snapshot serves as picture and mask: both are the same image by reference.
    const tv::gdi::PicturePtr image = m_picture1->Image();
    surface.setPicture(image);
    surface.setMaskPicture(image);
    tv::sys::SendMessageA(window, tv::sys::WM_SETREDRAW, 1, 0);
    surface.Refresh();
}

// --- Properties ----------------------------------------------------------------------------

std::int16_t GlassPane::Appearance() const
{
    return alive() ? m_userControl->Appearance() : PropertyTable::fallback<std::int16_t>(u"Appearance");
}

std::int16_t GlassPane::BackStyle() const
{
    return alive() ? m_userControl->BackStyle() : PropertyTable::fallback<std::int16_t>(u"BackStyle");
}

std::int16_t GlassPane::BorderStyle() const
{
    return alive() ? m_userControl->BorderStyle() : PropertyTable::fallback<std::int16_t>(u"BorderStyle");
}

bool GlassPane::ClipControls() const
{
    return alive() ? m_userControl->ClipControls() : PropertyTable::fallback<bool>(u"ClipControls");
}

std::int16_t GlassPane::DrawMode() const
{
    return alive() ? m_picture1->DrawMode() : PropertyTable::fallback<std::int16_t>(u"DrawMode");
}

std::int16_t GlassPane::DrawStyle() const
{
    return alive() ? m_picture1->DrawStyle() : PropertyTable::fallback<std::int16_t>(u"DrawStyle");
}

std::int16_t GlassPane::DrawWidth() const
{
    return alive() ? m_picture1->DrawWidth() : PropertyTable::fallback<std::int16_t>(u"DrawWidth");
}

bool GlassPane::Enabled() const
{
    return alive() ? m_userControl->Enabled() : PropertyTable::fallback<bool>(u"Enabled");
}

std::int32_t GlassPane::FillColor() const
{
    return alive() ? static_cast<std::int32_t>(m_picture1->FillColor())
                   : PropertyTable::fallback<std::int32_t>(u"FillColor");
}

std::int16_t GlassPane::FillStyle() const
{
    return alive() ? m_picture1->FillStyle() : PropertyTable::fallback<std::int16_t>(u"FillStyle");
}

bool GlassPane::FontTransparent() const
{
    return alive() ? m_picture1->FontTransparent() : PropertyTable::fallback<bool>(u"FontTransparent");
}

std::int16_t GlassPane::MousePointer() const
{
    return alive() ? m_userControl->MousePointer() : PropertyTable::fallback<std::int16_t>(u"MousePointer");
}

float GlassPane::ScaleHeight() const
{
    return alive() ? m_userControl->scale().ScaleHeight() : PropertyTable::fallback<float>(u"ScaleHeight");
}

float GlassPane::ScaleLeft() const
{
    return alive() ? m_userControl->scale().ScaleLeft() : PropertyTable::fallback<float>(u"ScaleLeft");
}

std::int16_t GlassPane::ScaleMode() const
{
    return alive() ? m_userControl->scale().ScaleMode() : PropertyTable::fallback<std::int16_t>(u"ScaleMode");
}

float GlassPane::ScaleTop() const
{
    return alive() ? m_userControl->scale().ScaleTop() : PropertyTable::fallback<float>(u"ScaleTop");
}

float GlassPane::ScaleWidth() const
{
    return alive() ? m_userControl->scale().ScaleWidth() : PropertyTable::fallback<float>(u"ScaleWidth");
}

bool GlassPane::RightToLeft() const
{
    return alive() ? m_picture1->RightToLeft() : PropertyTable::fallback<bool>(u"RightToLeft");
}

std::int32_t GlassPane::WhatsThisHelpID() const
{
    return alive() ? m_picture1->WhatsThisHelpID() : PropertyTable::fallback<std::int32_t>(u"WhatsThisHelpID");
}

std::int16_t GlassPane::OLEDragMode() const
{
    return alive() ? m_picture1->OLEDragMode() : PropertyTable::fallback<std::int16_t>(u"OLEDragMode");
}

std::int16_t GlassPane::LinkTimeout() const
{
    return alive() ? m_picture1->LinkTimeout() : PropertyTable::fallback<std::int16_t>(u"LinkTimeout");
}

std::int16_t GlassPane::LinkMode() const
{
    return alive() ? m_picture1->LinkMode() : PropertyTable::fallback<std::int16_t>(u"LinkMode");
}

float GlassPane::CurrentX() const
{
    return alive() ? m_picture1->CurrentX() : PropertyTable::fallback<float>(u"CurrentX");
}

float GlassPane::CurrentY() const
{
    return alive() ? m_picture1->CurrentY() : PropertyTable::fallback<float>(u"CurrentY");
}

std::int16_t GlassPane::OLEDropMode() const
{
    return alive() ? m_userControl->OLEDropMode() : PropertyTable::fallback<std::int16_t>(u"OLEDropMode");
}

std::int32_t GlassPane::ForeColor() const
{
    return alive() ? static_cast<std::int32_t>(m_picture1->ForeColor())
                   : PropertyTable::fallback<std::int32_t>(u"ForeColor");
}

HResult GlassPane::setAppearance(std::int32_t value)
{
    if (!alive())
        return kObjectRequired;
    auto appearance = enumValue(value, 0, 1);
    if (!appearance)
        return appearance.error();
    m_userControl->setAppearance(*appearance);
    return S_OK;
}

std::int32_t GlassPane::TransparentColor() const
{
    return alive() ? static_cast<std::int32_t>(m_picture1->BackColor())
                   : PropertyTable::fallback<std::int32_t>(u"TransparentColor");
}

HResult GlassPane::setTransparentColor(std::int32_t value)
{
    if (!alive())
        return kObjectRequired;
    m_picture1->setBackColor(static_cast<tv::forms::OleColor>(value));
    m_userControl->setBackColor(m_picture1->BackColor());
    m_picture1->Refresh();
    ApplyPicture();
    return S_OK;
}

HResult GlassPane::setBackStyle(std::int32_t value)
{
    if (!alive())
        return kObjectRequired;
    auto style = enumValue(value, 0, 1);
    if (!style)
        return style.error();
    m_userControl->setBackStyle(*style);
    return S_OK;
}

HResult GlassPane::setBorderStyle(std::int32_t value)
{
    if (!alive())
        return kObjectRequired;
    auto style = enumValue(value, 0, 1);
    if (!style)
        return style.error();
    m_userControl->setBorderStyle(*style);
    UserControl_Resize();
    return S_OK;
}

HResult GlassPane::setClipControls(bool value)
{
    if (!alive())
        return kObjectRequired;
    m_userControl->setClipControls(value);
    return S_OK;
}

HResult GlassPane::setDrawMode(std::int32_t value)
{
    if (!alive())
        return kObjectRequired;
    auto mode = enumValue(value, 1, 16);
    if (!mode)
        return mode.error();
    m_picture1->setDrawMode(*mode);
    return S_OK;
}

HResult GlassPane::setDrawStyle(std::int32_t value)
{
    if (!alive())
        return kObjectRequired;
    auto style = enumValue(value, 0, 6);
    if (!style)
        return style.error();
    m_picture1->setDrawStyle(*style);
    return S_OK;
}

HResult GlassPane::setDrawWidth(std::int16_t value)
{
    if (!alive())
        return kObjectRequired;
    if (value < 1)
        return kInvalidPropertyValue;
    m_picture1->setDrawWidth(value);
    return S_OK;
}

HResult GlassPane::setEnabled(bool value)
{
    if (!alive())
        return kObjectRequired;
    m_userControl->setEnabled(value);
    return S_OK;
}

HResult GlassPane::setFillColor(std::int32_t value)
{
    if (!alive())
        return kObjectRequired;
    m_picture1->setFillColor(static_cast<tv::forms::OleColor>(value));
    return S_OK;
}

HResult GlassPane::setFillStyle(std::int32_t value)
{
    if (!alive())
        return kObjectRequired;
    auto style = enumValue(value, 0, 7);
    if (!style)
        return style.error();
    m_picture1->setFillStyle(*style);
    return S_OK;
}

HResult GlassPane::setFont(const tv::gdi::Font& font)
{
    if (!alive())
        return kObjectRequired;
    m_picture1->setFont(font);
    return S_OK;
}

HResult GlassPane::setFontTransparent(bool value)
{
    if (!alive())
        return kObjectRequired;
    m_picture1->setFontTransparent(value);
    return S_OK;
}

HResult GlassPane::setForeColor(std::int32_t value)
{
    if (!alive())
        return kObjectRequired;
    m_picture1->setForeColor(static_cast<tv::forms::OleColor>(value));
    return S_OK;
}

HResult GlassPane::setMouseIcon(tv::gdi::PicturePtr icon)
{
    if (!alive())
        return kObjectRequired;
    m_userControl->setMouseIcon(std::move(icon));
    return S_OK;
}

HResult GlassPane::setMousePointer(std::int32_t value)
{
    if (!alive())
        return kObjectRequired;
    auto pointer = enumValue(value, 0, 99);
    if (!pointer)
        return pointer.error();
    if (*pointer > 15 && *pointer != 99)
        return kInvalidPropertyValue;
    m_userControl->setMousePointer(*pointer);
    return S_OK;
}

HResult GlassPane::setPicture(tv::gdi::PicturePtr picture)
{
    if (!alive())
        return kObjectRequired;
    m_picture1->setPicture(std::move(picture));
    m_picture1->Refresh();
    ApplyPicture();
    return S_OK;
}

// A zero width or height would make every coordinate infinite; the scale refuses it.
HResult GlassPane::setScaleHeight(float value)
{
    if (!alive())
        return kObjectRequired;
    if (value == 0)
        return kInvalidPropertyValue;
    m_userControl->scale().setScaleHeight(value);
    m_picture1->setScaleHeight(ScaleHeight());
    return S_OK;
}

HResult GlassPane::setScaleLeft(float value)
{
    if (!alive())
        return kObjectRequired;
    m_userControl->scale().setScaleLeft(value);
    m_picture1->setScaleLeft(ScaleLeft());
    return S_OK;
}

HResult GlassPane::setScaleMode(std::int32_t value)
{
    if (!alive())
        return kObjectRequired;
    auto mode = enumValue(value, 0, 7);
    if (!mode)
        return mode.error();
    m_userControl->scale().setScaleMode(*mode);
    UserControl_Resize();
    return S_OK;
}

HResult GlassPane::setScaleTop(float value)
{
    if (!alive())
        return kObjectRequired;
    m_userControl->scale().setScaleTop(value);
    m_picture1->setScaleTop(ScaleTop());
    return S_OK;
}

HResult GlassPane::setScaleWidth(float value)
{
    if (!alive())
        return kObjectRequired;
    if (value == 0)
        return kInvalidPropertyValue;
    m_userControl->scale().setScaleWidth(value);
    m_picture1->setScaleWidth(ScaleWidth());
    return S_OK;
}

HResult GlassPane::setToolTipText(const QString& value)
{
    if (!alive())
        return kObjectRequired;
    m_picture1->setToolTipText(value);
    return S_OK;
}

HResult GlassPane::setRightToLeft(bool value)
{
    if (!alive())
        return kObjectRequired;
    m_picture1->setRightToLeft(value);
    return S_OK;
}

HResult GlassPane::setWhatsThisHelpID(std::int32_t value)
{
    if (!alive())
        return kObjectRequired;
    m_picture1->setWhatsThisHelpID(value);
    return S_OK;
}

HResult GlassPane::setOLEDragMode(std::int32_t value)
{
    if (!alive())
        return kObjectRequired;
    auto mode = enumValue(value, 0, 1);
    if (!mode)
        return mode.error();
    m_picture1->setOLEDragMode(*mode);
    return S_OK;
}

HResult GlassPane::setLinkTimeout(std::int16_t value)
{
    if (!alive())
        return kObjectRequired;
    m_picture1->setLinkTimeout(value);
    return S_OK;
}

HResult GlassPane::setLinkTopic(const QString& value)
{
    if (!alive())
        return kObjectRequired;
    m_picture1->setLinkTopic(value);
    return S_OK;
}

HResult GlassPane::setLinkItem(const QString& value)
{
    if (!alive())
        return kObjectRequired;
    m_picture1->setLinkItem(value);
    return S_OK;
}

HResult GlassPane::setLinkMode(std::int32_t value)
{
    if (!alive())
        return kObjectRequired;
    auto mode = enumValue(value, 0, 3);
    if (!mode)
        return mode.error();
    m_picture1->setLinkMode(*mode);
    return S_OK;
}

HResult GlassPane::setCurrentX(float value)
{
    if (!alive())
        return kObjectRequired;
    m_picture1->setCurrentX(value);
    return S_OK;
}

HResult GlassPane::setCurrentY(float value)
{
    if (!alive())
        return kObjectRequired;
    m_picture1->setCurrentY(value);
    return S_OK;
}

HResult GlassPane::setOLEDropMode(std::int32_t value)
{
    if (!alive())
        return kObjectRequired;
    auto mode = enumValue(value, 0, 2);
    if (!mode)
        return mode.error();
    m_userControl->setOLEDropMode(*mode);
    return S_OK;
}

HResult GlassPane::setAutoRedraw(bool value)
{
    m_AutoRedraw = value;
    return S_OK;
}

tv::com::DispatchPtr GlassPane::Canvas()
{
    if (!alive())
        return nullptr;
    if (!m_canvas)
        m_canvas = std::make_shared<CanvasDispatch>(m_picture1);
    if (m_AutoRedraw)
        m_timer1.setEnabled(true);
    return m_canvas;
}

HResult GlassPane::setMoveable(bool value)
{
    m_Moveable = value;
    return S_OK;
}

HResult GlassPane::setMoveStyle(std::int32_t value)
{
    m_MoveStyle = value;
    return S_OK;
}

// --- Methods -------------------------------------------------------------------------------

HResult GlassPane::Cls()
{
    if (!alive())
        return kObjectRequired;
    m_picture1->Cls();
    AutoRefresh();
    return S_OK;
}

HResult GlassPane::Refresh()
{
    if (!alive())
        return kObjectRequired;
    m_userControl->setBackColor(m_picture1->BackColor());
    if (!m_AutoRedraw)
        ApplyPicture();
    return S_OK;
}

HResult GlassPane::Scale_(
    std::optional<float> X1, std::optional<float> Y1, std::optional<float> X2, std::optional<float> Y2)
{
    if (!alive())
        return kObjectRequired;
    const int given = int(X1.has_value()) + int(Y1.has_value()) + int(X2.has_value()) + int(Y2.has_value());
    if (given == 0) {
        m_userControl->scale().Scale();
        m_picture1->Scale();
        return S_OK;
    }
    if (given != 4)
        return kInvalidProcedureCall;
    if (*X1 == *X2 || *Y1 == *Y2)
        return kInvalidProcedureCall;
    m_userControl->scale().Scale(*X1, *Y1, *X2, *Y2);
    m_picture1->Scale(*X1, *Y1, *X2, *Y2);
    return S_OK;
}

namespace {

    bool knownScaleMode(std::optional<std::int16_t> mode)
    {
        return !mode || (*mode >= 0 && *mode <= 7);
    }

} // namespace

GlassPane::Result<float> GlassPane::ScaleX(
    float Width, std::optional<std::int16_t> FromScale, std::optional<std::int16_t> ToScale) const
{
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
    if (!alive())
        return kObjectRequired;
    MaskReplaceColor(*m_picture1, FromColor, ToColor);
    AutoRefresh();
    return S_OK;
}

HResult GlassPane::PaintPicture(const tv::gdi::PicturePtr& Picture, float X1, float Y1, std::optional<float> Width1,
    std::optional<float> Height1, std::optional<float> X2, std::optional<float> Y2, std::optional<float> Width2,
    std::optional<float> Height2, std::optional<std::uint32_t> Opcode)
{
    if (!alive())
        return kObjectRequired;
    if (!Picture || Picture->image().isNull())
        return kInvalidPicture;
    m_picture1->PaintPicture(Picture, X1, Y1, Width1, Height1, X2, Y2, Width2, Height2, Opcode);
    AutoRefresh();
    return S_OK;
}

HResult GlassPane::OLEDrag()
{
    if (!alive())
        return kObjectRequired;
    auto* data = new QMimeData;
    QPointer<QMimeData> guard(data);
    std::int32_t allowedEffects = 1 | 2;
    {
        Variant values[] { tv::com::DispatchPtr(std::make_shared<DataObject>(data)), allowedEffects };
        raise(OLEStartDrag, values);
        allowedEffects = values[1].toI4().value_or(allowedEffects);
    }
    std::int32_t effect = 0;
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
    tv::sys::GetCursorPos(&m_CursorPos);
    Variant values[] { Button, Shift, x, y };
    raise(MouseDown, values);
    if (!m_Moveable)
        return;
    m_lastHandlerError = mouseDownDrag();
}

HResult GlassPane::mouseDownDrag()
{
    m_Moving = true;
    tv::sys::ReleaseCapture();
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

    if (m_MoveStyle == int(GPMoveStyle::WireFrame) || m_MoveStyle == int(GPMoveStyle::Both))
        DrawOutline(m_OutlinePos);
    return S_OK;
}

void GlassPane::UserControl_MouseMove(std::int16_t Button, std::int16_t Shift, float x, float y)
{
    if (m_InMouseMove)
        return;
    m_InMouseMove = true;
    Variant values[] { Button, Shift, x, y };
    raise(MouseMove, values);
    if (m_Moving && alive())
        m_lastHandlerError = mouseMoveDrag();
    m_InMouseMove = false;
}

HResult GlassPane::mouseMoveDrag()
{
    const bool outline = m_MoveStyle == int(GPMoveStyle::WireFrame) || m_MoveStyle == int(GPMoveStyle::Both);
    if (outline)
        DrawOutline(m_OutlinePos);
    tv::sys::POINT cursor;
    tv::sys::GetCursorPos(&cursor);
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
    m_lastHandlerError = mouseUpDrag();
}

HResult GlassPane::mouseUpDrag()
{
    m_Moving = false;
    if (m_MoveStyle == int(GPMoveStyle::WireFrame) || m_MoveStyle == int(GPMoveStyle::Both))
        DrawOutline(m_OutlinePos);
    const double newLeft = double(tv::forms::Screen::TwipsPerPixelX()) * m_CursorPos.x + m_OffsetX;
    const double newTop = double(tv::forms::Screen::TwipsPerPixelY()) * m_CursorPos.y + m_OffsetY;
    const HResult code = moveExtender(newLeft, newTop);
    // The grab goes even when the host refused the move: a held grab would lock the pointer.
    tv::sys::ReleaseCapture();
    return code;
}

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
    tv::sys::RECT window;
    tv::sys::GetWindowRect(m_userControl->hwnd(), &window);
    const std::int32_t width = window.right - window.left;
    const std::int32_t height = window.bottom - window.top;
    // The whole screen's device context is the X root window: the outline is drawn there by XOR,
    // so drawing the same rectangle again erases it.
    tv::sys::DrawFocusRectOnScreen(tv::sys::RECT { pos.x, pos.y, pos.x + width, pos.y + height });
}

} // namespace glasspane
