#include "WindowManagerMove.h"

#include "PressTracker.h"
#include "X11Connection.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>

namespace tv::sys {

namespace {

    // The move being watched, or null. The destructor and finish clear it only when it still
    // points to their own object, because an ended object is deleted later, when a newer move may
    // already be stored here.
    WindowManagerMove* current = nullptr;

    constexpr std::uint32_t moveAction = 8;
    constexpr std::uint32_t cancelAction = 11;
    constexpr std::uint32_t fromApplication = 1;

    template<typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

    // Waits for the server's answer. The 0 lets the server create a name it does not know yet, so
    // XCB_ATOM_NONE comes back only when the request itself fails.
    xcb_atom_t atom(xcb_connection_t* connection, std::string_view name)
    {
        Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(
                connection, xcb_intern_atom(connection, 0, std::uint16_t(name.size()), name.data()), nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    bool managerOffersMove(const X11Connection& x11, xcb_atom_t moveResize)
    {
        if (moveResize == XCB_ATOM_NONE || !x11.windowManagerRunning())
            return false;
        const xcb_atom_t supported = atom(x11.connection, "_NET_SUPPORTED");
        Reply<xcb_get_property_reply_t> property(
            xcb_get_property_reply(x11.connection,
                xcb_get_property(x11.connection, 0, x11.root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr),
            &std::free);
        // Atoms are 32-bit items; an absent property comes back with format 0 and counts as no
        // offer.
        if (!property || property->format != 32)
            return false;
        // The length is in bytes, so 240 bytes are 60 atoms.
        const std::span atoms(static_cast<const xcb_atom_t*>(xcb_get_property_value(property.get())),
            std::size_t(xcb_get_property_value_length(property.get())) / sizeof(xcb_atom_t));
        return std::ranges::find(atoms, moveResize) != atoms.end();
    }

    // The X button number and its bit in the pointer's state; 0 for buttons a move never uses.
    std::uint32_t xButton(Qt::MouseButton button)
    {
        switch (button) {
        case Qt::LeftButton:
            return 1;
        case Qt::MiddleButton:
            return 2;
        case Qt::RightButton:
            return 3;
        default:
            return 0;
        }
    }

    void sendMoveResize(const X11Connection& x11, std::uint32_t window, std::uint32_t x, std::uint32_t y,
        std::uint32_t action, std::uint32_t button)
    {
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom(x11.connection, "_NET_WM_MOVERESIZE");
        message.data.data32[0] = x;
        message.data.data32[1] = y;
        message.data.data32[2] = action;
        message.data.data32[3] = button;
        message.data.data32[4] = fromApplication;
        // Window managers listen on the root window with these two masks, so the message goes
        // there and names the window to move inside it. No reply is awaited, hence the flush.
        xcb_send_event(x11.connection, 0, x11.root,
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char*>(&message));
        xcb_flush(x11.connection);
    }

} // namespace

bool WindowManagerMove::start(QWidget* topLevel, Qt::MouseButton button)
{
    std::optional<X11Connection> x11 = X11Connection::current();
    const std::uint32_t number = xButton(button);
    if (!x11 || number == 0 || !managerOffersMove(*x11, atom(x11->connection, "_NET_WM_MOVERESIZE")))
        return false;
    if (current)
        current->finish();

    const auto window = std::uint32_t(topLevel->winId());
    Reply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(x11->connection, xcb_query_pointer(x11->connection, x11->root), nullptr), &std::free);
    if (!pointer)
        return false;
    if (!(pointer->mask & (XCB_BUTTON_MASK_1 << (number - 1))))
        return true; // released already: its release waits in our queue and no move is wanted

    // The manager moves the window by the pointer's way from the point it is given. The pointer
    // may have moved on since the press (the press is handled late on a busy machine), so the
    // point is where the press was, in the server's pixels, and the window keeps its grip.
    std::int32_t x = pointer->root_x;
    std::int32_t y = pointer->root_y;
    if (const std::optional<QPoint> pressed = PressTracker::lastPressPosition()) {
        const QPointF local = QPointF(topLevel->mapFromGlobal(*pressed)) * topLevel->devicePixelRatioF();
        Reply<xcb_translate_coordinates_reply_t> origin(
            xcb_translate_coordinates_reply(
                x11->connection, xcb_translate_coordinates(x11->connection, window, x11->root, 0, 0), nullptr),
            &std::free);
        if (origin) {
            x = origin->dst_x + std::int32_t(std::lround(local.x()));
            y = origin->dst_y + std::int32_t(std::lround(local.y()));
        }
    }

    // The press's implicit grab is ours; the manager can take the pointer only once it is let go.
    xcb_ungrab_pointer(x11->connection, XCB_CURRENT_TIME);
    current = new WindowManagerMove(topLevel, button, window);
    sendMoveResize(*x11, window, std::uint32_t(x), std::uint32_t(y), moveAction, number);
    return true;
}

bool WindowManagerMove::active()
{
    return current != nullptr;
}

WindowManagerMove::WindowManagerMove(QWidget* topLevel, Qt::MouseButton button, std::uint32_t nativeWindow)
    : QObject(qApp)
    , m_window(topLevel)
    , m_button(button)
    , m_nativeWindow(nativeWindow)
{
    qApp->installEventFilter(this);
}

WindowManagerMove::~WindowManagerMove()
{
    if (current == this)
        current = nullptr;
}

void WindowManagerMove::cancel()
{
    if (std::optional<X11Connection> x11 = X11Connection::current())
        sendMoveResize(*x11, m_nativeWindow, 0, 0, cancelAction, xButton(m_button));
    finish();
}

void WindowManagerMove::finish()
{
    // Runs inside eventFilter too, so the object may not delete itself here. Clearing current at
    // once lets a new move start before the deferred deletion happens.
    qApp->removeEventFilter(this);
    if (current == this)
        current = nullptr;
    deleteLater();
}

bool WindowManagerMove::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == m_button)
            cancel();
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        finish(); // the manager has let the pointer go, so its move is over
        return false;
    default:
        if (!m_window)
            finish();
        return false;
    }
}

} // namespace tv::sys
