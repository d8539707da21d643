#pragma once
// What the commands that show one page (text, render, print) share: reading their arguments,
// finding the page file, and the report of message boxes.
#include <optional>
#include <string>
#include <vector>

#include "app/cli/command_line.h"
#include "platform/services.h"

namespace htmlengine {

struct TViewerToolOptions {
    std::string book;                      // BOOK, or empty with --file
    std::string file;                      // --file FILE
    int page = 1;                          // --page N: the number the user sees (page 1 is P0.HTM)
    int fontSize = 12;                     // --font-size
    std::string font = "Times New Roman";  // Windows-1252
    bool images = true;                    // --images on|off
    bool fixedMetrics = false;
};

// The rows of the options above for a command's table (--fixed-metrics only when it is taken).
std::vector<pagivox::cli::Option> ViewerToolOptionRows(bool fixedMetrics);

// Reads the options above from the command's arguments: BOOK as the first operand, or --file.
// Throws cli::BadArguments for a bad value, for both BOOK and --file or neither, and for --page
// with --file.
TViewerToolOptions ReadViewerToolOptions(const pagivox::cli::Arguments& args);

// The file to show: --file as given, or "P<N-1>.HTM" in BOOK looked up letter case ignored.
// Throws EInOutError ("Can't locate file: " + name) when it is not there.
std::string ToolPageFile(const TViewerToolOptions& options);

// Services for a program without windows: message boxes go to stderr and answer their first
// button; everything else does nothing.
class TStderrServices : public platform::WindowlessServices {
public:
    platform::MsgResult MessageDlg(const std::string& text, platform::MsgType type, unsigned buttons) override;
};

}  // namespace htmlengine
