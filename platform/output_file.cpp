#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

std::string WriteFailure(const std::string& name, int error) {
    return "Can't write file: " + name + ": " + std::strerror(error);
}

bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = WriteFailure(path, errno);
        return false;
    }
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    int failed = WriteAll(fd, bytes);
    // A file opened through a link is emptied, not removed: the link is not ours to take away.
    if (failed != 0 && regular && ::ftruncate(fd, 0) != 0) {
        // The removal below still takes the cut file away when the name is the file itself.
    }
    if (::close(fd) != 0 && failed == 0) failed = errno;
    if (failed == 0) return true;
    error = WriteFailure(path, failed);
    if (regular) {
        // Only the file written is removed: not a link that stands in its place, nor whatever
        // else took its name meanwhile.
        struct stat now {};
        if (::lstat(path.c_str(), &now) == 0 && S_ISREG(now.st_mode) && now.st_dev == st.st_dev &&
            now.st_ino == st.st_ino)
            ::unlink(path.c_str());
    }
    return false;
}

}  // namespace platform
