#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/errors.h"
#include "platform/encoding.h"
#include "platform/text1252.h"

namespace platform::files {
namespace fs = std::filesystem;
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::vector<std::string> SplitComponents(const std::string& path) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : path) {
        if (IsSeparator(c)) {
            if (!current.empty()) parts.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) parts.push_back(std::move(current));
    return parts;
}

// "C:" names a drive, which has no counterpart here.
bool IsDriveLetter(const std::string& component) {
    return component.size() == 2 && component[1] == ':' &&
           ((component[0] >= 'A' && component[0] <= 'Z') || (component[0] >= 'a' && component[0] <= 'z'));
}

// Names are compared as the platform compares file names: Windows-1252 upper case.
// A name on disk that is not UTF-8 is taken as the Windows-1252 it most likely is (a book copied
// from its old system), so a page's "café.htm" still finds it.
std::string Folded(const std::string& name) { return AnsiUpperCase(IsValidUtf8(name) ? name : ToUtf8(name)); }

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::path(path), ec);
}

std::string Join(const std::string& base, const std::string& name) {
    if (base.empty()) return name;
    if (base.back() == '/') return base + name;
    return base + "/" + name;
}

// The entry of `folder` whose name equals `name` with letter case ignored; when several do,
// the first in byte order, so the answer does not depend on the directory's order.
bool IsAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Of the names that differ from `name` in letter case only, the smallest.
std::optional<std::string> MatchInFolder(const std::string& folder, const std::string& name) {
    // The names that match a name of ASCII only are its spellings in other letter cases, and the
    // smallest of them is the one in capitals: when that is there, the folder need not be listed
    // (book files are mostly named in capitals, and a folder may hold thousands of pages).
    if (IsAscii(name)) {
        const std::string capitals = AsciiUpperCase(name);
        if (capitals != name && Exists(Join(folder, capitals))) return capitals;
    }
    const std::string want = Folded(name);
    std::optional<std::string> best;
    for (const std::string& entry : FolderNames(folder.empty() ? "." : folder))
        if (Folded(entry) == want && (!best || entry < *best)) best = entry;
    return best;
}

std::string ExecutableFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) {
        const fs::path cwd = fs::current_path(ec);
        return ec ? std::string("./") : cwd.string();
    }
    return exe.parent_path().string();
}

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string& ProgramDirStore() {
    static std::string dir = WithSlash(ExecutableFolder());
    return dir;
}

}  // namespace

