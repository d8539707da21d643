// Parser, layout, painting and hit testing on any bytes: the page is parsed from memory, laid out
// at widths 0 and 600 on the fixed-metrics canvas, painted, probed for links on a grid, dumped,
// and copied for printing and laid out again at 37. Nothing may crash, hang or read freed memory.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "htmlengine/document.h"
#include "htmlengine/dump.h"
#include "htmlengine/htmlparser.h"
#include "platform/bitmap.h"
#include "platform/errors.h"
#include "platform/fixed_canvas.h"

namespace {

using namespace htmlengine;

// Pictures come from memory: names starting with "a" load a small bitmap, others fail, so both
// the picture and the error-picture paths run without touching files.
void SupplyBitmap(TDocumentOwner*, const std::string& src, std::optional<platform::Bitmap>& bitmap) {
    if (!src.empty() && (src[0] == 'a' || src[0] == 'A'))
        bitmap = platform::Bitmap(7, 5, std::vector<std::uint32_t>(35, 0xFF808080));
}

// Lays the document out at width, paints its first band and probes it for links; answers the
// height and fills maxWidth.
int Exercise(TSectionList& doc, platform::FixedMetricsCanvas& canvas, int width, int& maxWidth) {
    maxWidth = 0;
    const int height = doc.DoLayOut(canvas, 0, width, maxWidth);
    const int band = std::min(height, 3000);
    doc.Paint(canvas, platform::Rect{10, 0, std::max(width, 1) + 10, band}, 1000, 10, 0);
    canvas.Clear();
    const int stepY = std::max(1, band / 5);
    const int stepX = std::max(1, (std::max(width, maxWidth) + 20) / 4);
    std::string url;
    for (int y = -1; y <= band + 1; y += stepY)
        for (int x = -5; x <= std::max(width, maxWidth) + 20; x += stepX) doc.UrlAt(canvas, x, y, url);
    int top = 0, index = 0;
    doc.FindLineTop(height / 2, top, index);
    return height;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TSectionList doc(nullptr);
    doc.ShowImages = size > 0 && (data[0] & 1) != 0;
    doc.OnBitmapRequest = &SupplyBitmap;
    doc.SetFonts("Times New Roman", 12, platform::clBtnText, platform::clBlue, platform::clBtnFace);
    TNameList names;
    DumpHeader header;
    try {
        ParseBuffer(doc, names, reinterpret_cast<const char*>(data), size, header.Title, header.Base);
    } catch (const platform::EParseError& e) {
        header.Errors.push_back(e.Message());
    }

    // Deeply nested tables cost a lot to lay out under the sanitizers, so each width is laid out
    // once: 0 and 600 for the document (the dump describes the last), 37 for its print copy.
    platform::FixedMetricsCanvas canvas;
    Exercise(doc, canvas, 0, header.MaxWidth);
    header.Height = Exercise(doc, canvas, 600, header.MaxWidth);
    // Callers skip the pass when no block was dropped: it must then have nothing to remove.
    const std::size_t namesBefore = names.size();
    RemoveStaleAnchors(doc, names);
    if (doc.DroppedBlocks == 0 && names.size() != namesBefore) __builtin_trap();
    const std::string json = DumpDocument(doc, names, header);
    if (json.empty() || json.front() != '{') __builtin_trap();

    std::unique_ptr<TSectionList> copy = doc.CreateCopy();
    int copyWidth = 0;
    Exercise(*copy, canvas, 37, copyWidth);
    return 0;
}
