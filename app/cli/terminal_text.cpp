#include "app/cli/terminal_text.h"

#include <ext/stdio_sync_filebuf.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace pagivox::cli {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendHex(std::string& out, unsigned char c, const char* prefix) {
    out += prefix;
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

// The length of the UTF-8 sequence that starts with `lead`, or 0 for a byte no sequence starts with.
std::size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Whether s[0..n) is a whole, shortest-form UTF-8 sequence of a character (no surrogate, at most
// U+10FFFF). Only the second byte has a range of its own; the rest are continuation bytes.
bool ValidSequence(const unsigned char* s, std::size_t n) {
    const unsigned char lead = s[0];
    unsigned char lo = 0x80, hi = 0xBF;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
    if (s[1] < lo || s[1] > hi) return false;
    for (std::size_t i = 2; i < n; ++i)
        if (s[i] < 0x80 || s[i] > 0xBF) return false;
    return true;
}

}  // namespace

std::string TerminalEscaper::Feed(std::string_view bytes) {
    std::string in = pending_;
    in.append(bytes);
    pending_.clear();
    std::string out;
    out.reserve(in.size());
    const auto* s = reinterpret_cast<const unsigned char*>(in.data());
    const std::size_t size = in.size();
    std::size_t i = 0;
    while (i < size) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            if ((c >= 0x20 && c < 0x7F) || c == '\n' || c == '\t')
                out += static_cast<char>(c);
            else
                AppendHex(out, c, "\\x");
            ++i;
            continue;
        }
        const std::size_t n = SequenceLength(c);
        if (n == 0) {
            AppendHex(out, c, "\\x");
            ++i;
            continue;
        }
        if (i + n > size) {
            // Perhaps the rest of the sequence comes with the next write: keep what is here if it
            // can still begin a valid one.
            bool couldBe = true;
            for (std::size_t k = i + 1; k < size && couldBe; ++k) couldBe = s[k] >= 0x80 && s[k] <= 0xBF;
            if (couldBe && (size - i < 2 || ValidSequence(s + i, size - i))) {
                pending_.assign(in, i, std::string::npos);
                break;
            }
            AppendHex(out, c, "\\x");
            ++i;
            continue;
        }
        if (!ValidSequence(s + i, n)) {
            AppendHex(out, c, "\\x");
            ++i;
            continue;
        }
        if (c == 0xC2 && s[i + 1] <= 0x9F)
            AppendHex(out, s[i + 1], "\\u00");  // a C1 control character
        else
            out.append(in, i, n);
        i += n;
    }
    return out;
}

std::string TerminalEscaper::Finish() {
    std::string out;
    for (const char c : pending_) AppendHex(out, static_cast<unsigned char>(c), "\\x");
    pending_.clear();
    return out;
}

namespace {

struct EscapedStream {
    int fd;
    TerminalEscaper escaper;
};

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

ssize_t WriteEscaped(void* cookie, const char* data, std::size_t size) {
    auto* stream = static_cast<EscapedStream*>(cookie);
    return WriteAll(stream->fd, stream->escaper.Feed(std::string_view(data, size))) ? static_cast<ssize_t>(size) : -1;
}

int CloseEscaped(void* cookie) {
    auto* stream = static_cast<EscapedStream*>(cookie);
    const bool ok = WriteAll(stream->fd, stream->escaper.Finish());
    delete stream;
    return ok ? 0 : -1;
}

// The stream `file` (stdout or stderr) replaced by one that escapes what it writes to `fd`.
bool Replace(std::FILE*& file, int fd, int mode) {
    if (::isatty(fd) != 1) return false;
    std::fflush(file);
    cookie_io_functions_t io{};
    io.write = &WriteEscaped;
    io.close = &CloseEscaped;
    auto* stream = new EscapedStream{fd, {}};
    std::FILE* escaped = ::fopencookie(stream, "w", io);
    if (!escaped) {
        delete stream;
        return false;
    }
    std::setvbuf(escaped, nullptr, mode, BUFSIZ);
    file = escaped;
    return true;
}

bool escapedStdout = false;

}  // namespace

bool StdoutEscaped() { return escapedStdout; }

void EscapeTerminalOutput() {
    // glibc lets a program put another stream in the place of stdout and stderr; what prints
    // through them (our own messages, Qt's through its message handler) is escaped from then on.
    // std::cout and std::cerr hold the streams they were made with, so they are pointed at the
    // new ones too.
    if (Replace(stdout, STDOUT_FILENO, _IOLBF)) {
        escapedStdout = true;
        static __gnu_cxx::stdio_sync_filebuf<char> out(stdout);
        std::cout.rdbuf(&out);
    }
    if (Replace(stderr, STDERR_FILENO, _IONBF)) {
        static __gnu_cxx::stdio_sync_filebuf<char> err(stderr);
        std::cerr.rdbuf(&err);
        std::clog.rdbuf(&err);
    }
}

}  // namespace pagivox::cli
