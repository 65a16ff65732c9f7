// The dotted focus rectangle drawn on the screen itself, over every window, by XOR: drawing the
// same rectangle a second time erases it. Used to show a drag outline.
#pragma once

#include "Window.h"

namespace tv::sys {

// The rectangle is in screen pixels as Qt counts them (device-independent). Returns false (and
// draws nothing) without an X11 display or for an empty rectangle.
bool DrawFocusRectOnScreen(const RECT& rect);

} // namespace tv::sys
