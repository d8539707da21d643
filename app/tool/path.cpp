// pagivox-tool path NAME: the DOS path a link name stands for.
#include <cstdio>
#include <string>

#include "app/tool/command.h"
#include "app/tool/output.h"
#include "htmlengine/imagefiles.h"
#include "platform/text1252.h"

namespace pagivox::tool {
namespace {

int RunPath(const Args& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: pagivox-tool path NAME\n");
        return 2;
    }
    // The engine works on Windows-1252 names; the terminal speaks UTF-8.
    const std::string converted = htmlengine::ConvertDosPath(args[0]);
    const std::string out = converted + "\n";
    WriteOut(out);
    return 0;
}

const Registration reg{"path", "path NAME", &RunPath, Runs::WithoutApplication};

}  // namespace
}  // namespace pagivox::tool
