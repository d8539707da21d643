#include "importer/source_kind.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <system_error>

#include "importer/importer.h"
#include "platform/files.h"

namespace pagivox::importer {

namespace fs = std::filesystem;

bool HasEntryNamed(const fs::path& folder, std::initializer_list<const char*> names) {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        std::string n = e.path().filename().string();
        for (char& c : n)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        for (const char* name : names)
            if (n == name && e.is_regular_file(ec)) return true;
    }
    return false;
}

bool StartsWithZipSignature(const fs::path& file) {
    // Opened as a book file: a named pipe or device of that name is no archive, and reading it
    // could wait for ever.
    const int fd = platform::files::OpenBookFile(file.string());
    if (fd < 0) return false;
    char magic[4] = {};
    const bool whole = ::read(fd, magic, 4) == 4;
    ::close(fd);
    return whole && magic[0] == 'P' && magic[1] == 'K' && magic[2] == 3 && magic[3] == 4;
}

SourceKind ClassifySource(const std::string& path) {
    std::error_code ec;
    const fs::path p(path);
    if (fs::is_directory(p, ec)) {
        if (HasEntryNamed(p, {"pub1.pub"})) return SourceKind::Book;
        if (HasEntryNamed(p, {"index.html", "index.htm"})) return SourceKind::HtmlFolder;
        return SourceKind::Unknown;
    }
    if (!fs::is_regular_file(p, ec)) return SourceKind::Unknown;
    // The name's last dot on, as LowerExtension (xml_util.h) takes it: ".epub" alone counts too.
    const std::string name = p.filename().string();
    std::string ext = name.substr(std::min(name.rfind('.'), name.size()));
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (ext == ".epub" || StartsWithZipSignature(p)) return SourceKind::Epub;
    return SourceKind::Unknown;
}

}  // namespace pagivox::importer
