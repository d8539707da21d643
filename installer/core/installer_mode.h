#pragma once
// Which of its two jobs the program does: the reader, or the installer of the book it travels
// with. The frame window asks this once at start-up.
#include <optional>
#include <string>
#include <vector>

namespace pagivox::installer {

// True when the program file's own name (folder removed), upper-cased, is "SETUP.EXE" or
// "SETUP", or when "--setup" is among the arguments.
bool IsInstallerMode(const std::string& argv0, const std::vector<std::string>& args);

// What the command line asks of the installer: `pagivox [BOOKDIR] --setup [--target DIR]
// [--unattended]`.
struct SetupArguments {
    bool unattended = false;
    std::optional<std::string> target;   // the folder to install into (unattended mode needs it)
    std::optional<std::string> bookDir;  // the first argument that is not an option
};
SetupArguments ParseSetupArguments(const std::vector<std::string>& args);

// The folder of a program path, ending in "/" ("./" for a bare name).
std::string FolderOf(const std::string& path);

// The folder the program was started from, ending in "/": that of the name it was started under
// (`argv0`), links not resolved, so a link named setup in a book's folder stands for that folder;
// a bare name is looked up on PATH as the shell found it. Else the folder of `programFile`.
std::string StartedFromFolder(const std::string& argv0, const std::string& programFile);

}  // namespace pagivox::installer
