// A form: a top-level window holding controls. A form is loaded (Load: Form_Load runs once, the
// form joins the Forms collection), shown modeless or modal, hidden, and unloaded
// (Form_QueryUnload, then Form_Unload, either of which can cancel). When the last loaded form
// unloads, the application's event loops end. A modal showing runs a nested event loop, so
// timers and other windows' events keep running, and ends when the form is hidden or unloaded.
#pragma once

#include "Control.h"
#include "OleColor.h"
#include "ScaleSystem.h"
#include "gdi/Picture.h"

#include <QPainterPath>
#include <vector>

class QEventLoop;

namespace tv::forms {

// Why a form unloads.
inline constexpr std::int16_t vbFormControlMenu = 0; // the user: close box, window menu, Alt+F4
inline constexpr std::int16_t vbFormCode = 1; // the program called Unload
inline constexpr std::int16_t vbAppWindows = 2; // the desktop session ends
inline constexpr std::int16_t vbAppTaskManager = 3;

inline constexpr std::int16_t vbModeless = 0;
inline constexpr std::int16_t vbModal = 1;

inline constexpr std::int16_t vbNormal = 0;
inline constexpr std::int16_t vbMinimized = 1;
inline constexpr std::int16_t vbMaximized = 2;

// BorderStyle values.
inline constexpr std::int16_t vbBSNone = 0;
inline constexpr std::int16_t vbFixedSingle = 1;
inline constexpr std::int16_t vbSizable = 2;
inline constexpr std::int16_t vbFixedDialog = 3;

class Form : public QWidget {
public:
    Form();
    ~Form() override;

    // Raises Form_Load the first time (and again after an Unload); showing an unloaded form
    // loads it first.
    void Load();
    void Show(std::int16_t modal = vbModeless);
    void Hide();
    // QueryUnload(code) then Unload; returns false when one of them cancelled. An unloaded form
    // is hidden and leaves the Forms collection; its controls and values stay as they were.
    bool Unload();
    bool isLoaded() const { return m_loaded; }
    // True while a modal showing of this form runs.
    bool isShownModal() const { return m_modalLoop != nullptr; }

    QString Caption() const { return windowTitle(); }
    void setCaption(const QString& caption) { setWindowTitle(caption); }
    std::int16_t BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(std::int16_t style);
    std::int16_t WindowState() const;
    void setWindowState(std::int16_t state);

    // The coordinate system of the client area; controls set by code use it.
    std::int16_t ScaleMode() const { return scale().ScaleMode(); }
    void setScaleMode(std::int16_t mode);
    const ScaleSystem& scale() const;
    float ScaleWidth() const { return scale().ScaleWidth(); }
    float ScaleHeight() const { return scale().ScaleHeight(); }

    // Position of the window and size of the client area, in twips.
    float Left() const;
    float Top() const;
    void setClientSizeTwips(int width, int height);
    void setPositionTwips(int left, int top);
    void Move(float left, float top);

    // Enter and Escape close the form as its close box does (a dialog without default and cancel
    // buttons that applies itself when closed). Off by default.
    bool closesOnEnterAndEscape() const { return m_closesOnEnterAndEscape; }
    void setClosesOnEnterAndEscape(bool on) { m_closesOnEnterAndEscape = on; }

    OleColor BackColor() const { return m_backColor; }
    void setBackColor(OleColor colour);
    // Drawn at the top-left of the client area over the back colour.
    gdi::PicturePtr Picture() const { return m_picture; }
    void setPicture(gdi::PicturePtr picture);

    sys::HWND hwnd();

    // The outline painting keeps to, in device-independent pixels but as fine as the device's own
    // (a window region made at the device pixel ratio); empty: the window's mask, if any.
    void setPaintOutline(QPainterPath outline);

    MouseEvent MouseDown;
    MouseEvent MouseMove;
    MouseEvent MouseUp;
    std::function<void()> Click;

    // Every form loaded and not yet unloaded, in the order of loading.
    static std::vector<Form*> Forms();
    // What happens when the last form unloads. By default every running event loop of the
    // application ends (QCoreApplication::exit(0)); with no loop running, runMessageLoop will
    // return at once instead of starting one.
    static void setLastFormUnloadedHandler(std::function<void()> handler);
    // The program's main loop: QApplication::exec() while any form is loaded; returns its code.
    static int runMessageLoop();

protected:
    // The form's own events, for a form class to override.
    virtual void Form_Load() { }
    virtual void Form_QueryUnload(std::int16_t& Cancel, std::int16_t UnloadMode)
    {
        (void)Cancel;
        (void)UnloadMode;
    }
    virtual void Form_Unload(std::int16_t& Cancel) { (void)Cancel; }
    virtual void Form_Resize() { }
    virtual void Form_Activate() { }

    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool unloadFor(std::int16_t unloadMode);
    void applyWindowFlags();
    void endModalLoop();

    bool m_loaded { false };
    bool m_unloading { false };
    bool m_closesOnEnterAndEscape { false };
    std::int16_t m_borderStyle { vbSizable };
    mutable ScaleSystem m_scale { vbTwips }; // follows size() even while hidden (no resize events)
    OleColor m_backColor { vbButtonFace };
    gdi::PicturePtr m_picture;
    QPainterPath m_paintOutline;
    QEventLoop* m_modalLoop { nullptr };
};

// The Forms collection.
inline std::vector<Form*> Forms()
{
    return Form::Forms();
}

} // namespace tv::forms
