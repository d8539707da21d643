#include "platform/xdg.h"

#include <cstdlib>

namespace platform {

std::string XdgBaseFolder(const char* variable, const char* underHome, const GetEnv& getenv) {
    if (const char* value = getenv(variable); value && value[0] == '/') return value;
    // A relative HOME names no place either: it would be read from whatever the current folder is.
    const char* home = getenv("HOME");
    if (!home || home[0] != '/') return {};
    std::string folder = home;
    if (folder.back() != '/') folder += '/';
    return folder + underHome;
}

std::string XdgBaseFolder(const char* variable, const char* underHome) {
    return XdgBaseFolder(variable, underHome, [](const char* name) { return std::getenv(name); });
}

}  // namespace platform
