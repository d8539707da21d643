#include "app/tool/output.h"

#include "app/cli/terminal_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace pagivox::tool {

namespace cli = pagivox::cli;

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

// The name of the file behind `fd`, as the system knows it.
std::string FileName(int fd) {
    char link[4096];
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = fd < 0 ? -1 : ::readlink(self.c_str(), link, sizeof link - 1);
    if (n <= 0) return "standard output";
    return std::string(link, static_cast<std::size_t>(n));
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
    // On a terminal what is written goes through the escaper that stands in for stdout.
    if (cli::StdoutEscaped()) {
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) s.error = errno ? errno : EIO;
        return;
    }
    // What went through stdio first keeps its order.
    if (std::fflush(stdout) != 0) {
        s.error = errno ? errno : EIO;
        return;
    }
    s.error = platform::WriteAll(STDOUT_FILENO, bytes);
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
    std::fprintf(stderr, "%s\n", platform::WriteFailure(name, s.error).c_str());
    return 1;
}

int WriteWhole(const std::string& Name, std::string_view bytes) {
    if (Name == "-") {
        WriteOut(bytes);
        return 0;
    }
    std::string error;
    if (!platform::WriteOutputFile(Name, bytes, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace pagivox::tool
