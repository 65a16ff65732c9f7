// Raising an event held in a std::function: the handler is copied first, so a handler that
// replaces or clears its own event (or the control's other events) does not destroy the code
// that is running. Internal to the forms runtime.
#pragma once

#include <functional>
#include <utility>

namespace tv::forms {

template<typename... Args>
void raiseEvent(const std::function<void(Args...)>& event, std::type_identity_t<Args>... args)
{
    if (!event)
        return;
    auto handler = event;
    handler(std::forward<Args>(args)...);
}

} // namespace tv::forms
