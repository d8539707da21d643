/*
 * Writes an installation's files below one folder that is held open by descriptor. Open resolves
 * the path and takes the lock; later names are walked from that descriptor one part at a time. A
 * new file passes through Create, Write, Commit and PutInPlace in that order: its bytes collect
 * under a temporary name in the folder where it will end up, and a rename then gives it the real
 * name. Close drops the lock and the folder together.
 */
#include "installer/core/target_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "platform/files.h"

namespace pagivox::installer {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLockName = ".pagivox-install.lock";
constexpr const char* kTemporaryStart = ".~";
constexpr const char* kTemporaryEnd = ".part";

std::string SystemError(int error) { return std::strerror(error); }

// Why a folder on the way could not be entered, as the user should read it.
std::string FolderError(int error) {
    // ELOOP is what open reports when O_NOFOLLOW meets a link as the last part of the path.
    if (error == ELOOP) return "it is a symbolic link";
    if (error == ENOTDIR) return "it is not a folder";
    return SystemError(error);
}

// Why `part` of the folder `folderFd` could not be opened as a folder without following a link.
std::string WhyNotAFolder(int folderFd, const std::string& part, int error) {
    struct stat st {};
    // With O_DIRECTORY and O_NOFOLLOW together, Linux reports a link as ENOTDIR, just as it does a
    // plain file. Looking at the name itself tells the two apart, so the user reads the real
    // reason.
    if ((error == ENOTDIR || error == ELOOP) && ::fstatat(folderFd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(st.st_mode))
        return "it is a symbolic link";
    return FolderError(error);
}

// Owns one file descriptor, with -1 for none, and closes it when the scope ends, so an exception
// in the middle of a folder walk leaks nothing. Copying is forbidden because two owners would
// close the same number twice.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { Reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Hands the descriptor to the caller, who must close it from now on; the destructor then finds
    // -1 and does nothing.
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes the old descriptor, so a walk must have opened the next folder from it before calling
    // this.
    void Reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// A name for a temporary file that no other installation makes: the process and six random
// characters, between the marks that IsInstallerFileName knows.
std::string TemporaryName(const std::string& leaf) {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Seeded once per process; the process number is mixed into the upper half so that two
    // processes differ even if random_device gave them the same value.
    static std::mt19937_64 random{std::random_device{}() ^ (static_cast<std::uint64_t>(::getpid()) << 32)};
    std::string tag;
    // sizeof counts the closing zero byte, hence the minus one. For the leaf "book.txt" in process
    // 4211 the result looks like ".~book.txt.4211-aB3xY9.part".
    for (int i = 0; i < 6; ++i) tag += kChars[random() % (sizeof kChars - 1)];
    return kTemporaryStart + leaf + "." + std::to_string(::getpid()) + "-" + tag + kTemporaryEnd;
}

bool IsTemporaryName(const std::string& name) {
    const std::size_t start = std::strlen(kTemporaryStart), end = std::strlen(kTemporaryEnd);
    // The shortest accepted name is 17 characters, such as ".~a.1-AbCdEf.part": 2 for the start
    // mark, 5 for the end mark and 10 for one leaf character, dot, digit, dash and tag. The length
    // test comes first because the index arithmetic below would wrap on a shorter name.
    if (name.size() < start + end + 10 || name.compare(0, start, kTemporaryStart) != 0 ||
        name.compare(name.size() - end, end, kTemporaryEnd) != 0)
        return false;
    // … "." digits "-" six letters or digits, right before the end mark.
    std::size_t tag = name.size() - end - 6;
    for (std::size_t i = tag; i < tag + 6; ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    if (name[tag - 1] != '-') return false;
    // Steps back over the process number. In ".~a.1-AbCdEf.part" tag is 6 and the dash is at 5, so
    // digits stops at 4 with the dot at 3.
    std::size_t digits = tag - 1;
    while (digits > start && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
    // Asks for at least one digit, a dot before the digits and at least one leaf character before
    // that dot. A looser test would let RemoveLeftovers delete files that are not the installer's.
    return digits < tag - 1 && digits > start + 1 && name[digits - 1] == '.';
}

// A rename is kept across a crash only once the folder that holds it is on the disk too.
void SyncFolder(int folderFd) { ::fsync(folderFd); }

// Takes over both descriptors it is given. Two flags record its progress: committed_ once the data
// is on the disk and the file closed, placed_ once the temporary name is gone.
class PosixTargetFile : public TargetFile {
public:
    PosixTargetFile(int folder, int fd, std::string temporary, std::string leaf, std::string shownPath)
        : folder_(folder),
          fd_(fd),
          temporary_(std::move(temporary)),
          leaf_(std::move(leaf)),
          path_(std::move(shownPath)) {}
    ~PosixTargetFile() override {
        if (fd_ >= 0) ::close(fd_);
        // Needs folder_, which is therefore closed last. After a successful rename there is no
        // temporary name left to remove.
        if (!placed_) ::unlinkat(folder_, temporary_.c_str(), 0);
        ::close(folder_);
    }

    void Write(const char* data, std::size_t size) override {
        // write may take less than it was offered: of 10000 bytes it may accept 4096, and the loop
        // goes on with the other 5904. A signal that arrives before any byte is written just
        // repeats the call.
        while (size > 0) {
            ssize_t written = ::write(fd_, data, size);
            if (written < 0 && errno == EINTR) continue;
            if (written < 0) Fail("Cannot write file ", errno);
            // A zero answer would otherwise keep the loop running for ever, so it is reported as a
            // full disk.
            if (written == 0) Fail("Cannot write file ", ENOSPC);
            data += written;
            size -= static_cast<std::size_t>(written);
            written_ += static_cast<std::uintmax_t>(written);
        }
    }

    void Commit() override {
        // The data must reach the disk before the rename; otherwise a crash could leave the real
        // name on a file with missing contents.
        if (::fsync(fd_) != 0) Fail("Cannot write file ", errno);
        struct stat st {};
        if (::fstat(fd_, &st) != 0) Fail("Cannot write file ", errno);
        // Taken from the open descriptor, so it describes the file written here whatever happens
        // to its name. PutInPlace compares against it.
        identity_ = {st.st_dev, st.st_ino, static_cast<std::uintmax_t>(st.st_size)};
        int fd = fd_;
        // Cleared before close, because a descriptor must not be closed a second time by the
        // destructor even when close reports an error.
        fd_ = -1;
        if (::close(fd) != 0) Fail("Cannot write file ", errno);
        // Catches a file whose length on the disk differs from the number of bytes that Write
        // counted.
        if (identity_.size != written_)
            throw platform::EInOutError("Cannot write file " + path_ + ": " + std::to_string(written_) +
                                        " bytes written, " + std::to_string(identity_.size) + " on the disk");
        committed_ = true;
    }

    void PutInPlace() override {
        if (!committed_) throw platform::EInOutError("Cannot write file " + path_ + ": not complete");
        // Both names lie in the same folder, hence on one file system, so the rename replaces an
        // older file in one step and a reader sees either the old file or the new one.
        if (::renameat(folder_, temporary_.c_str(), folder_, leaf_.c_str()) != 0)
            Fail("Cannot rename " + temporary_ + " to ", errno);
        // Set before the checks below: if one of them throws, the destructor has no temporary file
        // to delete, and whatever now has the real name is left alone.
        placed_ = true;
        SyncFolder(folder_);
        // The name must now stand for the file written here: another program that replaced it
        // between the rename and now would otherwise pass off its file as the book's.
        struct stat st {};
        if (::fstatat(folder_, leaf_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) Fail("Cannot write file ", errno);
        FileIdentity now{st.st_dev, st.st_ino, static_cast<std::uintmax_t>(st.st_size)};
        // A rename keeps device and inode, so a difference means another file took the name. The
        // link itself is examined, not its target, so a link fails the regular file test.
        if (!S_ISREG(st.st_mode) || !now.SameFile(identity_) || now.size != identity_.size)
            throw platform::EInOutError("Cannot write file " + path_ + ": it was changed by another program");
    }

private:
    [[noreturn]] void Fail(const std::string& what, int error) {
        throw platform::EInOutError(what + path_ + ": " + SystemError(error));
    }

    int folder_;
    int fd_;
    std::string temporary_;
    std::string leaf_;
    std::string path_;
    std::uintmax_t written_ = 0;
    FileIdentity identity_;
    bool committed_ = false;
    bool placed_ = false;
};

}  // namespace

// Inside a destructor this runs TargetIo's own Close, not an override in a derived class.
TargetIo::~TargetIo() { Close(); }

const char* TargetIo::LockFileName() { return kLockName; }

bool TargetIo::IsInstallerFileName(const std::string& name) { return name == kLockName || IsTemporaryName(name); }

bool TargetIo::MakeFolder(const std::string& path, std::string* why) {
    // The answer rests on whether the folder exists afterwards, not on mkdir alone, so an existing
    // folder counts as success. ENOTDIR stands in when mkdir reported no error, since error 0
    // would give a meaningless reason.
    int error = ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
    if (FolderExists(path)) return true;
    if (why) *why = SystemError(error ? error : ENOTDIR);
    return false;
}

bool TargetIo::FolderExists(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

std::optional<std::uintmax_t> TargetIo::FreeSpace(const std::string& folder) {
    std::error_code ec;
    fs::space_info info = fs::space(folder, ec);
    // The library marks an unknown amount with -1, which as an unsigned number would look like an
    // enormous free space.
    if (ec || info.available == static_cast<std::uintmax_t>(-1)) return std::nullopt;
    return info.available;
}

// The members are set only at the point of success; until then both descriptors belong to local
// owners, so any exception leaves the object closed.
void TargetIo::Open(const std::string& path) {
    Close();
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved))
        throw platform::EInOutError("Cannot open folder " + path + ": " + SystemError(errno));
    Descriptor folder(::open(resolved, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.get() < 0) throw platform::EInOutError("Cannot open folder " + path + ": " + FolderError(errno));
    std::string shown = std::string(resolved) + "/" + kLockName;
    // A lock file left by a finished installation may be reused; its name is checked again after
    // the lock is taken, since the installation holding it removes it when it ends.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // Without O_EXCL a file left behind by a crashed installation is simply opened again.
        // O_NOFOLLOW refuses a link of this name, and O_NONBLOCK keeps the call from waiting on a
        // special file, which the regular file test then rejects.
        Descriptor lock(
            ::openat(folder.get(), kLockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
        if (lock.get() < 0) throw platform::EInOutError("Cannot create file " + shown + ": " + FolderError(errno));
        struct stat held {};
        if (::fstat(lock.get(), &held) != 0 || !S_ISREG(held.st_mode))
            throw platform::EInOutError("Cannot create file " + shown + ": it is not a regular file");
        // LOCK_NB answers at once instead of waiting. The system drops the lock when its holder
        // ends, even by a crash, so a leftover file alone does not block anyone.
        if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) throw ETargetBusy(resolved);
            throw platform::EInOutError("Cannot lock " + shown + ": " + SystemError(errno));
        }
        struct stat named {};
        // Suppose A holds inode 7 and B has opened it too. A finishes and removes the name, B
        // locks the nameless inode 7, and C creates and locks inode 9. Without this comparison B
        // and C would both go ahead; instead B sees the mismatch and tries again.
        if (::fstatat(folder.get(), kLockName, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino) {
            folder_ = folder.release();
            lock_ = lock.release();
            resolved_ = resolved;
            // The remembered names were relative to the folder opened before.
            cleaned_.clear();
            return;
        }
    }
    throw ETargetBusy(resolved);
}

// The lock file is removed through folder_, so that descriptor is closed last. Both fields end at
// -1, which makes a repeated call harmless, such as the one from the destructor.
void TargetIo::Close() {
    if (lock_ >= 0) {
        // Removed while it is still held, so no other installation takes a file about to vanish.
        ::unlinkat(folder_, kLockName, 0);
        ::close(lock_);
        lock_ = -1;
    }
    if (folder_ >= 0) ::close(folder_);
    folder_ = -1;
    resolved_.clear();
}

// Answers a descriptor that the caller must close and puts the last part in `leaf`.
// "images/maps/a.bmp" opens images, then maps, and leaves "a.bmp"; a name of one part answers a
// duplicate of folder_.
int TargetIo::OpenParent(const std::string& relative, std::string& leaf, const char* what) {
    std::vector<std::string> parts = platform::files::PathParts(relative);
    std::string shown = resolved_ + "/" + relative;
    if (folder_ < 0) throw platform::EInOutError(what + shown + ": the folder is not open");
    if (parts.empty() || relative[0] == '/')
        throw platform::EInOutError(what + shown + ": not a name inside the folder");
    // Two dots would climb out of the target without any link being involved.
    for (const std::string& part : parts)
        if (part == "." || part == "..") throw platform::EInOutError(what + shown + ": not a name inside the folder");
    leaf = parts.back();
    parts.pop_back();
    // A duplicate, because Reset closes each folder as the walk leaves it and folder_ must stay
    // open.
    Descriptor current(::dup(folder_));
    std::string walked = resolved_;
    for (const std::string& part : parts) {
        walked += "/" + part;
        // O_NOFOLLOW guards only the last part of a path. Opening one part at a time makes it
        // cover every folder on the way.
        int next = ::openat(current.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0)
            throw platform::EInOutError(std::string(what) + shown + ": " + walked + ": " +
                                        WhyNotAFolder(current.get(), part, errno));
        current.Reset(next);
    }
    return current.release();
}

void TargetIo::MakeSubfolder(const std::string& relative) {
    if (folder_ < 0) throw platform::EInOutError("Cannot create folder " + relative + ": the folder is not open");
    Descriptor current(::dup(folder_));
    std::string walked = resolved_;
    for (const std::string& part : platform::files::PathParts(relative)) {
        walked += "/" + part;
        if (part == "." || part == "..") throw platform::EInOutError("Cannot create folder " + walked);
        int next = ::openat(current.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Only a missing part is created. EEXIST is accepted because another program may have made
        // it in the meantime; the second open decides whether it is a real folder. Parts made
        // before a failure stay.
        if (next < 0 && errno == ENOENT) {
            if (::mkdirat(current.get(), part.c_str(), 0777) != 0 && errno != EEXIST)
                throw platform::EInOutError("Cannot create folder " + walked + ": " + SystemError(errno));
            next = ::openat(current.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next < 0)
            throw platform::EInOutError("Cannot create folder " + walked + ": " +
                                        WhyNotAFolder(current.get(), part, errno));
        current.Reset(next);
    }
}

void TargetIo::RemoveLeftovers(int folderFd, const std::string& folder) {
    // One sweep per folder after each Open. A second could delete a temporary file this
    // installation is still writing, as its name has the same form; files of other installations
    // are kept out by the lock.
    if (!cleaned_.insert(folder).second) return;
    // fdopendir takes over its descriptor and closedir closes it, so it gets a duplicate and the
    // caller's stays usable.
    int listing = ::dup(folderFd);
    if (listing < 0) return;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return;
    }
    // Names are collected first and deleted after the listing is closed, so the folder does not
    // change while it is being read.
    std::vector<std::string> stale;
    while (dirent* entry = ::readdir(dir))
        if (IsTemporaryName(entry->d_name)) stale.emplace_back(entry->d_name);
    ::closedir(dir);
    for (const std::string& name : stale) ::unlinkat(folderFd, name.c_str(), 0);
}

std::unique_ptr<TargetFile> TargetIo::Create(const std::string& relative, bool executable) {
    std::string leaf;
    Descriptor folder(OpenParent(relative, leaf, "Cannot create file "));
    std::string shown = resolved_ + "/" + relative;
    // The key is the folder part of the name: "images/a.bmp" gives "images/", and "a.bmp" gives
    // the empty string for the target itself. The sweep must come before the new temporary file is
    // made.
    RemoveLeftovers(folder.get(), relative.substr(0, relative.size() - leaf.size()));
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string temporary = TemporaryName(leaf);
        // O_EXCL fails on any existing name, links included. A clash leads to a new random tag, up
        // to 16 times.
        int fd = ::openat(folder.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          executable ? 0777 : 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) throw platform::EInOutError("Cannot create file " + shown + ": " + SystemError(errno));
        if (executable) {
            struct stat st {};
            // A umask can take away even the owner's run permission: 0777 under umask 0177 gives
            // 0600, which becomes 0700 here. The other bits are kept.
            if (::fstat(fd, &st) == 0 && !(st.st_mode & S_IXUSR)) ::fchmod(fd, (st.st_mode & 07777) | S_IXUSR);
        }
        return std::make_unique<PosixTargetFile>(folder.release(), fd, temporary, leaf, shown);
    }
    throw platform::EInOutError("Cannot create file " + shown + ": " + SystemError(EEXIST));
}

void TargetIo::Rename(const std::string& from, const std::string& to) {
    std::string fromLeaf, toLeaf;
    Descriptor fromFolder(OpenParent(from, fromLeaf, "Cannot rename "));
    Descriptor toFolder(OpenParent(to, toLeaf, "Cannot rename "));
    // Acts on the names themselves, so a link given as either one is moved or replaced and not
    // followed.
    if (::renameat(fromFolder.get(), fromLeaf.c_str(), toFolder.get(), toLeaf.c_str()) != 0)
        throw platform::EInOutError("Cannot rename " + resolved_ + "/" + from + " to " + resolved_ + "/" + to + ": " +
                                    SystemError(errno));
    SyncFolder(toFolder.get());
}

// OpenParent throws for a missing parent or a name outside the folder; both count as nothing to
// remove. With flags 0, unlinkat does not delete folders.
void TargetIo::Remove(const std::string& relative) {
    try {
        std::string leaf;
        Descriptor folder(OpenParent(relative, leaf, "Cannot remove "));
        ::unlinkat(folder.get(), leaf.c_str(), 0);
    } catch (const platform::EInOutError&) {
    }
}

// Also none when the parent folder cannot be reached, so the caller gets no reason.
std::optional<FileIdentity> TargetIo::Identify(const std::string& relative) {
    try {
        std::string leaf;
        Descriptor folder(OpenParent(relative, leaf, "Cannot read "));
        struct stat st {};
        if (::fstatat(folder.get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
        return FileIdentity{st.st_dev, st.st_ino, static_cast<std::uintmax_t>(st.st_size)};
    } catch (const platform::EInOutError&) {
        return std::nullopt;
    }
}

}  // namespace pagivox::installer
