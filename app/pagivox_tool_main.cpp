// pagivox-tool: the reader's work without a window (see the README for the commands). The same
// main() makes both programs of the tool (see app/tool/command.h): what the command needs of Qt
// is linked in only where it is used.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/cli/terminal_text.h"
#include "app/cli/version.h"
#include "app/tool/command.h"
#include "app/tool/output.h"
#include "app/tool/pictures.h"
#include "htmlengine/fonts.h"

namespace pagivox::tool {
namespace {

constexpr const char* kProgram = "pagivox-tool";

// How a command is run: where, when set, decides from the parsed arguments and overrides runs; a
// null fn sends the command to RunWithApplication.
struct Entry {
    cli::Command command;
    CommandFn fn = nullptr;
    Runs runs = Runs::WithApplication;
    RunsFn where = nullptr;
};
// Made on first use, so a Registration constructed during static initialisation finds the map
// ready whatever the order of the source files. It is sorted by name, which is also the order in
// the help.
std::map<std::string, Entry>& Commands() {
    static std::map<std::string, Entry> commands;
    return commands;
}
std::map<std::string, CommandFn>& ApplicationBodies() {
    static std::map<std::string, CommandFn> bodies;
    return bodies;
}

}  // namespace

Registration::Registration(cli::Command command, CommandFn fn, Runs runs) {
    // Copied first, because the name is still needed as the key once the command has been moved
    // from. A second registration of the same name replaces the first.
    std::string name = command.name;
    Commands()[name] = {std::move(command), fn, runs, nullptr};
}

Registration::Registration(cli::Command command, CommandFn fn, RunsFn where) {
    std::string name = command.name;
    // As long as where is not null, Run asks it and this Runs value is not used.
    Commands()[name] = {std::move(command), fn, Runs::WithApplication, where};
}

ApplicationBody::ApplicationBody(const char* name, CommandFn fn) { ApplicationBodies()[name] = fn; }

// Looks up with find, so asking for an unregistered name gives null and adds no entry.
CommandFn ApplicationBodyOf(const std::string& name) {
    const auto it = ApplicationBodies().find(name);
    return it == ApplicationBodies().end() ? nullptr : it->second;
}

cli::Option FontSizeOption() { return {"--font-size", "N", "the base font size in points (default 12)"}; }
cli::Option FontOption() { return {"--font", "NAME", "the base font (default Times New Roman)"}; }
cli::Option ImagesOption() { return {"--images", "on|off", "show the pictures or their placeholders (default on)"}; }
PageLook ReadPageLook(const cli::Arguments& args) {
    PageLook look;
    // PageLook's own initial size serves as the default when the option is absent.
    look.fontSize = args.Number("--font-size", look.fontSize, 1, htmlengine::MaxFontSize);
    if (const auto font = args.Value("--font")) {
        // "--font=" reaches this point as a given but empty value, distinct from no --font at all,
        // which keeps the default.
        if (font->empty()) throw cli::BadArguments("--font needs a font name");
        look.font = *font;
    }
    const std::string images = args.Value("--images", "on");
    if (images != "on" && images != "off") throw cli::BadArguments("--images takes on or off, not '" + images + "'");
    look.images = images == "on";
    return look;
}

cli::Option FixedMetricsOption() {
    return {"--fixed-metrics", "", "measure text with fixed metrics, the same on every machine"};
}

namespace {

std::string ProgramUsage() {
    return "usage: pagivox-tool COMMAND [ARGS]\n"
           "       pagivox-tool help [COMMAND]\n"
           "       pagivox-tool --help | --version\n";
}

// The program's help: what it is and every command with its summary.
std::string ProgramHelp() {
    std::string text = ProgramUsage();
    text += "\nShows, checks, searches and prints the pages of a Pagivox book without a window.\n\ncommands:\n";
    // help is not taken from the table, so its length is the starting width. A name of 4 letters
    // in a width of 6 gets 6 - 4 + 3 = 5 spaces.
    std::size_t width = 4;  // "help"
    for (const auto& [name, entry] : Commands()) width = std::max(width, name.size());
    auto row = [&](const std::string& name, const std::string& summary) {
        text += "  " + name + std::string(width - name.size() + 3, ' ') + summary + "\n";
    };
    for (const auto& [name, entry] : Commands()) row(name, entry.command.summary);
    row("help", "the help of a command");
    text += "\n'pagivox-tool help COMMAND' or 'pagivox-tool COMMAND --help' shows a command's options.\n";
    return text;
}

int Print(std::FILE* to, const std::string& text, int status) {
    std::fputs(text.c_str(), to);
    return status;
}

int UnknownCommand(const std::string& name, const char* where) {
    return Print(stderr,
                 std::string(kProgram) + where + ": unknown command '" + name + "'\n" + ProgramUsage() +
                     "Try 'pagivox-tool --help'.\n",
                 2);
}

// `help [COMMAND]`.
int Help(const std::vector<std::string>& args) {
    if (args.empty()) return Print(stdout, ProgramHelp(), 0);
    // Only "--help" or "-h" in first place gets the program's help; otherwise the last word is the
    // one named, so "help dump extra" complains of "extra".
    if (args.size() > 1 || args[0].rfind("-", 0) == 0) {
        if (args[0] == "--help" || args[0] == "-h") return Print(stdout, ProgramHelp(), 0);
        return Print(stderr,
                     "pagivox-tool: help: one command name, not '" + args.back() + "'\n" + ProgramUsage() +
                         "Try 'pagivox-tool --help'.\n",
                     2);
    }
    const auto it = Commands().find(args[0]);
    if (it == Commands().end()) return UnknownCommand(args[0], ": help");
    return Print(stdout, cli::HelpText(kProgram, it->second.command), 0);
}

int Run(const std::string& name, const Entry& entry, const cli::Arguments& args, char** argv) {
    const Runs runs = entry.where ? entry.where(args) : entry.runs;
    if (runs == Runs::WithApplication || !entry.fn) return RunWithApplication(name, args, argv);
    // A file-size limit makes a write fail with its reason instead of ending the program, so
    // the command can say so and take its cut output back.
    std::signal(SIGXFSZ, SIG_IGN);
    StartOutput();
    // A BadArguments thrown by the body skips the two calls below and is reported by main.
    // Otherwise the body's status passes through FinishOutput, whose result is the exit status.
    const int status = entry.fn(args);
    EndToolPictures();
    return FinishOutput(status);
}

}  // namespace
}  // namespace pagivox::tool

