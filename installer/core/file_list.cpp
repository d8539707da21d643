#include "installer/core/file_list.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "installer/core/book_folder.h"
#include "installer/core/target_io.h"
#include "platform/files.h"

namespace pagivox::installer {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kListName = "SETUP.LST";
constexpr std::string_view kDescriptorName = "PUB1.PUB";

std::string AsciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) { return AsciiLower(a) == AsciiLower(b); }

// One name looked up in one folder: the exact spelling first, then any spelling.
std::optional<std::string> FindName(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    if (fs::exists(folder / name, ec)) return name;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string candidate = it->path().filename().string();
        if (SameNameIgnoringCase(candidate, name)) return candidate;
    }
    return std::nullopt;
}

// A list or descriptor of the book: empty when it cannot be read; a named pipe or device is
// refused at once, so it cannot stop the installer.
std::string ReadAll(const fs::path& folder, const std::string& name) {
    std::string bytes;
    platform::files::ReadBookFile((folder / name).string(), bytes);
    return bytes;
}

bool IsProgram(const fs::path& file, const std::string& programPath) {
    if (programPath.empty()) return false;
    std::error_code ec;
    return fs::equivalent(file, programPath, ec);
}

void AddUnique(std::vector<std::string>& list, std::set<std::string>& seen, const std::string& name) {
    if (seen.insert(AsciiLower(name)).second) list.push_back(name);
}

// Every file below `folder` whose name is not a folder, as a path relative to the book folder:
// regular files, and also links, pipes and devices, so that copying them is refused by name
// rather than left out unsaid. Links to folders are not followed; one that leads to a folder
// inside the book is left out (that folder's files are listed under its own name). A subfolder
// that cannot be read is listed itself, so the copying fails on it.
void ListFolder(const fs::path& folder, const std::string& prefix, const std::string& book,
                const std::string& programPath, std::vector<std::string>& out) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        if (!prefix.empty()) out.push_back(prefix.substr(0, prefix.size() - 1));
        return;
    }
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const std::string name = it->path().filename().string();
        if (TargetIo::IsInstallerFileName(name)) continue;
        if (prefix.empty() && SameNameIgnoringCase(name, kListName)) continue;
        if (IsProgram(it->path(), programPath)) continue;
        std::error_code typeError;
        fs::file_status own = it->symlink_status(typeError);
        if (own.type() == fs::file_type::directory) {
            ListFolder(it->path(), prefix + name + "/", book, programPath, out);
            continue;
        }
        if (own.type() == fs::file_type::symlink && fs::is_directory(it->path(), typeError) &&
            IsSameOrInside(ResolvedAsFarAsItExists(it->path().string()), book))
            continue;
        out.push_back(prefix + name);
    }
}

}  // namespace

std::vector<std::string> ListLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string current;
    auto finish = [&] {
        while (!current.empty() && (current.back() == ' ' || current.back() == '\t')) current.pop_back();
        if (!current.empty()) lines.push_back(current);
        current.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            finish();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            current += c;
        }
    }
    finish();
    return lines;
}

bool IsSafeListEntry(const std::string& entry) {
    if (entry.empty() || entry[0] == '/' || entry[0] == '\\') return false;
    if (entry.size() >= 2 && entry[1] == ':') return false;
    std::vector<std::string> parts = platform::files::PathParts(entry, true);
    if (parts.empty()) return false;
    for (const std::string& part : parts)
        if (part == "..") return false;
    return true;
}

std::optional<std::string> ResolveEntry(const std::string& sourceFolder, const std::string& entry) {
    if (!IsSafeListEntry(entry)) return std::nullopt;
    fs::path folder(sourceFolder);
    std::string relative;
    for (const std::string& part : platform::files::PathParts(entry, true)) {
        if (part == ".") continue;
        std::optional<std::string> found = FindName(folder, part);
        if (!found) return std::nullopt;
        folder /= *found;
        if (!relative.empty()) relative += '/';
        relative += *found;
    }
    std::error_code ec;
    if (relative.empty() || fs::symlink_status(folder, ec).type() == fs::file_type::not_found || ec)
        return std::nullopt;
    return relative;
}

int DescriptorLineCount(std::string_view bytes) {
    std::size_t end = bytes.find('\x1a');
    if (end != std::string_view::npos) bytes = bytes.substr(0, end);
    int lines = 0;
    bool open = false;  // characters read since the last line end
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '\r' || c == '\n') {
            ++lines;
            open = false;
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            open = true;
        }
    }
    return lines + (open ? 1 : 0);
}

std::vector<std::string> MakeFileList(const std::string& sourceFolder, const std::string& programPath) {
    fs::path folder(sourceFolder);
    if (std::optional<std::string> list = FindName(folder, std::string(kListName))) {
        std::error_code ec;
        if (fs::symlink_status(folder / *list, ec).type() != fs::file_type::directory)
            return ListLines(ReadAll(folder, *list));
    }

    std::vector<std::string> names;
    std::set<std::string> seen;
    std::optional<std::string> descriptor = FindName(folder, std::string(kDescriptorName));
    AddUnique(names, seen, descriptor.value_or(std::string(kDescriptorName)));
    int lines = descriptor ? DescriptorLineCount(ReadAll(folder, *descriptor)) : 0;
    // Line 1 is the book's title, every further line titles one page, from P0.HTM on.
    for (int page = 0; page + 2 <= lines; ++page) {
        std::string pageName = "P" + std::to_string(page) + ".HTM";
        AddUnique(names, seen, FindName(folder, pageName).value_or(pageName));
    }

    std::vector<std::string> others;
    ListFolder(folder, "", BookFolder(sourceFolder).Resolved(), programPath, others);
    std::sort(others.begin(), others.end());
    for (const std::string& name : others) AddUnique(names, seen, name);
    return names;
}

}  // namespace pagivox::installer
