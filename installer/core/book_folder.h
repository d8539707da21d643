#pragma once
// The book folder as the installer reads it: a file is read only when it is a regular file
// inside the folder. Links are followed only while they stay inside it, so a book cannot make
// the installer copy a file from elsewhere; pipes and devices are never read, so no listed file
// can make the copying hang or run without end.
#include <sys/stat.h>

#include <string>

namespace pagivox::installer {

// Why a listed file is not copied.
enum class Refusal {
    None,
    Missing,       // nothing of that name
    LeavesFolder,  // the name itself leads outside the book folder (".." or an absolute name)
    LinkOutside,   // a symbolic link (or a folder on the way) that leads outside the book folder
    NotRegular,    // a folder, pipe, device or socket
};

// A file opened for reading, closed when this goes away.
class SourceFile {
public:
    SourceFile() = default;
    SourceFile(int fd, const struct stat& status) : fd_(fd), status_(status) {}
    explicit SourceFile(Refusal refusal) : refusal_(refusal) {}
    SourceFile(SourceFile&& other) noexcept;
    SourceFile& operator=(SourceFile&& other) noexcept;
    ~SourceFile();

    bool IsOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // The file as it was when it was opened.
    const struct stat& Status() const { return status_; }
    Refusal Refused() const { return refusal_; }

private:
    int fd_ = -1;
    struct stat status_ {};
    Refusal refusal_ = Refusal::None;
};

class BookFolder {
public:
    // `folder` may end in "/" or not; a folder that does not exist holds nothing.
    explicit BookFolder(const std::string& folder);

    // The folder as the file system names it, links resolved, without a trailing "/" ("" when
    // it does not exist).
    const std::string& Resolved() const { return resolved_; }

    // Opens `relative` (a name inside the folder, "/" separated, as the folder spells it) for
    // reading, or says why it is refused.
    SourceFile Open(const std::string& relative) const;

    // Opens a file by its full path, following links, when it is a regular file (the program).
    static SourceFile OpenRegular(const std::string& path);

private:
    std::string resolved_;
};

// `path` with links resolved as far as it exists and the rest taken as written ("." and ".."
// read as names do), without a trailing "/".
std::string ResolvedAsFarAsItExists(const std::string& path);
// Whether `path` is `folder` or lies inside it (both resolved, without a trailing "/").
bool IsSameOrInside(const std::string& path, const std::string& folder);

}  // namespace pagivox::installer
