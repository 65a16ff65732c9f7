// GlassPane, the control: a surface (UserControl) in the host's form, the hidden inner picture
// box Picture1 that every drawing goes to, and Timer1, a one-shot deferred refresh. The public
// members below are the control's interface as the dispatch table exposes it (see
// GlassPaneDispatch.cpp); each property let or set notifies the host through the site, and the
// events of the surface go to the site's event sink by their dispatch ids.
#pragma once

#include "Enumerations.h"
#include "InnerPictureBox.h"
#include "UserControl.h"

#include "base/Result.h"
#include "com/Control.h"
#include "com/DispatchTable.h"
#include "com/PropertyBag.h"
#include "forms/Timer.h"
#include "system/Window.h"

#include <QPointer>
#include <cstdint>
#include <memory>
#include <optional>

class QMimeData;

namespace glasspane {

class GlassPane : public tv::com::Control, public tv::com::TableDispatch<GlassPane> {
public:
    using HResult = tv::com::HResult;
    using Variant = tv::com::Variant;
    template<class T> using Result = tv::base::Result<T, HResult>;

    // Event dispatch ids of the event interface.
    enum Event : tv::com::DISPID {
        Change = 1,
        Click,
        DblClick,
        KeyDown,
        KeyPress,
        KeyUp,
        MouseDown,
        MouseMove,
        MouseUp,
        WriteProperties,
        Paint,
        OLEStartDrag,
        OLESetData,
        OLEGiveFeedback,
        OLEDragOver,
        OLEDragDrop,
        OLECompleteDrag,
        ReadProperties,
        Resize,
    };

    GlassPane();
    ~GlassPane() override;
    GlassPane(const GlassPane&) = delete;
    GlassPane& operator=(const GlassPane&) = delete;

    // The members of the default interface _GlassPane with their dispatch ids, in slot order.
    static const tv::com::DispatchTable<GlassPane>& interfaceTable();

    // Objects alive in this library, for DllCanUnloadNow.
    static int liveObjects();

    // --- The hosting contract.
    HResult SetSite(std::shared_ptr<tv::com::ControlSite> site) override;
    HResult InitNew() override; // UserControl_InitProperties
    HResult Load(tv::com::PropertyBag& bag) override; // UserControl_ReadProperties
    HResult Save(tv::com::PropertyBag& bag) override; // UserControl_WriteProperties
    QWidget* surface() override;
    tv::com::DispatchPtr dispatch() override;
    std::shared_ptr<void> QueryInterface(const tv::com::Guid& iid) override;

    // False once the surface is gone (someone deleted it): getters then report their defaults
    // from the property table and everything else fails with kObjectRequired.
    bool alive() const { return m_userControl && m_picture1; }
    UserControl& userControl() { return *m_userControl; }
    InnerPictureBox& picture1() { return *m_picture1; }

    // --- Properties: the rows of PropertyTable, which gets and lets them; what follows is
    // particular to one row.
    // Picture1 as a dispatchable picture box; schedules one deferred refresh with AutoRedraw.
    tv::com::DispatchPtr Canvas();

    // Runs work on a control with its surface; without one it is kObjectRequired. The methods
    // below are called through it (the dispatch table does), since they draw on the surface.
    template<class Work> HResult withSurface(Work&& work)
    {
        if (!alive())
            return kObjectRequired;
        return work();
    }

    // --- Methods.
    HResult Cls();
    std::int32_t Point(float x, float y) const { return alive() ? m_picture1->Point(x, y) : -1; }
    HResult Refresh();
    // Both corners or neither (back to twips).
    HResult Scale_(std::optional<float> X1, std::optional<float> Y1, std::optional<float> X2, std::optional<float> Y2);
    // A scale mode outside 0..7 is an invalid procedure call.
    [[nodiscard]] Result<float> ScaleX(
        float Width, std::optional<std::int16_t> FromScale, std::optional<std::int16_t> ToScale) const;
    [[nodiscard]] Result<float> ScaleY(
        float Height, std::optional<std::int16_t> FromScale, std::optional<std::int16_t> ToScale) const;
    float TextWidth(const QString& Str) const { return alive() ? m_picture1->TextWidth(Str) : 0; }
    float TextHeight(const QString& Str) const { return alive() ? m_picture1->TextHeight(Str) : 0; }
    HResult ReplaceColor(std::int32_t FromColor, std::int32_t ToColor);
    // No picture, or one without an image, is an invalid picture.
    HResult PaintPicture(const tv::gdi::PicturePtr& Picture, float X1, float Y1, std::optional<float> Width1 = {},
        std::optional<float> Height1 = {}, std::optional<float> X2 = {}, std::optional<float> Y2 = {},
        std::optional<float> Width2 = {}, std::optional<float> Height2 = {}, std::optional<std::uint32_t> Opcode = {});
    // Starts a drag of the control's data; OLEStartDrag fills it, OLECompleteDrag reports the effect.
    HResult OLEDrag();

    // Raises an event to the site's sink; by-reference values come back changed.
    void raise(Event event, std::span<Variant> values = {});
    void notify(const char16_t* propertyName);

protected:
    const tv::com::DispatchTable<GlassPane>& dispatchTable() const override;

private:
    friend class PropertyTable;
    friend class StoredProperties;

    std::int32_t hwnd() { return m_userControl->hwnd().value(); }

    void UserControl_Resize();
    void Picture1_Resize();
    void Picture1_Change();
    void Timer1_Timer();
    void UserControl_MouseDown(std::int16_t Button, std::int16_t Shift, float x, float y);
    void UserControl_MouseMove(std::int16_t Button, std::int16_t Shift, float x, float y);
    void UserControl_MouseUp(std::int16_t Button, std::int16_t Shift, float x, float y);
    HResult mouseDownDrag();
    HResult mouseMoveDrag();
    HResult mouseUpDrag();
    HResult moveExtender(double left, double top);
    void DrawOutline(const tv::sys::POINT& pos);
    void AutoRefresh();
    void ApplyPicture();
    void wireSurfaceEvents();
    void watchContainer(QWidget* container);
    void containerDestroyed();
    tv::gdi::Font ambientFont() const;

    std::shared_ptr<tv::com::ControlSite> m_site;
    QPointer<UserControl> m_userControl;
    QPointer<InnerPictureBox> m_picture1; // a child of the surface
    // The site's container; when it goes, the surface is taken out of it first, so the control
    // keeps its properties and its image.
    QPointer<QWidget> m_container;
    QMetaObject::Connection m_containerWatch;
    tv::forms::Timer m_timer1;
    tv::com::DispatchPtr m_canvas;

    std::int32_t m_MoveStyle { 0 };
    bool m_Moveable { false };
    bool m_AutoRedraw { false };
    bool m_Moving { false };
    tv::sys::POINT m_CursorPos;
    tv::sys::POINT m_OutlinePos;
    std::int32_t m_OffsetX { 0 };
    std::int32_t m_OffsetY { 0 };
    bool m_InMouseMove { false };
};

} // namespace glasspane
