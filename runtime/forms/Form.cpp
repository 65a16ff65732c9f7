/*
 * Runs the life of a top-level window: loading, modeless or modal showing, cancellable unloading,
 * painting, and mouse events in the form's own units. A list of loaded forms, shared by the whole
 * program, decides when the program ends: the unload that empties it calls the handler set for
 * this, or ends the running loops, or notes that the main loop should not start. A modal Show
 * stays inside its own event loop until hiding, unloading or destruction calls endModalLoop. All
 * of it belongs on the GUI thread, since the shared list has no lock.
 */
#include "Form.h"

#include "EventRaise.h"
#include "Screen.h"
#include "SharpPicture.h"
#include "gdi/Font.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <algorithm>
#include <cmath>

namespace tv::forms {
namespace {
    std::vector<Form*>& loadedForms()
    {
        static std::vector<Form*> forms;
        return forms;
    }

    // Set when the last form unloads before any event loop runs; Load clears it, so a form loaded
    // afterwards lets runMessageLoop start.
    bool quitRequested = false;

    std::function<void()>& lastFormUnloaded()
    {
        static std::function<void()> handler;
        return handler;
    }

    void forget(Form* form)
    {
        auto& forms = loadedForms();
        forms.erase(std::remove(forms.begin(), forms.end(), form), forms.end());
    }
}

Form::Form()
    : QWidget(nullptr, Qt::Window)
{
    setMouseTracking(true);
    // Forms are laid out in twips for their design font; the desktop's larger default font would
    // clip captions, so every control of a form inherits the design font.
    setFont(gdi::Font {}.toQFont());
    m_scale.setPixelSize(size());
}

Form::~Form()
{
    endModalLoop();
    // The list holds plain pointers, so a form destroyed without an unload must leave it here.
    forget(this);
}

void Form::Load()
{
    if (m_loaded)
        return;
    // Set before Form_Load runs, so a Form_Load that calls Show or Load does not start loading
    // again.
    m_loaded = true;
    quitRequested = false;
    loadedForms().push_back(this);
    Form_Load();
}

void Form::Show(std::int16_t modal)
{
    Load();
    // Form_Load may have unloaded the form; it is then not shown.
    if (!m_loaded)
        return;
    if (modal == vbModeless) {
        if (!m_modalLoop && !isVisible())
            setWindowModality(Qt::NonModal);
        show();
        raise();
        return;
    }
    if (m_modalLoop) {
        show();
        return;
    }
    // Qt applies a new modality only when a window is next shown, so a visible form is hidden
    // first.
    if (isVisible())
        hide();
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    // Showing can run the form's own handlers, such as Form_Resize, and one may hide or unload the
    // form. m_modalLoop is still null then, so endModalLoop had nothing to stop, and a loop
    // started now would wait for a hide that has already happened.
    if (isHidden())
        return;
    QEventLoop loop;
    m_modalLoop = &loop;
    loop.exec(QEventLoop::DialogExec);
    m_modalLoop = nullptr;
    if (isHidden())
        setWindowModality(Qt::NonModal);
}

void Form::Hide()
{
    hide();
}

bool Form::Unload()
{
    return unloadFor(vbFormCode);
}

bool Form::unloadFor(std::int16_t unloadMode)
{
    if (!m_loaded)
        return true;
    // A handler of this unload called Unload again; the outer call alone decides the outcome.
    if (m_unloading)
        return false;
    m_unloading = true;
    std::int16_t cancel = 0;
    Form_QueryUnload(cancel, unloadMode);
    if (cancel == 0)
        Form_Unload(cancel);
    m_unloading = false;
    if (cancel != 0)
        return false;

    m_loaded = false;
    forget(this);
    hide();
    // hide() sends no hide event for a form already hidden, so the loop is ended here as well; a
    // second exit(0) changes nothing.
    endModalLoop();
    if (loadedForms().empty()) {
        // The handler replaces the default ending and is called through a copy, so it may set
        // another one while it runs.
        if (auto handler = lastFormUnloaded())
            handler();
        else if (QThread::currentThread()->loopLevel() > 0)
            QCoreApplication::exit(0);
        else
            quitRequested = true; // no loop to end yet: runMessageLoop will not start one
    }
    return true;
}

void Form::endModalLoop()
{
    if (m_modalLoop)
        m_modalLoop->exit(0);
}

void Form::setBorderStyle(std::int16_t style)
{
    if (style < vbBSNone || style > 5)
        return;
    m_borderStyle = style;
    applyWindowFlags();
}

void Form::applyWindowFlags()
{
    // setWindowFlags hides the window, so a visible form has to be shown again at the end.
    const bool wasVisible = isVisible();
    const QSize client = size();
    Qt::WindowFlags flags;
    switch (m_borderStyle) {
    case vbBSNone:
        flags = Qt::Window | Qt::FramelessWindowHint;
        break;
    case vbFixedSingle:
        flags = Qt::Window | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
            | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
        break;
    case vbFixedDialog:
        // Without CustomizeWindowHint an X11 window manager shows every button, maximize included.
        flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
            | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        break;
    default:
        flags = Qt::Window;
        break;
    }
    setWindowFlags(flags);
    // A borderless form cannot be resized by the user either; equal minimum and maximum sizes are
    // also what makes a tiling compositor float the window at its own size.
    if (m_borderStyle == vbBSNone || m_borderStyle == vbFixedSingle || m_borderStyle == vbFixedDialog)
        setFixedSize(client);
    else {
        // Lifts the limits an earlier fixed style set, which would keep the form from being
        // resized.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    if (wasVisible)
        show();
}

std::int16_t Form::WindowState() const
{
    const auto state = windowState();
    if (state & Qt::WindowMinimized)
        return vbMinimized;
    if (state & Qt::WindowMaximized)
        return vbMaximized;
    return vbNormal;
}

void Form::setWindowState(std::int16_t state)
{
    // Other state bits, such as full screen, are kept; an unknown state changes nothing.
    auto flags = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == vbMinimized)
        flags |= Qt::WindowMinimized;
    else if (state == vbMaximized)
        flags |= Qt::WindowMaximized;
    else if (state != vbNormal)
        return;
    QWidget::setWindowState(flags);
}

void Form::setScaleMode(std::int16_t mode)
{
    m_scale.setPixelSize(size());
    m_scale.setScaleMode(mode);
}

const ScaleSystem& Form::scale() const
{
    m_scale.setPixelSize(size());
    return m_scale;
}

float Form::Left() const
{
    return float(x() * Screen::TwipsPerPixelX());
}
float Form::Top() const
{
    return float(y() * Screen::TwipsPerPixelY());
}

void Form::setClientSizeTwips(int width, int height)
{
    // At 15 twips to the pixel, a width of 4810 gives 320.67 and so 321 pixels.
    const QSize pixels(
        int(std::lround(width / Screen::TwipsPerPixelX())), int(std::lround(height / Screen::TwipsPerPixelY())));
    // A fixed form's minimum and maximum equal its old size and would hold resize() to it, so both
    // are moved.
    if (m_borderStyle == vbBSNone || m_borderStyle == vbFixedSingle || m_borderStyle == vbFixedDialog)
        setFixedSize(pixels);
    else
        resize(pixels);
}

void Form::setPositionTwips(int left, int top)
{
    Move(float(left), float(top));
}

void Form::Move(float left, float top)
{
    move(int(std::lround(left / Screen::TwipsPerPixelX())), int(std::lround(top / Screen::TwipsPerPixelY())));
}

void Form::setBackColor(OleColor colour)
{
    m_backColor = colour;
    update();
}

void Form::setPaintOutline(QPainterPath outline)
{
    m_paintOutline = std::move(outline);
    update();
}

void Form::setPicture(gdi::PicturePtr picture)
{
    m_picture = std::move(picture);
    update();
}

sys::HWND Form::hwnd()
{
    return sys::hwndFor(this);
}

std::vector<Form*> Form::Forms()
{
    return loadedForms();
}

int Form::runMessageLoop()
{
    if (quitRequested || loadedForms().empty() || !QCoreApplication::instance())
        return 0;
    return QCoreApplication::exec();
}

void Form::setLastFormUnloadedHandler(std::function<void()> handler)
{
    lastFormUnloaded() = std::move(handler);
}

void Form::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A window cut to an outline may be translucent (where the platform draws no window shapes):
    // nothing is painted outside the outline, so the desktop shows there.
    if (!m_paintOutline.isEmpty())
        painter.setClipPath(m_paintOutline);
    else if (isWindow() && !mask().isEmpty())
        painter.setClipRegion(mask());
    painter.fillRect(rect(), toQColor(m_backColor));
    if (m_picture) {
        const QImage sharp = SharpPicture::forRatio(*m_picture, devicePixelRatioF());
        painter.drawImage(0, 0, sharp.isNull() ? m_picture->image() : sharp);
    }
}

