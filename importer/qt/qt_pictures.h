#pragma once
// Pictures the engine cannot show as they come, drawn with Qt: SVG into PNG.
#include "importer/importer.h"

namespace pagivox::importer::qt {

// Draws an SVG picture at its own size (at most 2000 pixels a side; 400 × 300 when it states
// none) on white into a PNG. Safe to call from a thread other than the GUI thread.
PictureConverter QtPictureConverter();

}  // namespace pagivox::importer::qt
