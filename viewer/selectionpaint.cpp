/*
 * Steps the zoom by binary search over the sorted steps, and recolours each font on its way to the
 * inner canvas.
 */
#include "viewer/selectionpaint.h"

#include <algorithm>

namespace htmlengine {

int NextZoom(int percent, int direction) {
    const std::vector<int>& steps = ZoomSteps();
    if (direction > 0) {
        // Skips an equal step: 100 and 105 both give 110.
        const auto it = std::upper_bound(steps.begin(), steps.end(), percent);
        return it == steps.end() ? steps.back() : *it;
    }
    // Stops at an equal step, so 100 gives 90.
    const auto it = std::lower_bound(steps.begin(), steps.end(), percent);
    return it == steps.begin() ? steps.front() : *(it - 1);
}

void TTextColorCanvas::SelectFont(const platform::FontSpec& font) {
    platform::FontSpec recoloured = font;
    recoloured.color = color_;
    inner_.SelectFont(recoloured);
}

}  // namespace htmlengine
