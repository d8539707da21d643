#pragma once
// Pictures for the commands that run without a QApplication (check, dump, import, text). Each
// program of the tool links its own side: the Qt program reads pictures with Qt in-process
// (app/tool/qt/pictures.cpp); the program without Qt loads Qt's image readers from the tool's
// private folder when the first picture is read, so a command that reads none never loads Qt
// (app/tool/lean/pictures.cpp).
#include "importer/importer.h"

namespace pagivox::tool {

// Makes platform::DecodeImage read pictures with Qt's image readers.
void UseToolPictures();
// What import converts pictures with (SVG into PNG).
importer::PictureConverter ToolPictureConverter();
// Ends what reading pictures started (the Qt application an SVG picture needs for its text);
// called once the command's body has run.
void EndToolPictures();

}  // namespace pagivox::tool
