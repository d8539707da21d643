#pragma once
// The one policy for errors that leave an event handler, for every form and the application
// object: whatever was thrown (an exception class of this system, any std::exception, anything
// else) is shown in the services' warning box, its message or "Unknown error", and the program
// goes on with the window as it was. No exception is let through Qt's own code, which is not
// written to be unwound.
#include <functional>

namespace platform::qt {

// Runs `handler`; what it throws is shown and false answered, else what it answered.
bool DeliverShowingErrors(const std::function<bool()>& handler);

// For a handler that answers nothing: connect(button, &QToolButton::clicked, this,
// [this] { Guarded([&] { movePage(FirstPage); }); });
template <typename F>
void Guarded(F&& handler) {
    DeliverShowingErrors([&] {
        handler();
        return true;
    });
}

}  // namespace platform::qt
