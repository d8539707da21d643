#pragma once
// What a source is, told from its names and its first bytes only: none of the importer's libraries
// is needed, so the reader tells whether a path needs importing before it loads the importer.
// ClassifySource (importer.h) is defined with these.
#include <filesystem>
#include <initializer_list>

namespace pagivox::importer {

// Whether `folder` holds a file with one of `names` (lower case), in any case.
bool HasEntryNamed(const std::filesystem::path& folder, std::initializer_list<const char*> names);

// Whether `file` begins as a ZIP archive does.
bool StartsWithZipSignature(const std::filesystem::path& file);

}  // namespace pagivox::importer
