#pragma once
// BOOK as every command takes it: the book's folder, its PUB1.PUB or one of its page files, as
// the reader takes it.
#include <optional>
#include <string>

namespace pagivox::tool {

struct BookArgument {
    std::string folder;       // ends in "/"
    std::optional<int> page;  // the number the user sees, when BOOK names a page file
};

// A path that does not exist is answered as the folder it names, so the command reports what it
// misses as it does for any book folder without its files (an empty BOOK names no folder and
// stays empty). Answers none, with the reason in `error`, for an existing file that is neither
// PUB1.PUB nor a page file.
std::optional<BookArgument> ReadBookArgument(const std::string& book, std::string& error);

}  // namespace pagivox::tool
