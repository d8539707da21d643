#include "shell/tapplication.h"

#include "platform/qt/event_errors.h"

namespace pagivox::shell {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    return platform::qt::DeliverShowingErrors([&] { return QApplication::notify(receiver, event); });
}

}  // namespace pagivox::shell
