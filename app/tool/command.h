#pragma once
// The commands of pagivox-tool. Each lives in its own file: a table of its operands and options
// (app/cli/command_line.h) and a body, registered together:
//
//   int RunTitles(const cli::Arguments& args) { … args.Operand(0) … }
//   const Registration reg{{.name = "titles", .summary = "the book's titles as JSON",
//                           .synopsis = "titles BOOK", .operands = {{"BOOK"}}},
//                          &RunTitles, Runs::WithoutApplication};
//
// The arguments are read against the table before the body runs (and before any QApplication is
// made), so a body sees only arguments of the right shape. A body answers the exit status: 0
// success, 1 the work failed; for a bad argument that only the body can see (BOOK is not a
// folder) it throws cli::BadArguments, which is reported like any other.
#include "app/cli/command_line.h"

namespace pagivox::tool {

namespace cli = pagivox::cli;

using CommandFn = int (*)(const cli::Arguments& args);

// Commands that only read files and print need no QApplication; starting one (and its font
// database) costs more than a whole search of a large book.
enum class Runs { WithApplication, WithoutApplication };

struct Registration {
    Registration(cli::Command command, CommandFn fn, Runs runs = Runs::WithApplication);
};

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
