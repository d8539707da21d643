#pragma once
// The application object of the reader. Every exception that leaves the delivery of an event
// ends here, under the one policy of platform/qt/event_errors.h: its message is shown in a
// warning box and the program goes on, the window as it was.
#include <QApplication>

namespace pagivox::shell {

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace pagivox::shell
