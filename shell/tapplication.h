#pragma once
// The application object of the reader. Every exception that leaves an event handler ends here:
// its message is shown in a warning box and the program goes on, the window as it was.
#include <QApplication>
#include <functional>

namespace pagivox::shell {

// Runs `deliver` (the delivery of one event); an exception it lets out is shown with the
// services' warning box and answers false (the event counts as not handled).
bool DeliverShowingErrors(const std::function<bool()>& deliver);

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace pagivox::shell
