#pragma once
// Text that reaches a terminal is shown, never obeyed: a page title or a file name holding an
// escape sequence must not move the cursor, retitle the window or clear the screen. When standard
// output or standard error is a terminal, every byte written to it passes through an escaper:
// printable text, line ends and tabs as they are (UTF-8 included); other control characters as
// "\xHH" (C1 controls, U+0080 to U+009F, as "\u00HH"); bytes that are not UTF-8 as "\xHH". Output
// into files and pipes is left exactly as written, so scripts and JSON readers see the bytes.
#include <string>
#include <string_view>

namespace pagivox::cli {

class TerminalEscaper {
public:
    // The escaped form of the next bytes; a UTF-8 sequence cut between two calls is kept back
    // until its end arrives.
    std::string Feed(std::string_view bytes);
    // What is kept back, escaped byte by byte (the text ended inside a sequence).
    std::string Finish();

private:
    std::string pending_;
};

// Puts the escaper in front of stdout and stderr, each only when it is a terminal.
void EscapeTerminalOutput();
// Whether stdout is escaped: what is written to it must then go through the stream `stdout`,
// not straight to its file descriptor.
bool StdoutEscaped();

}  // namespace pagivox::cli
