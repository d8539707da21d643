/*
 * Decides from the command line whether the program runs as installer, with which options, and
 * from which folder it was started. The mode test and the option parser read the arguments
 * independently of each other. The folder functions return a path ending in "/", so callers can
 * append a file name directly.
 */
#include "installer/core/installer_mode.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace pagivox::installer {

namespace {

std::string AsciiUpper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace

bool IsInstallerMode(const std::string& argv0, const std::vector<std::string>& args) {
    // The option counts at any position and whatever the program is called; otherwise the name
    // decides, with case ignored, so "/mnt/Setup.exe" matches.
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
            // Takes the next argument even if it starts with "-"; a later target replaces an
            // earlier one. As the last argument, "--target" has no value and is ignored.
            result.target = args[++i];
        } else if (a.rfind("--target=", 0) == 0) {
            result.target = a.substr(9);
        } else if ((a == "--lang" || a == "--splash-ms") && i + 1 < args.size()) {
            // Unless skipped, the "de" of "--lang de" would be taken for the book folder.
            ++i;  // options of the reader that take a value
        } else if (!a.empty() && a[0] != '-' && !result.bookDir) {
            // The first plain argument wins; further ones are ignored.
            result.bookDir = a;
        }
    }
    return result;
}

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    // A bare file name means the current folder; "/a/b.exe" gives "/a/".
    if (slash == std::string::npos) return "./";
    return path.substr(0, slash + 1);
}

namespace {

std::string FolderWithSlash(const std::filesystem::path& file) {
    std::string folder = file.parent_path().lexically_normal().string();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

std::string StartedFromFolder(const std::string& argv0, const std::string& programFile) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (argv0.find('/') != std::string::npos) {
        // The status of the link itself is asked, so a program started through a link yields the
        // link's folder, not its target's.
        if (fs::exists(fs::symlink_status(argv0, ec))) {
            fs::path full = fs::absolute(argv0, ec);
            if (!ec) return FolderWithSlash(full);
        }
    } else if (!argv0.empty()) {
        const char* path = std::getenv("PATH");
        std::string folders = path ? path : "";
        std::size_t start = 0;
        // "<=" lets an empty last entry count: "/usr/bin:" also searches the current folder, as
        // does an unset PATH.
        while (start <= folders.size()) {
            std::size_t end = folders.find(':', start);
            if (end == std::string::npos) end = folders.size();
            std::string folder = folders.substr(start, end - start);
            fs::path candidate = fs::path(folder.empty() ? "." : folder) / argv0;
            // Folders can pass the X_OK test too, hence the second check.
            if (::access(candidate.c_str(), X_OK) == 0 && !fs::is_directory(candidate, ec)) {
                fs::path full = fs::absolute(candidate, ec);
                if (!ec) return FolderWithSlash(full);
            }
            start = end + 1;
        }
    }
    // Reached when the call name leads to no file; the given program file then decides.
    return FolderWithSlash(fs::path(programFile));
}

}  // namespace pagivox::installer
