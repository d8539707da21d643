/*
 * Cuts the document in one downward walk, each band starting where the last one ended.
 */
#include "viewer/pagebreaks.h"

namespace htmlengine {

int PrintBands(int pageHeight, int fromPage, int toPage, const TFindLineTop& findLineTop, const TPrintBandFn& print) {
    if (pageHeight <= 0) return 0;
    int printed = 0;
    int top = 0;
    bool done = false;
    for (int page = 1; page <= toPage && !done; ++page) {
        TPrintBand band;
        band.Page = page;
        band.Top = top;
        band.Bottom = top + pageHeight;
        int lineTop = 0;
        if (findLineTop(band.Bottom, lineTop)) {
            // With top 0 and height 100, a line starting at 90 ends the band there; one starting
            // at 0 would leave it empty.
            if (top < lineTop) {
                band.Bottom = lineTop;
                band.Clip = true;
            }
        } else {
            done = true;
        }
        // Earlier pages are still measured, as their bottoms decide where this one starts.
        if (page >= fromPage) {
            print(band);
            ++printed;
        }
        top = band.Bottom;
    }
    return printed;
}

}  // namespace htmlengine
