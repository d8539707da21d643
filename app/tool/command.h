#pragma once
// The commands of pagivox-tool. Each lives in its own file: a table of its operands and options
// (app/cli/command_line.h) and a body, registered together:
//
//   int RunTitles(const cli::Arguments& args) { … args.Operand(0) … }
//   const Registration reg{{.name = "titles", .summary = "the book's titles as JSON",
//                           .synopsis = "titles BOOK", .operands = {{"BOOK"}}},
//                          &RunTitles, Runs::WithoutApplication};
//
// Both programs hold every table, so help and argument errors are the same whichever answers.
//
// The arguments are read against the table before the body runs (and before any QApplication is
// made, or the Qt program started), so a body sees only arguments of the right shape. A body answers the exit status: 0
// success, 1 the work failed; for a bad argument that only the body can see (BOOK is not a
// folder) it throws cli::BadArguments, which is reported like any other.
#include "app/cli/command_line.h"

namespace pagivox::tool {

namespace cli = pagivox::cli;

using CommandFn = int (*)(const cli::Arguments& args);

// pagivox-tool is two programs. The one on the path links no Qt and runs every command that needs
// no window system; it hands the others, with the same arguments, to the Qt program beside it in
// the tool's private folder (app/tool/lean/handover.cpp), which runs them in a QApplication.
// Loading Qt costs more than a whole search of a large book.
enum class Runs { WithApplication, WithoutApplication };
// For a command that runs either way, which way these arguments need (dump: --fixed-metrics).
using RunsFn = Runs (*)(const cli::Arguments& args);

struct Registration {
    // A command that always runs one way. `fn` is its body when it runs without a QApplication;
    // a command that always needs one gives none and registers its body with ApplicationBody.
    Registration(cli::Command command, CommandFn fn, Runs runs);
    // A command whose arguments decide: `fn` runs where `where` answers Runs::WithoutApplication.
    Registration(cli::Command command, CommandFn fn, RunsFn where);
};

// The body of a command, for the arguments that need a QApplication; registered by the files of
// app/tool/qt/, which only the Qt program holds.
struct ApplicationBody {
    ApplicationBody(const char* name, CommandFn fn);
};

// Runs a command that needs a QApplication: the Qt program makes one and runs the body registered
// for `name`; the program without Qt starts the Qt program in its place with `argv`. Answers the
// exit status (the hand-over answers only when the Qt program could not be started).
int RunWithApplication(const std::string& name, const cli::Arguments& args, char** argv);
// The body registered by ApplicationBody for `name`, or none.
CommandFn ApplicationBodyOf(const std::string& name);

// What the help of a command that takes a BOOK says of it.
inline constexpr const char* kBookDetails =
    "BOOK is the book's folder, its PUB1.PUB or one of its page files; page numbers are the\n"
    "numbers the reader shows (page 1 is P0.HTM).";

// The options that dump, render and print share.
cli::Option FontSizeOption();
cli::Option FontOption();
cli::Option ImagesOption();
cli::Option FixedMetricsOption();

// What --font-size, --font and --images say, read once for dump, render and print, with the same
// messages for bad values. `font` is Windows-1252, as the engine's texts are.
struct PageLook {
    int fontSize = 12;
    std::string font = "Times New Roman";
    bool images = true;
};
PageLook ReadPageLook(const cli::Arguments& args);

}  // namespace pagivox::tool
