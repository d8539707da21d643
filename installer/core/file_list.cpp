#include "installer/core/file_list.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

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

std::vector<std::string> Components(const std::string& entry) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : entry) {
        if (c == '/' || c == '\\') {
            if (!current.empty()) parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) parts.push_back(current);
    return parts;
}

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

// Empty when the file cannot be read; a named pipe or device is refused at once.
std::string ReadAll(const fs::path& path) {
    std::string bytes;
    platform::files::ReadBookFile(path.string(), bytes);
    return bytes;
}

bool IsProgram(const fs::path& file, const std::string& programPath) {
    if (programPath.empty()) return false;
    std::error_code ec;
    return fs::equivalent(file, programPath, ec);
}

void AddUnique(std::vector<std::string>& list, const std::string& name) {
    for (const std::string& existing : list)
        if (SameNameIgnoringCase(existing, name)) return;
    list.push_back(name);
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
    std::vector<std::string> parts = Components(entry);
    if (parts.empty()) return false;
    for (const std::string& part : parts)
        if (part == "..") return false;
    return true;
}

std::optional<std::string> ResolveEntry(const std::string& sourceFolder, const std::string& entry) {
    if (!IsSafeListEntry(entry)) return std::nullopt;
    fs::path folder(sourceFolder);
    std::string relative;
    for (const std::string& part : Components(entry)) {
        if (part == ".") continue;
        std::optional<std::string> found = FindName(folder, part);
        if (!found) return std::nullopt;
        folder /= *found;
        if (!relative.empty()) relative += '/';
        relative += *found;
    }
    std::error_code ec;
    if (relative.empty() || !fs::is_regular_file(folder, ec)) return std::nullopt;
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
        if (fs::is_regular_file(folder / *list, ec)) return ListLines(ReadAll(folder / *list));
    }

    std::vector<std::string> names;
    std::optional<std::string> descriptor = FindName(folder, std::string(kDescriptorName));
    names.push_back(descriptor.value_or(std::string(kDescriptorName)));
    int lines = descriptor ? DescriptorLineCount(ReadAll(folder / *descriptor)) : 0;
    // Line 1 is the book's title, every further line titles one page, from P0.HTM on.
    for (int page = 0; page + 2 <= lines; ++page) {
        std::string pageName = "P" + std::to_string(page) + ".HTM";
        AddUnique(names, FindName(folder, pageName).value_or(pageName));
    }

    std::vector<std::string> others;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        std::string name = it->path().filename().string();
        if (SameNameIgnoringCase(name, kListName) || IsProgram(it->path(), programPath)) continue;
        others.push_back(name);
    }
    std::sort(others.begin(), others.end());
    for (const std::string& name : others) AddUnique(names, name);
    return names;
}

}  // namespace pagivox::installer
