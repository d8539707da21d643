// The Qt program's side of RunWithApplication: the command's body in a QApplication.
#include <QApplication>
#include <csignal>
#include <cstdio>

#include "app/tool/command.h"
#include "app/tool/output.h"
#include "app/tool/pictures.h"
#include "app/tool/qt/qt_messages.h"

namespace pagivox::tool {

int RunWithApplication(const std::string& name, const cli::Arguments& args, char** argv) {
    const CommandFn body = ApplicationBodyOf(name);
    if (!body) {
        std::fprintf(stderr, "pagivox-tool: %s: no body in this program\n", name.c_str());
        return 1;
    }
    // A file-size limit makes a write fail with its reason instead of ending the program, so
    // the command can say so and take its cut output back.
    std::signal(SIGXFSZ, SIG_IGN);
    StartOutput();
    PrepareQtApplication();
    // Qt sees only the program's name: the arguments are ours and have been read.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    const int status = body(args);
    EndToolPictures();
    return FinishOutput(status);
}

}  // namespace pagivox::tool
