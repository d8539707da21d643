/*
 * Opens the files of a book for copying and turns each failure into a Refusal. BookFolder resolves
 * its folder once; Open then checks the name as text, resolves its links, compares the result with
 * the folder and opens it by the resolved name. The descriptor passes to a SourceFile, which
 * closes it. OpenRegular skips the folder checks.
 */
#include "installer/core/book_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace pagivox::installer {

namespace fs = std::filesystem;

namespace {

// Keeps a lone "/", which would otherwise become an empty path.
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Gives nothing on any failure, since realpath needs every part of the path to exist.
std::optional<std::string> RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) return std::nullopt;
    return std::string(resolved);
}

// Opens an already resolved file without following any link on the way; a link that has
// appeared since the name was resolved makes the open fail.
SourceFile OpenWithoutLinks(const std::string& root, const std::string& relative) {
    using platform::files::BeneathRefusal;
    BeneathRefusal why = BeneathRefusal::None;
    const int fd = platform::files::OpenBookFileBeneath(root, relative, why);
    if (fd < 0)
        return SourceFile(why == BeneathRefusal::Link         ? Refusal::LinkOutside
                          : why == BeneathRefusal::NotRegular ? Refusal::NotRegular
                                                              : Refusal::Missing);
    struct stat status {};
    // Asks the descriptor and not the name, so the status describes the very file that was opened.
    if (::fstat(fd, &status) != 0) {
        ::close(fd);
        return SourceFile(Refusal::Missing);
    }
    return SourceFile(fd, status);
}

}  // namespace

// The source is left with -1, so only one of the two objects closes the descriptor.
SourceFile::SourceFile(SourceFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), status_(other.status_), refusal_(other.refusal_) {}

SourceFile& SourceFile::operator=(SourceFile&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far would leak if it were overwritten without closing.
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        status_ = other.status_;
        refusal_ = other.refusal_;
    }
    return *this;
}

SourceFile::~SourceFile() {
    if (fd_ >= 0) ::close(fd_);
}

BookFolder::BookFolder(const std::string& folder) {
    // On failure `resolved_` stays empty, and Open then answers Missing for every name.
    if (std::optional<std::string> real = RealPath(WithoutTrailingSlash(folder))) resolved_ = *real;
}

SourceFile BookFolder::Open(const std::string& relative) const {
    if (resolved_.empty()) return SourceFile(Refusal::Missing);
    if (relative.empty() || relative[0] == '/') return SourceFile(Refusal::LeavesFolder);
    // Judged by the text alone, so "a/../b" is refused although it would stay inside.
    for (const std::string& part : platform::files::PathParts(relative))
        if (part == "..") return SourceFile(Refusal::LeavesFolder);
    const std::string path = resolved_ + "/" + relative;
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return SourceFile(Refusal::Missing);
    std::optional<std::string> real = RealPath(path);
    if (!real) return SourceFile(Refusal::Missing);  // a link to nothing
    // "." or a link back to the folder ends up here, and leaves no name inside the folder to open.
    if (*real == resolved_) return SourceFile(Refusal::NotRegular);
    if (!IsSameOrInside(*real, resolved_)) return SourceFile(Refusal::LinkOutside);
    return OpenWithoutLinks(resolved_, real->substr(resolved_.size() + 1));
}

SourceFile BookFolder::OpenRegular(const std::string& path) {
    struct stat status {};
    // Looks at the type before opening, so a pipe found here is never opened.
    if (::stat(path.c_str(), &status) != 0) return SourceFile(Refusal::Missing);
    if (!S_ISREG(status.st_mode)) return SourceFile(Refusal::NotRegular);
    int fd = platform::files::OpenBookFile(path);
    if (fd < 0) return SourceFile(errno == EINVAL ? Refusal::NotRegular : Refusal::Missing);
    // Fills `status` afresh, because the name may have come to mean another file since the stat
    // above.
    if (::fstat(fd, &status) != 0) {
        ::close(fd);
        return SourceFile(Refusal::Missing);
    }
    return SourceFile(fd, status);
}

// ".." is removed as text before links are resolved, so "/a/link/../b" becomes "/a/b" wherever the
// link leads. If resolving fails, that plain text form is the answer.
std::string ResolvedAsFarAsItExists(const std::string& path) {
    fs::path whole = fs::path(path).lexically_normal();
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(whole, ec);
    if (ec) resolved = whole;
    return WithoutTrailingSlash(resolved.lexically_normal().string());
}

// Compares text only. The "/" required after the prefix keeps "/books/ab" out of "/books/a". The
// root needs its own case because it already ends in that "/". An empty folder contains nothing.
bool IsSameOrInside(const std::string& path, const std::string& folder) {
    if (folder.empty()) return false;
    if (path == folder) return true;
    if (folder == "/") return !path.empty() && path[0] == '/';
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

}  // namespace pagivox::installer
