/*
 * Runs an installation from the command line, with lines of output in place of windows. The
 * command-line form picks the source folder and hands over to the full RunUnattendedInstall, which
 * routes messages to the stream, runs an Installer and turns its result into an exit status. The
 * shorter overloads supply the desktop menu, a fresh TargetIo and standard output.
 */
#include "installer/core/unattended.h"

#include <iostream>

#include "installer/core/file_list.h"
#include "installer/core/freedesktop_menu.h"
#include "installer/core/installer.h"
#include "installer/core/installer_mode.h"
#include "platform/services.h"
#include "platform/text1252.h"
#include "book/strings.h"
#include "book/text_ids.h"

using namespace pagivox::texts;

namespace pagivox::installer {

namespace {

// Message boxes become lines of output; a question is answered Yes, so an existing folder is
// installed over, as a script that names its target wants.
class ConsoleServices : public platform::WindowlessServices {
public:
    explicit ConsoleServices(std::ostream& out) : out_(out) {}
    platform::MsgResult MessageDlg(const std::string& text, platform::MsgType, unsigned buttons) override {
        // Flushed at once, so a script reading the output sees the message before the next step
        // starts.
        out_ << text << '\n' << std::flush;
        // Yes wins over OK when both are offered; a box with neither is answered Cancel.
        if (buttons & platform::mbYes) return platform::mbYes;
        return (buttons & platform::mbOK) ? platform::mbOK : platform::mbCancel;
    }

private:
    std::ostream& out_;
};

}  // namespace

int RunUnattendedInstall(const std::string& sourceDir, const std::string& programPath, const std::string& target,
                         std::ostream& out, ProgramManager& manager, TargetIo& io,
                         const std::function<void(Installer&)>& prepare) {
    // Declared before `swap` and so destroyed after it; both stay alive until Install has
    // answered.
    ConsoleServices console(out);
    platform::ScopedServices swap(console);
    Installer installer({sourceDir, programPath}, MakeFileList(sourceDir, programPath), manager, io);
    installer.OnFileCopied = [&out](const std::string& name) { out << name << '\n' << std::flush; };
    // Runs after OnFileCopied is set, so it can replace that hook too.
    if (prepare) prepare(installer);
    // The cause of a failure is in the lines printed on the way.
    Installer::Result result = installer.Install(target);
    // Any result other than Installed, whatever its cause, becomes status 1.
    if (result != Installer::Result::Installed) return 1;
    out << pagivox::shell::LoadText(kTextInstalled) << '\n' << std::flush;
    return 0;
}

int RunUnattendedInstall(const std::string& sourceDir, const std::string& programPath, const std::string& target) {
    FreedesktopProgramManager menu = FreedesktopProgramManager::FromEnvironment();
    // Lives until the call below returns; its destructor then releases the lock if the folder is
    // still open.
    TargetIo io;
    return RunUnattendedInstall(sourceDir, programPath, target, std::cout, menu, io);
}

int RunUnattendedFromCommandLine(const std::string& programPath, const std::string& startedFrom,
                                 const std::vector<std::string>& args, std::ostream& out, ProgramManager& manager,
                                 TargetIo& io) {
    SetupArguments setup = ParseSetupArguments(args);
    // A target of which removeSpaces leaves nothing counts as missing. The text itself is passed
    // on unchanged.
    if (!setup.target || removeSpaces(*setup.target).empty()) {
        std::cerr << "usage: pagivox [BOOKDIR] --setup --target DIR --unattended\n";
        return 2;
    }
    // The order is BOOKDIR, then the starting folder, then the program's own folder.
    // "/media/atlas" becomes "/media/atlas/" on the next line.
    std::string source = setup.bookDir ? *setup.bookDir : startedFrom.empty() ? FolderOf(programPath) : startedFrom;
    if (source.back() != '/') source += '/';
    return RunUnattendedInstall(source, programPath, *setup.target, out, manager, io);
}

int RunUnattendedFromCommandLine(const std::string& programPath, const std::string& startedFrom,
                                 const std::vector<std::string>& args) {
    FreedesktopProgramManager menu = FreedesktopProgramManager::FromEnvironment();
    TargetIo io;
    return RunUnattendedFromCommandLine(programPath, startedFrom, args, std::cout, menu, io);
}

}  // namespace pagivox::installer
