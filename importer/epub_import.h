#pragma once
// EPUB 2 and 3: the package document found through META-INF/container.xml, its spine made the
// book's pages, its navigation document (or NCX) the page titles and the presentation page's
// table of contents, note references made pop-up notes.
#include <string>

#include "importer/importer.h"

namespace pagivox::importer {

class ZipArchive;
class BookSink;

// Throws ImportError naming `label` and what is wrong.
ImportSummary ImportEpub(ZipArchive& zip, const std::string& label, BookSink& sink, const ImportOptions& options);

}  // namespace pagivox::importer