std::string NativePath(const std::string& dosName) {
    std::string out = dosName;
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

namespace {

// Resolve's walk: the path as it stands when it exists, else each component that does not
// exist as spelled matched in its folder by `match`.
template <typename Match>
std::optional<std::string> ResolveWith(const std::string& nativePath, Match&& match) {
    if (nativePath.empty()) return std::nullopt;
    const std::vector<std::string> parts = SplitComponents(nativePath);
    if (!parts.empty() && IsDriveLetter(parts.front())) return std::nullopt;
    if (Exists(nativePath)) return nativePath;

    std::string current = IsSeparator(nativePath.front()) ? "/" : "";
    for (const std::string& part : parts) {
        if (part == "." || part == "..") {
            current = Join(current, part);
            continue;
        }
        const std::string exact = Join(current, part);
        if (Exists(exact)) {
            current = exact;
            continue;
        }
        const auto found = match(current, part);
        if (!found) return std::nullopt;
        current = Join(current, *found);
    }
    if (current.empty() || !Exists(current)) return std::nullopt;
    return current;
}

}  // namespace

std::optional<std::string> Resolve(const std::string& nativePath) { return ResolveWith(nativePath, MatchInFolder); }

std::optional<std::optional<std::string>> FolderCache::FromListing(const std::string& nativePath) const {
    // Only "FOLDER/NAME" with FOLDER spelled exactly as the walk spells a folder it listed.
    const std::size_t slash = nativePath.rfind('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == nativePath.size()) return std::nullopt;
    const std::string_view name = std::string_view(nativePath).substr(slash + 1);
    if (name == "." || name == ".." || name.find('\\') != std::string_view::npos) return std::nullopt;
    const auto folder = folders_.find(nativePath.substr(0, slash));
    if (folder == folders_.end()) return std::nullopt;
    const Listing& listing = folder->second;
    if (const auto exact = listing.exact.find(std::string(name)); exact != listing.exact.end()) {
        if (exact->second) return std::nullopt;
        return std::optional<std::string>(nativePath);
    }
    const auto found = listing.folded.find(Folded(std::string(name)));
    if (found == listing.folded.end()) return std::optional<std::string>();
    if (listing.exact.at(found->second)) return std::nullopt;
    return std::optional<std::string>(nativePath.substr(0, slash + 1) + found->second);
}

std::optional<std::string> FolderCache::ResolveListed(const std::string& nativePath) {
    if (auto answer = FromListing(nativePath)) return *answer;
    return Resolve(nativePath);
}

std::optional<std::string> FolderCache::Resolve(const std::string& nativePath) {
    return ResolveWith(nativePath,
                       [this](const std::string& folder, const std::string& name) -> std::optional<std::string> {
                           std::string key = folder.empty() ? "." : folder;
                           if (key.size() > 1 && key.back() == '/') key.pop_back();
                           auto [it, added] = folders_.try_emplace(key);
                           if (added) {
                               std::error_code ec;
                               fs::directory_iterator entries(fs::path(key), ec);
                               for (const fs::directory_iterator end; !ec && entries != end; entries.increment(ec)) {
                                   const std::string entry = entries->path().filename().string();
                                   std::error_code typeError;
                                   const bool link = entries->is_symlink(typeError) || typeError;
                                   it->second.exact.emplace(entry, link);
                                   auto [slot, fresh] = it->second.folded.try_emplace(Folded(entry), entry);
                                   if (!fresh && entry < slot->second) slot->second = entry;
                               }
                           }
                           const auto found = it->second.folded.find(Folded(name));
                           if (found == it->second.folded.end()) return std::nullopt;
                           return found->second;
                       });
}

std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

std::optional<std::string> FindInFolder(const std::string& folder, const std::string& name) {
    std::string relative = name;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    while (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
    if (relative.empty()) return std::nullopt;
    return Resolve(Join(folder, relative));
}

bool FileExists(const std::string& nativePath) {
    const auto found = Resolve(nativePath);
    if (!found) return false;
    std::error_code ec;
    return !fs::is_directory(fs::path(*found), ec);
}

namespace {

// The open of OpenBookFile without its last step: a regular file is left in non-blocking mode,
// which changes nothing for reading it; `st` is what fstat said of it.
int OpenRegularFile(const std::string& nativePath, struct stat& st) {
    const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

}  // namespace

int OpenBookFile(const std::string& nativePath) {
    struct stat st {};
    const int fd = OpenRegularFile(nativePath, st);
    if (fd < 0) return -1;
    // Reading a regular file never waits anyway; clearing the flag keeps the descriptor an
    // ordinary one for whatever the caller does with it. The file was opened with no other flag
    // that F_SETFL sets.
    if (::fcntl(fd, F_SETFL, 0) < 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

std::vector<std::string> PathParts(std::string_view path, bool backslashToo) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : path) {
        if (c == '/' || (backslashToo && c == '\\')) {
            if (!current.empty()) parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) parts.push_back(current);
    return parts;
}

int OpenBookFileBeneath(const std::string& root, const std::string& relative, BeneathRefusal& why) {
    const std::vector<std::string> parts = PathParts(relative);
    why = BeneathRefusal::NotRegular;
    if (parts.empty()) return -1;
    why = BeneathRefusal::Missing;
    int current = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (current < 0) return -1;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const int next = ::openat(current, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        ::close(current);
        if (next < 0) {
            why = error == ENOENT ? BeneathRefusal::Missing : BeneathRefusal::Link;
            return -1;
        }
        current = next;
    }
    struct stat status {};
    const bool found = ::fstatat(current, parts.back().c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    if (!found || !S_ISREG(status.st_mode)) {
        why = !found                    ? BeneathRefusal::Missing
              : S_ISLNK(status.st_mode) ? BeneathRefusal::Link
                                        : BeneathRefusal::NotRegular;
        ::close(current);
        return -1;
    }
    const int fd = ::openat(current, parts.back().c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    const int error = errno;
    ::close(current);
    if (fd < 0) {
        why = error == ELOOP ? BeneathRefusal::Link : BeneathRefusal::Missing;
        return -1;
    }
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        why = BeneathRefusal::NotRegular;
        return -1;
    }
    why = BeneathRefusal::None;
    return fd;
}

bool ReadBookFile(const std::string& nativePath, std::string& buffer) {
    // Opened as OpenBookFile opens; the descriptor is only read here, so it stays non-blocking.
    struct stat st {};
    const int fd = OpenRegularFile(nativePath, st);
    if (fd < 0) {
        buffer.clear();
        return false;
    }
    // One read of the size the directory gives, with a byte to spare to see the end at once: a
    // read that gives less than asked and leaves exactly that size read has reached the end. A
    // read cut short before it, or a file that grew meanwhile, is read on to its end. The buffer is not cleared first:
    // growing it only fills the new part, so reading many pages does not zero every page again.
    const std::size_t want = static_cast<std::size_t>(st.st_size) + 1;
    if (buffer.size() < want) buffer.resize(want);
    std::size_t got = 0;
    bool ok = true;
    for (;;) {
        if (got == buffer.size()) buffer.resize(buffer.size() + 4096);
        const std::size_t asked = buffer.size() - got;
        const ssize_t n = ::read(fd, buffer.data() + got, asked);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        got += static_cast<std::size_t>(n);
        if (n == 0 || (static_cast<std::size_t>(n) < asked && got == want - 1)) break;
    }
    ::close(fd);
    buffer.resize(ok ? got : 0);
    return ok;
}

std::optional<std::string> TryReadFile(const std::string& nativePath) {
    const auto found = Resolve(nativePath);
    if (!found) return std::nullopt;
    std::string data;
    if (!ReadBookFile(*found, data)) return std::nullopt;
    return data;
}

std::string ReadFile(const std::string& nativePath) {
    auto data = TryReadFile(nativePath);
    if (!data) throw EInOutError("Can't locate file: " + nativePath);
    return std::move(*data);
}

namespace {

bool IsRunnable(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(fs::path(path), ec) && ::access(path.c_str(), X_OK) == 0;
}

bool EndsWithExe(const std::string& name) {
    return name.size() > 4 && AsciiUpperCase(name.substr(name.size() - 4)) == ".EXE";
}

// The name as given, then without ".exe": a book's link to "VIEWER.EXE" finds "viewer" here.
std::vector<std::string> BookProgramNames(const std::string& name) {
    std::vector<std::string> names{name};
    if (EndsWithExe(name)) names.push_back(name.substr(0, name.size() - 4));
    return names;
}

// The path with every link and "." or ".." worked out; none when that fails.
std::optional<std::string> RealPath(const std::string& path) {
    std::error_code ec;
    const fs::path real = fs::canonical(fs::path(path), ec);
    if (ec) return std::nullopt;
    return real.string();
}

// True when the real path `real` lies within the book folder `book` (itself resolved).
bool InsideBook(const std::string& real, const std::string& book) {
    const std::string dir = WithSlash(RealPath(book).value_or(book));
    return real.size() > dir.size() && real.compare(0, dir.size(), dir) == 0;
}

std::vector<std::string> SearchPath() {
    std::vector<std::string> dirs;
    const char* path = std::getenv("PATH");
    if (!path) return dirs;
    std::string current;
    for (const char* p = path;; ++p) {
        if (*p == ':' || *p == '\0') {
            if (!current.empty()) dirs.push_back(current);
            current.clear();
            if (*p == '\0') break;
        } else {
            current += *p;
        }
    }
    return dirs;
}

// A candidate found in the book folder: its real path when it is a runnable file that stays
// inside the book; a link leading out of it is noted and refused.
std::optional<std::string> BookCandidate(const std::optional<std::string>& found, const std::string& book,
                                         ProgramLookup& lookup) {
    if (!found || !IsRunnable(*found)) return std::nullopt;
    // Written outside the book ("..", an absolute path elsewhere): not the book's at all.
    std::error_code ec;
    const std::string written = fs::absolute(fs::path(*found), ec).lexically_normal().string();
    if (ec || written.compare(0, book.size(), book) != 0) return std::nullopt;
    auto real = RealPath(*found);
    if (!real) return std::nullopt;
    if (!InsideBook(*real, book)) {
        lookup.linkLeavesBook = true;
        return std::nullopt;
    }
    return real;
}

}  // namespace

ProgramLookup LookUpProgram(const std::string& name) { return LookUpProgram(name, ProgramDir()); }

ProgramLookup LookUpProgram(const std::string& name, const std::string& bookFolder) {
    const std::string book = WithSlash(bookFolder);
    ProgramLookup lookup;
    std::string native = NativePath(name);
    while (!native.empty() && native.back() == '/') native.pop_back();
    if (native.empty()) return lookup;

    const auto slash = native.rfind('/');
    if (slash != std::string::npos) {
        // A path with folders is taken only inside the book folder: a relative one from there
        // (never from whatever the current folder happens to be), an absolute one only when it
        // lies within it. Anything else falls back to its last component below.
        const std::string base = native.front() == '/' ? std::string() : book;
        for (const auto& candidate : BookProgramNames(native)) {
            if (auto real = BookCandidate(Resolve(Join(base, candidate)), book, lookup)) {
                lookup.path = real;
                return lookup;
            }
        }
        // A path that names nothing here (a drive path, another machine's folder) still names
        // the program by its last component.
        native = native.substr(slash + 1);
    }
    for (const auto& candidate : BookProgramNames(native))
        if (auto real = BookCandidate(FindInFolder(book, candidate), book, lookup)) {
            lookup.path = real;
            return lookup;
        }
    // On PATH the name is taken as written: dropping ".exe" there would let a link name any
    // program of the system ("sh.exe -c …").
    const auto dirs = SearchPath();
    for (const auto& dir : dirs)
        if (const std::string p = Join(dir, native); IsRunnable(p)) {
            lookup.path = RealPath(p);
            if (lookup.path) return lookup;
        }
    for (const auto& dir : dirs)
        if (auto found = FindInFolder(dir, native); found && IsRunnable(*found)) {
            lookup.path = RealPath(*found);
            if (lookup.path) return lookup;
        }
    lookup.path.reset();
    return lookup;
}

std::optional<std::string> FindProgram(const std::string& name) { return LookUpProgram(name).path; }

std::optional<ProgramStart> ResolveProgramStart(const std::string& name, const std::vector<std::string>& args) {
    auto path = FindProgram(name);
    if (!path) return std::nullopt;
    ProgramStart start{std::move(*path), {}};
    for (const std::string& a : args) start.args.push_back(a);
    return start;
}

const std::string& ProgramDir() { return ProgramDirStore(); }

void SetProgramDir(const std::string& folder) {
    std::error_code ec;
    fs::path p = folder.empty() ? fs::current_path(ec) : fs::absolute(fs::path(folder), ec);
    if (ec) p = fs::path(folder);
    std::string s = p.lexically_normal().string();
    ProgramDirStore() = WithSlash(s);
}

}  // namespace platform::files