int main(int argc, char** argv) {
    using namespace pagivox::tool;
    // Comes before the first output, so that a command name echoed in a complaint is already
    // escaped on a terminal.
    pagivox::cli::EscapeTerminalOutput();
    // With argc 0 the range is empty instead of starting past its end.
    const std::vector<std::string> words(argv + std::min(argc, 1), argv + argc);
    if (words.empty()) return Print(stderr, ProgramUsage() + "Try 'pagivox-tool --help'.\n", 2);
    const std::string& first = words[0];
    if (first == "--version") return Print(stdout, pagivox::cli::VersionText(kProgram), 0);
    if (first == "--help" || first == "-h") return Print(stdout, ProgramHelp(), 0);
    const std::vector<std::string> rest(words.begin() + 1, words.end());
    // Taken before the table is searched, so a command registered as "help" would not be reached.
    if (first == "help") return Help(rest);
    const auto it = Commands().find(first);
    if (it == Commands().end()) {
        if (first.rfind("-", 0) == 0)
            return Print(
                stderr,
                "pagivox-tool: unknown option '" + first + "'\n" + ProgramUsage() + "Try 'pagivox-tool --help'.\n", 2);
        return UnknownCommand(first, "");
    }
    const Entry& entry = it->second;
    // Run is inside the try as well, so a BadArguments thrown in a body, for instance by
    // ReadPageLook, is reported like a parse error: message, usage and status 2.
    try {
        const cli::Arguments args = cli::Parse(entry.command, rest);
        if (args.HelpAsked()) return Print(stdout, cli::HelpText(kProgram, entry.command), 0);
        return Run(first, entry, args, argv);
    } catch (const cli::BadArguments& e) {
        return Print(stderr, cli::BadArgumentsText(kProgram, entry.command, e.what()), 2);
    }
}
