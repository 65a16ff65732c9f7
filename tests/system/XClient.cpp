/*
 * Acts as a separate client of an X server: it shows a focused window, takes and releases key
 * grabs, reads pixels off the root window and looks for a living window manager. The constructor
 * opens the connection and picks the first screen, which the other operations use, so connected()
 * has to be true before they are called. Requests are only queued by xcb; methods without a reply
 * of their own end in sync() so that their effect is in place on return.
 */
#include "XClient.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb_keysyms.h>

XClient::XClient(const std::string& display)
{
    connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection))
        return;
    screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
}

XClient::~XClient()
{
    if (window)
        xcb_destroy_window(connection, window);
    // xcb_connect returns a connection object even when it fails, and that too has to be released.
    xcb_disconnect(connection);
}

bool XClient::connected() const
{
    return screen != nullptr;
}

void XClient::sync()
{
    // The server handles a client's requests in order, so once this small query is answered,
    // everything sent before it has been processed.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

void XClient::showFocusedWindow(std::int16_t x, std::int16_t y)
{
    window = xcb_generate_id(connection);
    // The values must follow the order of the mask bits, background before override-redirect.
    // Override-redirect keeps a window manager from intercepting the map, so the window becomes
    // viewable, which setting the focus requires.
    const std::uint32_t values[] = { screen->white_pixel, 1 };
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, x, y, 60, 40, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(connection, window);
    sync();
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    sync();
}

xcb_keycode_t XClient::keycodeFor(xcb_keysym_t keysym)
{
    std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)> symbols(
        xcb_key_symbols_alloc(connection), &xcb_key_symbols_free);
    std::unique_ptr<xcb_keycode_t, decltype(&std::free)> codes(
        xcb_key_symbols_get_keycode(symbols.get(), keysym), &std::free);
    // A keysym may sit on several keys; the first is taken. 0 means none has it, and must not go
    // on to grabKey, where the protocol reads 0 as any key.
    return codes ? codes.get()[0] : 0;
}

bool XClient::grabKey(std::uint16_t modifiers, xcb_keycode_t keycode)
{
    // The checked form waits for the server's verdict. An error typically means another client
    // already holds this combination.
    xcb_generic_error_t* error = xcb_request_check(connection,
        xcb_grab_key_checked(
            connection, 1, screen->root, modifiers, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    std::free(error);
    return error == nullptr;
}

void XClient::ungrabKey(std::uint16_t modifiers, xcb_keycode_t keycode)
{
    xcb_ungrab_key(connection, keycode, screen->root, modifiers);
    sync();
}

std::vector<std::uint32_t> XClient::pixels(std::int16_t x, std::int16_t y, std::uint16_t width, std::uint16_t height)
{
    std::vector<std::uint32_t> result;
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        xcb_get_image_reply(connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, x, y, width, height, ~0u), nullptr),
        &std::free);
    if (!image)
        return result;
    // 24-bit depth: four bytes a pixel, rows without padding at these widths.
    const std::uint8_t* data = xcb_get_image_data(image.get());
    int length = xcb_get_image_data_length(image.get());
    result.resize(static_cast<std::size_t>(length) / 4);
    std::memcpy(result.data(), data, result.size() * 4);
    // The fourth byte carries no colour at this depth, so it is cleared to let pixels be compared
    // as plain 0xRRGGBB numbers.
    for (std::uint32_t& pixel : result)
        pixel &= 0xffffff;
    return result;
}

bool XClient::windowManagerRunning()
{
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr), &std::free);
    if (!atom)
        return false;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, screen->root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr),
        &std::free);
    // Exactly one window id is 4 bytes; an absent property has length 0.
    if (!property || xcb_get_property_value_length(property.get()) != 4)
        return false;
    // A manager that has ended leaves the property behind; only a living check window counts.
    xcb_window_t check = *static_cast<xcb_window_t*>(xcb_get_property_value(property.get()));
    // Asking for a destroyed window's attributes produces an error and a null reply, which is how
    // a stale id is told apart.
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, check), nullptr), &std::free);
    return attributes != nullptr;
}
