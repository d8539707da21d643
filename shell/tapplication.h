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

// Makes the application's style a proxy of the style Qt chose, one that reads the title-bar icons
// (the menu of a window in the client area) when they are first drawn instead of when a window is
// made: read there, they make Qt load every image plug-in while the reader starts. The icons and
// all else the style draws stay the same.
void DeferTitleBarIcons();

}  // namespace pagivox::shell
