// pagivox-tool path NAME: the DOS path a link name stands for.
#include <cstdio>
#include <string>

#include "app/tool/command.h"
#include "app/tool/output.h"
#include "htmlengine/imagefiles.h"
#include "platform/text1252.h"

namespace pagivox::tool {
namespace {

int RunPath(const cli::Arguments& args) {
    const std::string converted = htmlengine::ConvertDosPath(args.Operand(0));
    const std::string out = converted + "\n";
    WriteOut(out);
    return 0;
}

const Registration reg{
    {.name = "path", .summary = "a link name converted to a path", .synopsis = "path NAME", .operands = {{"NAME"}}},
    &RunPath,
    Runs::WithoutApplication};

}  // namespace
}  // namespace pagivox::tool
