#pragma once
// A page as data: parse a file, lay it out for a width and describe the document — blocks by
// kind with their runs, pictures and lines, tables with their cells, anchors and errors — as
// compact JSON (UTF-8). pagivox-tool dump prints it; tests compare its numbers with hand-worked
// layouts.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "htmlengine/document.h"
#include "platform/canvas.h"
#include "platform/encoding.h"

namespace htmlengine {

struct DumpOptions {
    int Width = 600;                           // the width given to DoLayOut
    std::string FontName = "Times New Roman";  // UTF-8; cut to 31 characters as the viewer cuts it
    int FontSize = 12;
    bool ShowImages = true;
};

// Parses the file at the native path, lays it out on Canvas and answers the JSON document.
// Throws platform::EInOutError when the file cannot be read; a parse error and layout errors are
// part of the answer ("errors").
std::string DumpFile(const std::string& NativePath, platform::Canvas& Canvas, const DumpOptions& Options);
// The same JSON handed to Sink piece by piece as it is written (nothing before the page is read
// and laid out, so a file that cannot be read throws before any piece).
using DumpSink = std::function<void(std::string_view)>;
void DumpFile(const std::string& NativePath, platform::Canvas& Canvas, const DumpOptions& Options,
              const DumpSink& Sink);

// What DumpDocument describes besides the blocks.
struct DumpHeader {
    std::string Title;
    std::string Base;
    platform::Encoding Encoding = platform::Encoding::Windows1252;  // how the page was read
    const std::string* BackgroundBitmap = nullptr;                  // the BACKGROUND name; none: null
    int Height = 0;
    int MaxWidth = 0;
    std::vector<std::string> Errors;  // in the order they happened
};

// The JSON of a laid-out document. Names must refer to sections of the document (see
// RemoveStaleAnchors).
std::string DumpDocument(const TSectionList& Document, const TNameList& Names, const DumpHeader& Header);

}  // namespace htmlengine
