#include "shell/tapplication.h"

#include <exception>
#include <string>

#include "platform/services.h"

namespace pagivox::shell {

bool DeliverShowingErrors(const std::function<bool()>& deliver) {
    std::string message;
    try {
        return deliver();
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "Unknown error";
    }
    // The box runs its own loop; it is shown outside the handler that failed.
    platform::services().MessageDlg(message, platform::MsgType::Warning, platform::mbOK);
    return false;
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    return DeliverShowingErrors([&] { return QApplication::notify(receiver, event); });
}

}  // namespace pagivox::shell
