#pragma once
// The user's base folders of the freedesktop rules ($XDG_DATA_HOME, $XDG_CONFIG_HOME).
#include <functional>
#include <string>

namespace platform {

using GetEnv = std::function<const char*(const char*)>;

// The folder `variable` names when it is an absolute path; otherwise (unset, empty or relative,
// which the rules call invalid) $HOME followed by "/" and `underHome`. "" when neither gives a
// folder: without a home folder nothing is written anywhere else.
std::string XdgBaseFolder(const char* variable, const char* underHome, const GetEnv& getenv);
// The same over the program's environment.
std::string XdgBaseFolder(const char* variable, const char* underHome);

}  // namespace platform
