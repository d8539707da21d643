#pragma once
// The reader's command line: `pagivox [BOOK] [--setup] [--splash-ms N] [--lang en|es]`, the
// installer's `--target DIR --unattended`, and `--help` / `--version`. BOOK is the book's folder,
// its PUB1.PUB or one of its page files (which the first window then opens).
#include <optional>
#include <string>
#include <vector>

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

// The arguments after the program name. Throws std::invalid_argument with a one-line reason for
// an unknown option, a missing or bad value, or a second book.
ReaderArguments ParseReaderArguments(const std::vector<std::string>& args);

// The usage text (several lines, ending in a line end).
std::string ReaderUsage();

}  // namespace pagivox::shell
