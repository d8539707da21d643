#pragma once
// Where a book named on a command line is: the reader and every tool command that takes a BOOK
// accept its folder, its PUB1.PUB or one of its page files.
#include <optional>
#include <string>

namespace pagivox::shell {

struct BookLocation {
    std::string folder;       // native, absolute, ending in "/"
    std::optional<int> page;  // the page file named, if one was
};

// A folder is the book itself; a file named PUB1.PUB (any case) or P<n>.HTM (any case) stands
// for the folder it is in, the page file also for its page n. Names are looked up letter case
// ignored. Throws std::invalid_argument for a path that does not exist or names another file.
BookLocation LocateBook(const std::string& path);

}  // namespace pagivox::shell
