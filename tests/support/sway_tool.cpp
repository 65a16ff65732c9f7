// A helper for tests on a headless sway, which has no input devices and lets only its own user
// reach its XWayland server. Two commands:
//   sway_tool allow-x-user USER FILE   (run by sway's exec) lets USER's clients connect to the X
//                                      server in DISPLAY, then writes DISPLAY into FILE.
//   sway_tool pointer                  makes a virtual pointer on the compositor in WAYLAND_DISPLAY
//                                      and reads steps from its input, one a line: "move X Y"
//                                      (output pixels of a 1024 x 768 output), "press", "release"
//                                      (the left button), "press right", "release right".
//                                      It prints "ready" once the pointer exists and "ok" once the
//                                      compositor has handled each step.
#include "virtual-pointer-client.h"

#include <wayland-client.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

namespace {

constexpr std::uint32_t leftButton = 0x110; // BTN_LEFT
constexpr std::uint32_t rightButton = 0x111; // BTN_RIGHT
constexpr std::uint32_t outputWidth = 1024;
constexpr std::uint32_t outputHeight = 768;

int allowXUser(const std::string& user, const std::string& file)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "sway_tool: no X server in DISPLAY\n");
        return 1;
    }
    // A server-interpreted host entry: "localuser", a zero byte, the user's name.
    std::string address = "localuser";
    address.push_back('\0');
    address += user;
    xcb_generic_error_t* error = xcb_request_check(connection,
        xcb_change_hosts_checked(connection, XCB_HOST_MODE_INSERT, XCB_FAMILY_SERVER_INTERPRETED,
            std::uint16_t(address.size()), reinterpret_cast<const std::uint8_t*>(address.data())));
    xcb_disconnect(connection);
    if (error) {
        std::fprintf(stderr, "sway_tool: the X server refused the host entry\n");
        return 1;
    }
    const std::string partial = file + ".partial";
    std::FILE* out = std::fopen(partial.c_str(), "w");
    if (!out)
        return 1;
    const char* display = std::getenv("DISPLAY");
    std::fprintf(out, "%s\n", display ? display : "");
    std::fclose(out);
    return std::rename(partial.c_str(), file.c_str()) == 0 ? 0 : 1;
}

struct Globals {
    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* manager = nullptr;
};

void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t)
{
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals->seat)
        globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        globals->manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}

void globalRemoved(void*, wl_registry*, std::uint32_t)
{
}

int pointer()
{
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "sway_tool: no compositor in WAYLAND_DISPLAY\n");
        return 1;
    }
    Globals globals;
    const wl_registry_listener listener { &global, &globalRemoved };
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &globals);
    wl_display_roundtrip(display);
    if (!globals.manager) {
        std::fprintf(stderr, "sway_tool: the compositor offers no virtual pointer\n");
        return 1;
    }
    zwlr_virtual_pointer_v1* pointer
        = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.manager, globals.seat);
    wl_display_roundtrip(display);
    std::cout << "ready" << std::endl;

    std::uint32_t time = 0;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string step;
        words >> step;
        time += 10;
        if (step == "move") {
            std::uint32_t x = 0;
            std::uint32_t y = 0;
            words >> x >> y;
            zwlr_virtual_pointer_v1_motion_absolute(pointer, time, x, y, outputWidth, outputHeight);
        } else if (step == "press" || step == "release") {
            std::string which;
            words >> which;
            zwlr_virtual_pointer_v1_button(
                pointer, time, which == "right" ? rightButton : leftButton, step == "press" ? 1 : 0);
        } else {
            std::cout << "unknown step" << std::endl;
            continue;
        }
        zwlr_virtual_pointer_v1_frame(pointer);
        if (wl_display_roundtrip(display) < 0)
            return 1;
        std::cout << "ok" << std::endl;
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "allow-x-user" && argc == 4)
        return allowXUser(argv[2], argv[3]);
    if (command == "pointer" && argc == 2)
        return pointer();
    std::fprintf(stderr, "usage: sway_tool allow-x-user USER FILE | sway_tool pointer\n");
    return 2;
}
