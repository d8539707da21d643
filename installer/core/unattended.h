#pragma once
// The installation without a window, for scripts: `pagivox --setup --target DIR --unattended`.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace pagivox::installer {

class Installer;
class ProgramManager;
class TargetIo;

// Installs the book of `sourceDir` and the program `programPath` into `target` with the same
// steps as the window, answering Yes to the question about an existing folder. Each file copied
// and every message text is printed on stdout (UTF-8), one a line. Answers 0 when the book was
// installed, 1 when not. The menu entry goes where $XDG_DATA_HOME and $XDG_CONFIG_HOME say.
int RunUnattendedInstall(const std::string& sourceDir, const std::string& programPath, const std::string& target);
// The same, printing on `out`, with the given menu and file writer; `prepare`, when given, sees
// the installer before it starts (tests hook its steps there).
int RunUnattendedInstall(const std::string& sourceDir, const std::string& programPath, const std::string& target,
                         std::ostream& out, ProgramManager& manager, TargetIo& io,
                         const std::function<void(Installer&)>& prepare = nullptr);

// For main(): `pagivox [BOOKDIR] --setup --target DIR --unattended` installs the book of
// BOOKDIR, or else of `startedFrom`, the folder the program was started from (that of a link
// named setup in a book's folder; see StartedFromFolder). Answers the exit status: 0, 1, or 2
// with a usage line on stderr when no target folder is given.
int RunUnattendedFromCommandLine(const std::string& programPath, const std::string& startedFrom,
                                 const std::vector<std::string>& args, std::ostream& out, ProgramManager& manager,
                                 TargetIo& io);
int RunUnattendedFromCommandLine(const std::string& programPath, const std::string& startedFrom,
                                 const std::vector<std::string>& args);

}  // namespace pagivox::installer
