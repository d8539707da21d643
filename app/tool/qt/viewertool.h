#pragma once
// What pagivox-tool's render and print commands share: a viewer set up as the reader would, shown
// on a surface of a given size (see app/tool/page_options.h for their arguments).
#include <functional>

#include "app/tool/page_options.h"

namespace htmlengine {

class TPageViewer;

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

}  // namespace htmlengine
