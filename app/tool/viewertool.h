#pragma once
// What pagivox-tool's render and print commands share: reading their arguments, finding the
// page file, setting a viewer up as the reader would, and the report of message boxes.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/services.h"

namespace htmlengine {

class TPageViewer;

struct TViewerToolOptions {
    std::string book;       // BOOK, or empty with --file
    std::string file;       // --file FILE
    int page = 1;           // --page N: the number the user sees (page 1 is P0.HTM)
    int fontSize = 12;      // --font-size
    std::string font = "Times New Roman";
    bool images = true;     // --images on|off
    bool fixedMetrics = false;
    // The options only one command knows, as NAME → value ("" for a flag).
    std::vector<std::pair<std::string, std::string>> extra;
};

// Reads the arguments; `valued` and `flags` name the command's own options. Answers none (with
// the reason in `error`) for bad arguments.
std::optional<TViewerToolOptions> ReadViewerToolOptions(const std::vector<std::string>& args,
                                                        const std::vector<std::string>& valued,
                                                        const std::vector<std::string>& flags,
                                                        bool allowFixedMetrics, std::string& error);
// A whole decimal number (an optional "-" and digits), or none.
std::optional<int> ToolNumber(const std::string& text);

// The file to show: --file as given, or "P<N-1>.HTM" in BOOK looked up letter case ignored.
// Throws EInOutError ("Can't locate file: " + name) when it is not there.
std::string ToolPageFile(const TViewerToolOptions& options);

// Font, size, images and metrics as the options say.
void ApplyViewerToolOptions(TPageViewer& viewer, const TViewerToolOptions& options);

// The complaint about bad arguments: "pagivox-tool COMMAND: WHY" and the usage line, on stderr.
// Answers the exit status for it, 2.
int ToolUsageError(const char* command, const char* usage, const std::string& why);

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
