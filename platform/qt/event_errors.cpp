#include "platform/qt/event_errors.h"

#include <exception>
#include <string>

#include "platform/services.h"

namespace platform::qt {

bool DeliverShowingErrors(const std::function<bool()>& handler) {
    std::string message;
    try {
        return handler();
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "Unknown error";
    }
    // The box runs its own loop; it is shown outside the handler that failed.
    platform::services().MessageDlg(message, platform::MsgType::Warning, platform::mbOK);
    return false;
}

}  // namespace platform::qt
