/*
 * Turns a path into the folder of a book and, for a page file, its page number. The path is made
 * absolute, looked up as given and then without regard to letter case, and sorted into folder,
 * descriptor or page file. Errors quote the path as the caller gave it.
 */
#include "book/book_location.h"

#include <charconv>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/files.h"

namespace pagivox::shell {
namespace {

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// "P" + decimal digits + ".HTM", letter case ignored: the page number, else none.
std::optional<int> PageFileNumber(const std::string& name) {
    const std::string up = Upper(name);
    // The shortest name has six characters, as P0.HTM; for P12.HTM the digits are the 7 - 5 = 2
    // characters after the P.
    if (up.size() < 6 || up[0] != 'P' || up.substr(up.size() - 4) != ".HTM") return std::nullopt;
    const std::string digits = up.substr(1, up.size() - 5);
    int n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // from_chars accepts a minus sign and stops at the first character that is not a digit, so
    // both range and end are checked: P-3.HTM and P2X.HTM give none.
    if (ec != std::errc() || end != digits.data() + digits.size() || n < 0 || n > 32767) return std::nullopt;
    return n;
}

}  // namespace

BookLocation LocateBook(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (path.empty()) throw std::invalid_argument("no such file or folder: ''");
    fs::path p = fs::absolute(fs::path(path), ec);
    // Book files are named in any letter case (P2.HTM finds p2.htm).
    if (!fs::exists(p, ec))
        if (const std::optional<std::string> found = platform::files::Resolve(p.string())) p = *found;
    const fs::file_status status = fs::status(p, ec);
    if (ec || !fs::exists(status)) throw std::invalid_argument("no such file or folder: " + path);
    BookLocation where;
    // A folder is accepted without looking for a descriptor in it.
    if (fs::is_directory(status)) {
        where.folder = p.lexically_normal().string();
    } else {
        const std::string name = p.filename().string();
        if (Upper(name) != "PUB1.PUB") {
            where.page = PageFileNumber(name);
            if (!where.page) throw std::invalid_argument("not a book folder, PUB1.PUB or page file: " + path);
        }
        where.folder = p.parent_path().lexically_normal().string();
    }
    if (where.folder.empty() || where.folder.back() != '/') where.folder += '/';
    return where;
}

}  // namespace pagivox::shell
