#include "app/tool/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace pagivox::tool {
namespace {

struct StdoutState {
    bool regular = false;  // a regular file: what this command wrote can be taken back
    off_t start = 0;       // where its writes began
    int error = 0;         // errno of the first failure, 0 while all went well
};

StdoutState& Stdout() {
    static StdoutState state;
    return state;
}

// Every byte, through short writes and interruptions; 0 or the errno of the failure.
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

// The name of the file behind `fd`, as the system knows it.
std::string FileName(int fd) {
    char link[4096];
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = fd < 0 ? -1 : ::readlink(self.c_str(), link, sizeof link - 1);
    if (n <= 0) return "standard output";
    return std::string(link, static_cast<std::size_t>(n));
}

std::string Failure(const std::string& name, int error) {
    return "Can't write file: " + name + ": " + std::strerror(error);
}

}  // namespace

void StartOutput() {
    StdoutState& s = Stdout();
    struct stat st {};
    if (::fstat(STDOUT_FILENO, &st) != 0 || !S_ISREG(st.st_mode)) return;
    s.regular = true;
    const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    // Appending writes go to the end, wherever the offset stands.
    const off_t at = (flags >= 0 && (flags & O_APPEND)) ? st.st_size : ::lseek(STDOUT_FILENO, 0, SEEK_CUR);
    s.start = at < 0 ? st.st_size : at;
}

void WriteOut(std::string_view bytes) {
    StdoutState& s = Stdout();
    if (s.error != 0) return;
    // What went through stdio first keeps its order.
    if (std::fflush(stdout) != 0) {
        s.error = errno ? errno : EIO;
        return;
    }
    s.error = WriteAll(STDOUT_FILENO, bytes);
}

int FinishOutput(int status) {
    StdoutState& s = Stdout();
    if (s.error == 0 && std::fflush(stdout) != 0) s.error = errno ? errno : EIO;
    if (s.error == 0 && std::ferror(stdout)) s.error = EIO;
    // A file system may report a failed write only at the close.
    const int fd = ::dup(STDOUT_FILENO);
    if (std::fclose(stdout) != 0 && s.error == 0) s.error = errno ? errno : EIO;
    if (s.error == 0) {
        if (fd >= 0) ::close(fd);
        return status;
    }
    const std::string name = FileName(fd);
    if (s.regular && fd >= 0 && ::ftruncate(fd, s.start) != 0) {
        // Nothing more can be done about it; the message below still says what failed.
    }
    if (fd >= 0) ::close(fd);
    std::fprintf(stderr, "%s\n", Failure(name, s.error).c_str());
    return 1;
}

bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = Failure(path, errno);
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
    error = Failure(path, failed);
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

}  // namespace pagivox::tool
