/*
 * Finds folders that hold a readable descriptor and reads their titles. The same book test filters
 * the folders under a root and the candidates for the demo book, and the folders found are
 * returned with a closing slash. A file system error drops a folder or ends a scan instead of
 * throwing.
 */
#include "book/book_finder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/text1252.h"
#include "book/descriptor.h"

namespace pagivox::shell {
namespace fs = std::filesystem;
namespace {

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

bool IsBookFolder(const std::string& folder) {
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) return false;
    return ReadDescriptorFile(WithSlash(folder)).has_value();
}

std::vector<std::string> BooksUnder(const std::string& root) {
    std::vector<std::string> books;
    if (IsBookFolder(root)) books.push_back(WithSlash(root));
    std::vector<std::string> inside;
    std::error_code ec;
    // A root that is missing or cannot be read gives the end iterator at once; a failed step ends
    // the scan with the books found so far.
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec so that an entry that cannot be examined is skipped without ending
        // the scan.
        std::error_code kind;
        if (it->is_directory(kind) && IsBookFolder(it->path().string()))
            inside.push_back(WithSlash(it->path().string()));
    }
    std::sort(inside.begin(), inside.end());
    books.insert(books.end(), inside.begin(), inside.end());
    return books;
}

std::optional<std::string> DemoBook(const std::string& programFile, const std::vector<std::string>& alsoTry) {
    std::vector<std::string> candidates;
    if (!programFile.empty()) {
        // For /usr/bin/x the prefix is /usr, which makes the first candidate
        // /usr/share/pagivox/demo.
        const fs::path prefix = fs::path(programFile).parent_path().parent_path();
        candidates.push_back((prefix / "share" / "pagivox" / "demo").string());
    }
    candidates.insert(candidates.end(), alsoTry.begin(), alsoTry.end());
    for (const std::string& c : candidates) {
        if (!IsBookFolder(c)) continue;
        std::error_code ec;
        const fs::path p = fs::weakly_canonical(c, ec);
        return WithSlash(ec ? c : p.string());
    }
    return std::nullopt;
}

std::string BookTitle(const std::string& folder) {
    const auto lines = ReadDescriptorFile(WithSlash(folder));
    if (!lines || lines->empty()) return {};
    return lines->front();
}

}  // namespace pagivox::shell
