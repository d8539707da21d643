#include "installer/core/installer_mode.h"

#include <algorithm>

namespace pagivox::installer {

namespace {

std::string AsciiUpper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace

bool IsInstallerMode(const std::string& argv0, const std::vector<std::string>& args) {
    if (std::find(args.begin(), args.end(), "--setup") != args.end()) return true;
    std::size_t slash = argv0.find_last_of('/');
    std::string name = AsciiUpper(slash == std::string::npos ? argv0 : argv0.substr(slash + 1));
    return name == "SETUP.EXE" || name == "SETUP";
}

SetupArguments ParseSetupArguments(const std::vector<std::string>& args) {
    SetupArguments result;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--unattended") {
            result.unattended = true;
        } else if (a == "--target" && i + 1 < args.size()) {
            result.target = args[++i];
        } else if (a.rfind("--target=", 0) == 0) {
            result.target = a.substr(9);
        } else if ((a == "--lang" || a == "--splash-ms") && i + 1 < args.size()) {
            ++i;  // options of the reader that take a value
        } else if (!a.empty() && a[0] != '-' && !result.bookDir) {
            result.bookDir = a;
        }
    }
    return result;
}

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return "./";
    return path.substr(0, slash + 1);
}

}  // namespace pagivox::installer
