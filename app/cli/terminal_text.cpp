#include "app/cli/terminal_text.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <new>
#include <streambuf>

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
    explicit EscapedStream(int descriptor) : fd(descriptor) {}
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
    return WriteAll(stream->fd, stream->escaper.Finish()) ? 0 : -1;
}

// The escapers' state lives in the program's own static storage, never freed: stderr is never
// closed, and the C++ streams are flushed after every destructor has run.
template <typename T>
T* Forever(int fd) {
    alignas(T) static unsigned char storage[2][sizeof(T)];
    return new (storage[fd == STDERR_FILENO ? 1 : 0]) T(fd);
}

// The stream `file` (stdout or stderr) replaced by one that escapes what it writes to `fd`.
bool Replace(std::FILE*& file, int fd, int mode) {
    if (::isatty(fd) != 1) return false;
    std::fflush(file);
    cookie_io_functions_t io{};
    io.write = &WriteEscaped;
    io.close = &CloseEscaped;
    auto* stream = Forever<EscapedStream>(fd);
    std::FILE* escaped = ::fopencookie(stream, "w", io);
    if (!escaped) return false;
    std::setvbuf(escaped, nullptr, mode, BUFSIZ);
    file = escaped;
    return true;
}

// The escaper for std::cout and std::cerr: written straight to the terminal, apart from the C
// stream, which the tool closes when it ends (and the C++ streams are flushed after that). It is
// unbuffered, so what it writes comes out at once.
class EscapingStreambuf : public std::streambuf {
public:
    explicit EscapingStreambuf(int fd) : fd_(fd) {}

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        return WriteAll(fd_, escaper_.Feed(std::string_view(s, static_cast<std::size_t>(n)))) ? n : 0;
    }

private:
    int fd_;
    TerminalEscaper escaper_;
};

bool escapedStdout = false;

}  // namespace

bool StdoutEscaped() { return escapedStdout; }

void EscapeTerminalOutput() {
    // glibc lets a program put another stream in the place of stdout and stderr; what prints
    // through them (our own messages, Qt's through its message handler) is escaped from then on.
    // std::cout and std::cerr write through buffers of their own, which are replaced too. The
    // replacements live as long as the program: the C++ streams are flushed at its very end.
    if (Replace(stdout, STDOUT_FILENO, _IOLBF)) {
        escapedStdout = true;
        std::cout.rdbuf(Forever<EscapingStreambuf>(STDOUT_FILENO));
    }
    if (Replace(stderr, STDERR_FILENO, _IONBF)) {
        auto* err = Forever<EscapingStreambuf>(STDERR_FILENO);
        std::cerr.rdbuf(err);
        std::clog.rdbuf(err);
    }
}

}  // namespace pagivox::cli
