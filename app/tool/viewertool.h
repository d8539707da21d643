#pragma once
// What pagivox-tool's render and print commands share: reading their arguments, finding the
// page file, setting a viewer up as the reader would, and the report of message boxes.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/cli/command_line.h"
#include "platform/services.h"

namespace htmlengine {

class TPageViewer;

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

// Font, size, images and metrics as the options say.
void ApplyViewerToolOptions(TPageViewer& viewer, const TViewerToolOptions& options);

// Shows the options' page in a viewer whose drawing surface is width × height, with messages
// going to stderr, and hands the viewer to `use`. A page that stops with a parse error is still
// shown (and handed over); a missing file, or an error `use` throws, is reported and ends the
// run. Answers the exit status: 1 after any reported error, otherwise what `use` answered.
int RunOnToolPage(const TViewerToolOptions& options, int width, int height,
                  const std::function<int(TPageViewer& viewer)>& use);

// Sizes the viewer so its drawing surface (the scroll box's client area) is width × height.
void SetViewerClientSize(TPageViewer& viewer, int width, int height);

// Services for a program without windows: message boxes go to stderr and answer their first
// button; everything else does nothing.
class TStderrServices : public platform::WindowlessServices {
public:
    platform::MsgResult MessageDlg(const std::string& text, platform::MsgType type, unsigned buttons) override;
};

}  // namespace htmlengine
