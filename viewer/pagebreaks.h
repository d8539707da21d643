#pragma once
// Cutting a laid-out document into printer pages so that no line of text is split between two
// pages. Kept apart from the printer so the page breaking can be checked on its own.
#include <functional>

namespace htmlengine {

struct TPrintBand {
    int Page = 0;       // counting from 1
    int Top = 0;        // document pixels, inclusive
    int Bottom = 0;     // document pixels, exclusive
    bool Clip = false;  // the band ends above a line that would have been cut
};

// The top of the line (or block) containing document position y; false at or below the end.
using TFindLineTop = std::function<bool(int y, int& lineTop)>;
// Prints one band; called only for pages FromPage .. ToPage.
using TPrintBandFn = std::function<void(const TPrintBand&)>;

// Walks the pages from 1 to toPage: each page ends PageHeight below its top, moved up to the
// top of the line found there unless that line starts the page (a line taller than a page is
// cut). The walk stops after the page that reaches the end of the document. Answers the
// number of bands printed.
int PrintBands(int pageHeight, int fromPage, int toPage, const TFindLineTop& findLineTop, const TPrintBandFn& print);

}  // namespace htmlengine