void Form::closeEvent(QCloseEvent* event)
{
    // Closing is always ours to decide: a close the user asks for becomes an unload that the
    // form may cancel.
    event->ignore();
    // A form not loaded has nothing to unload: it is hidden without asking its handlers.
    if (m_loaded)
        unloadFor(vbFormControlMenu);
    else
        hide();
}

void Form::keyPressEvent(QKeyEvent* event)
{
    // Keys the focused control left unused arrive here.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    // The keypad's Enter carries KeypadModifier, removed above so that it counts as a plain key.
    if (m_closesOnEnterAndEscape && modifiers == Qt::NoModifier
        && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Form::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A minimised window is hidden by the window system, not by the program; only an explicit
    // hide ends a modal showing.
    if (isHidden())
        endModalLoop();
}

void Form::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_scale.setPixelSize(size());
    Form_Resize();
}

void Form::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // ActivationChange comes both when the window gains and when it loses activation; only gaining
    // it raises Form_Activate.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void Form::mousePressEvent(QMouseEvent* event)
{
    const auto at = event->position();
    raiseEvent(MouseDown, buttonOf(event->button()), shiftOf(event->modifiers()), scale().fromPixelsX(at.x()),
        scale().fromPixelsY(at.y()));
}

void Form::mouseMoveEvent(QMouseEvent* event)
{
    const auto at = event->position();
    // buttonsOf takes the buttons held down, since a move has no button of its own.
    raiseEvent(MouseMove, buttonsOf(event->buttons()), shiftOf(event->modifiers()), scale().fromPixelsX(at.x()),
        scale().fromPixelsY(at.y()));
}

void Form::mouseReleaseEvent(QMouseEvent* event)
{
    const auto at = event->position();
    raiseEvent(MouseUp, buttonOf(event->button()), shiftOf(event->modifiers()), scale().fromPixelsX(at.x()),
        scale().fromPixelsY(at.y()));
    // Click follows MouseUp, and a left button released outside the client area raises none.
    if (event->button() == Qt::LeftButton && rect().contains(at.toPoint()))
        raiseEvent(Click);
}

} // namespace tv::forms
