// The program without Qt hands a command that needs a QApplication to the Qt program in the
// private folder: the same arguments, the same standard streams and environment, so its output,
// messages and exit status are the command's own.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/tool/command.h"
#include "app/tool/lean/private_folder.h"

namespace pagivox::tool {

// The Qt program's file in the private folder.
constexpr const char* kQtProgram = "pagivox-tool-qt";

int RunWithApplication(const std::string& name, const cli::Arguments&, char** argv) {
    const std::string program = PrivateFile(kQtProgram);
    if (!program.empty()) ::execv(program.c_str(), argv);
    const int error = program.empty() ? ENOENT : errno;
    std::fprintf(stderr, "pagivox-tool %s: can't start %s: %s\n", name.c_str(),
                 program.empty() ? kQtProgram : program.c_str(), std::strerror(error));
    return 1;
}

}  // namespace pagivox::tool
