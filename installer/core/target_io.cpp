#include "installer/core/target_io.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/errors.h"

namespace pagivox::installer {

namespace fs = std::filesystem;

namespace {

std::string SystemError(int error) { return std::strerror(error); }

class PosixTargetFile : public TargetFile {
public:
    PosixTargetFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~PosixTargetFile() override {
        if (fd_ >= 0) ::close(fd_);
    }

    void Write(const char* data, std::size_t size) override {
        while (size > 0) {
            ssize_t written = ::write(fd_, data, size);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) Fail("Cannot write file ");
            data += written;
            size -= static_cast<std::size_t>(written);
        }
    }

    void Commit() override {
        if (::fsync(fd_) != 0) Fail("Cannot write file ");
        int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) Fail("Cannot write file ");
    }

private:
    [[noreturn]] void Fail(const char* what) {
        throw platform::EInOutError(what + path_ + ": " + SystemError(errno));
    }

    int fd_;
    std::string path_;
};

// A rename is kept across a crash only once the folder that holds it is on the disk too.
void SyncFolderOf(const std::string& path) {
    std::string folder = fs::path(path).parent_path().string();
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::unique_ptr<TargetFile> TargetIo::Create(const std::string& path, bool executable) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, executable ? 0777 : 0666);
    if (fd < 0) throw platform::EInOutError("Cannot create file " + path + ": " + SystemError(errno));
    if (executable) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && !(st.st_mode & S_IXUSR)) ::fchmod(fd, (st.st_mode & 07777) | S_IXUSR);
    }
    return std::make_unique<PosixTargetFile>(fd, path);
}

void TargetIo::Rename(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0)
        throw platform::EInOutError("Cannot rename " + from + " to " + to + ": " + SystemError(errno));
    SyncFolderOf(to);
}

void TargetIo::Remove(const std::string& path) { ::unlink(path.c_str()); }

bool TargetIo::MakeFolder(const std::string& path) {
    ::mkdir(path.c_str(), 0777);
    return FolderExists(path);
}

bool TargetIo::FolderExists(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

std::optional<std::uintmax_t> TargetIo::FreeSpace(const std::string& folder) {
    std::error_code ec;
    fs::space_info info = fs::space(folder, ec);
    if (ec || info.available == static_cast<std::uintmax_t>(-1)) return std::nullopt;
    return info.available;
}

}  // namespace pagivox::installer
