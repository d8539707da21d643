#pragma once
#include <string>
#include <string_view>

namespace pagivox::cli {

// "PROGRAM VERSION" with the project's version, and " (revision R)" after it when the program
// was built from a git checkout (R the abbreviated commit, "-modified" when the tree had changes).
std::string VersionText(std::string_view program);

}  // namespace pagivox::cli
