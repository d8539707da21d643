#pragma once
// Pictures read and converted with Qt, for the commands that run without a QApplication: in the
// Qt program directly, in the program without Qt through the picture module.
#include <cstdint>
#include <optional>
#include <string_view>

#include "importer/importer.h"
#include "platform/bitmap.h"

namespace pagivox::tool {

// platform::qt::DecodeImageWithQt: Qt's image readers need no application.
std::optional<platform::Bitmap> ReadPicture(std::string_view bytes, std::int64_t maxBytes, bool* tooLarge);
// An SVG picture drawn into a PNG (importer::qt::QtPictureConverter). Its text needs Qt's fonts,
// which need a Qt application: without one, one is made (on the offscreen platform unless a
// display is given) and kept until EndPictures. Called from the main thread only, unless the
// program has its application already (the reader, whose import calls it from its worker thread).
std::optional<importer::ConvertedPicture> ConvertPicture(std::string_view bytes, std::string_view extension);
// Ends the application ConvertPicture made, if it made one.
void EndPictures();

}  // namespace pagivox::tool
