/*
 * Turns a BOOK argument into a folder and, when it names a page file, a page number; a missing
 * path that LocateBook rejects is taken as a folder.
 */
#include "app/tool/book_argument.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "book/book_location.h"

namespace pagivox::tool {

std::optional<BookArgument> ReadBookArgument(const std::string& book, std::string& error) {
    BookArgument argument;
    if (book.empty()) return argument;
    std::error_code ec;
    try {
        const shell::BookLocation where = shell::LocateBook(book);
        argument.folder = where.folder;
        // LocateBook counts pages from 0, the user from 1: P0.HTM becomes page 1.
        if (where.page) argument.page = *where.page + 1;
        return argument;
    } catch (const std::invalid_argument& e) {
        if (std::filesystem::exists(std::filesystem::path(book), ec)) {
            error = e.what();
            return std::nullopt;
        }
    }
    argument.folder = book;
    if (argument.folder.back() != '/') argument.folder += '/';
    return argument;
}

}  // namespace pagivox::tool
