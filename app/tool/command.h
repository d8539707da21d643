#pragma once
// The commands of pagivox-tool. Each lives in its own file and registers itself:
//   static const pagivox::tool::Registration reg{"tokens", "tokens FILE", &RunTokens};
// A command answers the exit status: 0 success, 1 the work failed, 2 bad arguments.
#include <string>
#include <vector>

namespace pagivox::tool {

using Args = std::vector<std::string>;  // the arguments after the command's name
using CommandFn = int (*)(const Args& args);

// Commands that only read files and print need no QApplication; starting one (and its font
// database) costs more than a whole search of a large book.
enum class Runs { WithApplication, WithoutApplication };

struct Registration {
    Registration(const char* name, const char* usage, CommandFn fn, Runs runs = Runs::WithApplication);
};

// Prints the usage of every command to stderr and answers 2.
int Usage();

}  // namespace pagivox::tool
