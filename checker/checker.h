#pragma once
// The publication checker behind `pagivox-tool check`: reads a book the way the reader does (the
// descriptor reader, the tokenizer and parser, the viewer's path rules and case-insensitive
// look-ups) and reports what a reader of the book would run into: missing pages and pictures,
// dead links and anchors, hover warnings, programs that cannot start, pages nobody reaches.
#include <string>

#include "checker/report.h"

namespace pagivox::shell {

// Checks the book in `folder` (a native path). A folder that does not exist gives one error.
CheckReport CheckBook(const std::string& folder);

}  // namespace pagivox::shell
