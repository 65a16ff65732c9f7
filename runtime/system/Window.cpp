// The handle table maps handles to QPointers (so a handle dies with its widget) and each living
// window to its current procedure; procedures are kept in a second table and named by tokens.
#include "Window.h"

#include "PointerMove.h"
#include "PressTracker.h"
#include "WindowManagerMove.h"
#include "X11Connection.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <unordered_map>
#include <vector>

namespace tv::sys {

namespace {

    // A window starts with the default procedure, so messages work before anyone replaces it.
    struct WindowEntry {
        QPointer<QWidget> widget;
        WNDPROC procedure = &DefWindowProcA;
    };

    struct HandleTable {
        std::unordered_map<HWND, WindowEntry> windows;
        std::unordered_map<QWidget*, HWND> handles;
        HWND lastHandle;
        // Token n names procedures[n - 1]; a procedure keeps its token for the life of the process.
        std::vector<WNDPROC> procedures;
    };

    HandleTable& table()
    {
        static HandleTable instance;
        return instance;
    }

    // Looks up a living window and drops the entry if its widget is gone. The pointer is valid
    // only until that entry is erased, so don't keep it across code that may destroy the widget.
    WindowEntry* entryFor(HWND hwnd)
    {
        auto& windows = table().windows;
        auto found = windows.find(hwnd);
        if (found == windows.end())
            return nullptr;
        if (found->second.widget.isNull()) {
            windows.erase(found);
            return nullptr;
        }
        return &found->second;
    }

    // Returns the existing token for a known procedure, so replacing procedures back and forth
    // does not grow the table. Tokens start at 1, which leaves 0 free to mean failure.
    LONG tokenFor(WNDPROC procedure)
    {
        auto& procedures = table().procedures;
        for (std::size_t i = 0; i < procedures.size(); ++i) {
            if (procedures[i] == procedure)
                return static_cast<LONG>(i + 1);
        }
        procedures.push_back(procedure);
        return static_cast<LONG>(procedures.size());
    }

    // Tries three ways to move the window, in order: the window manager, the compositor when there
    // is no X11 connection, and at last our own `PointerMove`.
    void moveWithPointer(QWidget* widget)
    {
        QWidget* topLevel = widget->window();
        const Qt::MouseButton button = PressTracker::lastPressButton();
        // Before the first press the button is Qt::NoButton, which is zero, so this returns then
        // too.
        if (!(QGuiApplication::mouseButtons() & button))
            return; // the press is over already; a move now would never see its release
        // Asking for the id makes Qt create the native window; until then `windowHandle` can be
        // null.
        topLevel->winId();
        if (WindowManagerMove::start(topLevel, button))
            return;
        // Away from X11 (Wayland) only the compositor can move a window.
        QWindow* window = topLevel->windowHandle();
        if (!X11Connection::current() && window && window->startSystemMove())
            return;
        PointerMove::start(topLevel, button);
    }

} // namespace

// Gives a widget its handle, making one on first use; the same living widget gets the same handle
// each time.
HWND hwndFor(QWidget* widget)
{
    if (!widget)
        return HWND();
    // Code needs a handle before it can send a move message, so this starts the press tracking
    // ahead of any such move.
    PressTracker::ensureInstalled();
    HandleTable& handles = table();
    if (auto found = handles.handles.find(widget); found != handles.handles.end()) {
        if (entryFor(found->second))
            return found->second;
        handles.handles.erase(found); // a new widget at a dead widget's address
    }
    // Numbers count upwards and are not taken back when a window dies, so an old handle does not
    // come to name a newer widget.
    HWND hwnd = handles.lastHandle = HWND(handles.lastHandle.value() + 1);
    handles.windows.emplace(hwnd, WindowEntry { widget, &DefWindowProcA });
    handles.handles.emplace(widget, hwnd);
    // The widget's address may already belong to a newer widget with another handle, so its entry
    // goes only if it still holds this one. Erasing a handle that `entryFor` has already dropped
    // does nothing.
    QObject::connect(widget, &QObject::destroyed, [widget, hwnd] {
        HandleTable& current = table();
        current.windows.erase(hwnd);
        if (auto found = current.handles.find(widget); found != current.handles.end() && found->second == hwnd)
            current.handles.erase(found);
    });
    return hwnd;
}

QWidget* widgetFor(HWND hwnd)
{
    WindowEntry* entry = entryFor(hwnd);
    return entry ? entry->widget.data() : nullptr;
}

// Returns a token for the replaced procedure, which the new one passes to `CallWindowProcA` for
// messages it does not handle itself. The first replacement in the process yields token 1, for
// `DefWindowProcA`. Zero means nothing was changed.
LONG SetWindowLongA(HWND hwnd, int index, WNDPROC newProcedure)
{
    WindowEntry* entry = entryFor(hwnd);
    if (!entry || index != GWL_WNDPROC || !newProcedure)
        return 0;
    LONG previous = tokenFor(entry->procedure);
    entry->procedure = newProcedure;
    return previous;
}

LRESULT CallWindowProcA(LONG previousProcedure, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto& procedures = table().procedures;
    // A 0 from a failed `SetWindowLongA` ends here instead of reading before the start of the
    // table.
    if (previousProcedure <= 0 || static_cast<std::size_t>(previousProcedure) > procedures.size())
        return 0;
    // The procedure is read from the table before it runs, so it may itself add procedures and
    // make the vector move.
    return procedures[static_cast<std::size_t>(previousProcedure) - 1](hwnd, message, wParam, lParam);
}

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowEntry* entry = entryFor(hwnd);
    if (!entry)
        return 0;
    // The entry is not touched after the call, because the procedure may destroy the window or
    // install another procedure.
    return entry->procedure(hwnd, message, wParam, lParam);
}

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM)
{
    QWidget* widget = widgetFor(hwnd);
    if (!widget)
        return 0;
    switch (message) {
    case WM_SETREDRAW:
        widget->setUpdatesEnabled(wParam != 0); // switching on repaints by itself
        return 0;
    case WM_NCLBUTTONDOWN:
        // The position in the last parameter is not used; the move takes its starting point from
        // the tracked press.
        if (wParam == HTCAPTION)
            moveWithPointer(widget);
        return 0;
    default:
        return 0;
    }
}

bool ReleaseCapture()
{
    // Releases whichever widget of ours holds the mouse; having none is also a success.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    return true;
}

HWND SetCapture(HWND hwnd)
{
    QWidget* widget = widgetFor(hwnd);
    QWidget* previous = QWidget::mouseGrabber();
    // Taken before the new grab, which would replace the grabber. A grabber that has no handle yet
    // gets one here.
    HWND previousHandle = previous ? hwndFor(previous) : HWND();
    // An unknown or dead handle leaves the present grab in place.
    if (widget)
        widget->grabMouse();
    return previousHandle;
}

bool GetCursorPos(POINT* point)
{
    if (!point)
        return false;
    QPoint position = QCursor::pos();
    *point = POINT { position.x(), position.y() };
    return true;
}

bool GetWindowRect(HWND hwnd, RECT* rect)
{
    QWidget* widget = widgetFor(hwnd);
    if (!widget || !rect)
        return false;
    // A top-level window is measured with its frame, a child by its own area moved to screen
    // coordinates. Right and bottom lie one past the last pixel, which is why they are computed
    // from the size: left 10 and width 100 give 110, where QRect's `right` would say 109.
    QRect area
        = widget->isWindow() ? widget->frameGeometry() : QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    *rect = RECT { area.left(), area.top(), area.left() + area.width(), area.top() + area.height() };
    return true;
}

} // namespace tv::sys
