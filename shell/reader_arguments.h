#pragma once
// The reader's command line: `pagivox [BOOK] [--setup] [--splash-ms N] [--lang en|es]`, the
// installer's `--target DIR --unattended`, and `--help` / `--version`. BOOK is the book's folder,
// its PUB1.PUB or one of its page files (which the first window then opens).
#include <optional>
#include <string>
#include <vector>

#include "app/cli/command_line.h"
#include "book/book_location.h"

namespace pagivox::shell {

struct ReaderArguments {
    bool help = false;
    bool version = false;
    bool setup = false;
    bool unattended = false;
    std::optional<std::string> target;
    std::optional<int> splashMs;
    std::optional<std::string> lang;  // "en" or "es"
    std::optional<std::string> book;  // as given
};

// The reader's command line as a table: its usage, help and complaints are made from it.
const cli::Command& ReaderCommand();

// The arguments after the program name, without Qt's options (SplitQtOptions). Throws
// cli::BadArguments (a std::invalid_argument) with a one-line reason for an unknown option, a
// missing or bad value, or a second book.
ReaderArguments ParseReaderArguments(const std::vector<std::string>& args);

// Qt's own options, which QApplication takes from the command line (-platform NAME,
// -style=NAME, -reverse …), set apart from the reader's, so the reader's can be read before any
// window system is touched. "--" ends the options: what follows is the reader's. Throws
// cli::BadArguments for a Qt option that lacks its value.
struct QtOptionSplit {
    std::vector<std::string> reader;
    std::vector<std::string> qt;
};
QtOptionSplit SplitQtOptions(const std::vector<std::string>& args);

// The usage text (several lines, ending in a line end).
std::string ReaderUsage();
// The help text: the usage, every option, and Qt's options.
std::string ReaderHelp();

}  // namespace pagivox::shell
