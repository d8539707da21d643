#pragma once
// The reader opens an EPUB file or a folder of HTML pages by importing it into its cache first:
// $XDG_CACHE_HOME/pagivox/books/<name>-<hash>/ (~/.cache when XDG_CACHE_HOME is not set), kept and
// reused while the source is unchanged. The command line and the book chooser both go through
// OpenableBook.
#include <optional>
#include <string>

class QWidget;

namespace pagivox::importer::qt {

// Whether the reader imports `path` before opening it: a file ending in ".epub" (any case), or a
// folder without PUB1.PUB that has an index.html or index.htm.
bool ReaderImports(const std::string& path);

// The cache folder for the book made from `source` (ends in "/").
std::string CachedBookFolder(const std::string& source);

// A fingerprint of the source as it is now (names, sizes and times of its files); the cached
// book is reused while it stays the same.
std::string SourceFingerprint(const std::string& source);

// The book folder the reader opens for `path`: `path` itself when it needs no import, else the
// cached book, imported now (with a progress dialog that has a Cancel button) unless the cache
// holds it for the unchanged source. None when the import was cancelled or failed; a failure is
// shown to the user as a warning first.
std::optional<std::string> OpenableBook(const std::string& path, QWidget* parent = nullptr);

}  // namespace pagivox::importer::qt
