#pragma once
// Where the books a reader can open are: the books installed under a folder (the installer's
// default is ~/Pagivox/), the demo book shipped with the program, and whether a folder is a
// book at all.
#include <optional>
#include <string>
#include <vector>

namespace pagivox::shell {

// A folder is a book when it holds a descriptor (PUB1.PUB, letter case ignored).
bool IsBookFolder(const std::string& folder);

// The books in `root` (native): `root` itself when it is a book, and each folder directly in it
// that is one, sorted by name. Folders end in "/".
std::vector<std::string> BooksUnder(const std::string& root);

// The demo book of a program installed at `programFile`: <prefix>/share/pagivox/demo beside
// <prefix>/bin, else the first of `alsoTry` that is a book (the source tree of a build). Ends in
// "/".
std::optional<std::string> DemoBook(const std::string& programFile, const std::vector<std::string>& alsoTry);

// The title a list shows for a book: its descriptor's first line in UTF-8 ("" when it has none).
std::string BookTitle(const std::string& folder);

}  // namespace pagivox::shell
