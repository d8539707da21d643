#pragma once
// The one failure of an import: a message naming the source and what is wrong with it. Nothing of
// the book being made is left behind when it is thrown.
#include <stdexcept>
#include <string>

namespace pagivox::importer {

class ImportError : public std::runtime_error {
public:
    explicit ImportError(const std::string& message) : std::runtime_error(message) {}
};

// The user (or the program) asked the import to stop.
class ImportCancelled : public ImportError {
public:
    ImportCancelled() : ImportError("import cancelled") {}
};

}  // namespace pagivox::importer
