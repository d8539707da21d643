#include "importer/book_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "importer/import_error.h"
#include "importer/xhtml_convert.h"

namespace pagivox::importer {

namespace fs = std::filesystem;

namespace {

bool IsEmptyFolder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec) && fs::directory_iterator(p, ec) == fs::directory_iterator();
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool IsReservedName(const std::string& lower) {
    if (lower == "pub1.pub" || lower == "wf_.bmp") return true;
    if (lower.size() < 6 || lower[0] != 'p' || !lower.ends_with(".htm")) return false;
    for (std::size_t i = 1; i + 4 < lower.size(); ++i)
        if (lower[i] < '0' || lower[i] > '9') return false;
    return true;
}

}  // namespace

StagedBook::StagedBook(const std::string& out, bool replace) {
    std::error_code ec;
    fs::path target = fs::absolute(fs::path(out), ec).lexically_normal();
    if (target.has_filename() == false) target = target.parent_path();
    out_ = target.string();
    if (fs::exists(fs::symlink_status(target, ec))) {
        if (!fs::is_directory(target, ec)) throw ImportError(out + ": exists and is not a folder");
        if (!IsEmptyFolder(target) && !replace)
            throw ImportError(out + ": the folder exists and is not empty (--force replaces it)");
    } else if (!fs::is_directory(target.parent_path(), ec)) {
        throw ImportError(out + ": no such folder " + target.parent_path().string());
    }
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".import-XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        throw ImportError(out + ": cannot make a folder beside it (" + std::strerror(errno) + ")");
    staging_ = buffer.data();
    // mkdtemp makes the folder private; the book is an ordinary folder once it is in place.
    fs::permissions(staging_,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec,
                    ec);
}

StagedBook::~StagedBook() {
    if (committed_) return;
    std::error_code ec;
    fs::remove_all(staging_, ec);
}

void StagedBook::Write(const std::string& name, std::string_view bytes) {
    const fs::path path = fs::path(staging_) / name;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) throw ImportError(out_ + ": cannot make folder " + path.parent_path().string() + " (" + ec.message() + ")");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw ImportError(out_ + ": cannot write " + name + " (" + std::strerror(errno) + ")");
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) throw ImportError(out_ + ": cannot write " + name + " (" + std::strerror(errno) + ")");
}

void StagedBook::Commit() {
    std::error_code ec;
    const fs::path target(out_);
    fs::path old;
    if (fs::exists(fs::symlink_status(target, ec))) {
        if (IsEmptyFolder(target)) {
            fs::remove(target, ec);
        } else {
            // The old book is moved aside first and removed only once the new one is in place.
            old = target.parent_path() / ("." + target.filename().string() + ".old-" + std::to_string(getpid()));
            fs::rename(target, old, ec);
            if (ec) throw ImportError(out_ + ": cannot replace it (" + ec.message() + ")");
        }
    }
    fs::rename(staging_, target, ec);
    if (ec) {
        std::error_code back;
        if (!old.empty()) fs::rename(old, target, back);
        throw ImportError(out_ + ": cannot move the new book into place (" + ec.message() + ")");
    }
    committed_ = true;
    if (!old.empty()) fs::remove_all(old, ec);
}

std::string PageName(int n) { return "P" + std::to_string(n) + ".HTM"; }

std::string CutUtf8(const std::string& text, std::size_t max) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (chars == max) return text.substr(0, i);
            ++chars;
        }
    }
    return text;
}

std::string DescriptorText(const std::string& bookTitle, const std::vector<std::string>& pageTitles) {
    auto line = [](const std::string& title) { return CutUtf8(CollapseSpace(title), 255) + "\r\n"; };
    std::string text = line(bookTitle.empty() ? std::string("Untitled") : bookTitle);
    for (std::size_t i = 0; i < pageTitles.size(); ++i) {
        const std::string t = CollapseSpace(pageTitles[i]);
        text += line(t.empty() ? "Page " + std::to_string(i + 1) : t);
    }
    return text;
}

std::string PageDocument(const std::string& title, const std::string& body) {
    return "<HTML>\n<HEAD>\n<META charset=utf-8>\n<TITLE>" + EscapeText(CollapseSpace(title)) +
           "</TITLE>\n</HEAD>\n<BODY>\n" + body + "\n</BODY>\n</HTML>\n";
}

std::string SearchMarkerBitmap() {
    constexpr int w = 12, h = 12;
    constexpr int row = ((w * 3 + 3) / 4) * 4;
    constexpr int size = 54 + row * h;
    std::string bmp(size, '\0');
    auto put32 = [&](int at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) bmp[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    bmp[26] = 1;
    bmp[28] = 24;
    put32(34, row * h);
    for (int y = 0; y < h; ++y) {   // rows bottom up
        const int top = h - 1 - y;  // the row as seen
        for (int x = 0; x < w; ++x) {
            // A right-pointing triangle on yellow, framed in black.
            const bool frame = x == 0 || x == w - 1 || top == 0 || top == h - 1;
            const int half = top < h / 2 ? top : h - 1 - top;
            const bool arrow = x >= 3 && x - 3 <= half * 2 && top >= 2 && top <= h - 3;
            const bool black = frame || arrow;
            const int at = 54 + y * row + x * 3;
            bmp[at] = 0;                                        // blue: none in yellow or black
            bmp[at + 1] = static_cast<char>(black ? 0 : 0xFF);  // green
            bmp[at + 2] = static_cast<char>(black ? 0 : 0xFF);  // red
        }
    }
    return bmp;
}

std::string NameAllocator::Claim(std::string_view wanted, std::string_view extension) {
    std::string base(wanted);
    if (const auto slash = base.find_last_of("/\\"); slash != std::string::npos) base.erase(0, slash + 1);
    std::string clean;
    for (char c : base) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.';
        clean += plain ? c : '_';
    }
    while (!clean.empty() && clean.front() == '.') clean.erase(0, 1);
    std::string stem = clean;
    std::string ext;
    if (const auto dot = clean.rfind('.'); dot != std::string::npos && dot > 0) {
        stem = clean.substr(0, dot);
        ext = clean.substr(dot);
    }
    if (!extension.empty()) ext = std::string(extension);
    // A copied file never passes for a page or a program the reader would follow or start.
    for (const char* risky : {".htm", ".html", ".exe", ".hlp", ".pop"})
        if (Lower(ext) == risky) ext += "_";
    if (stem.empty()) stem = "file";
    if (stem.size() > 60) stem.resize(60);
    std::string name = stem + ext;
    for (int k = 2; taken_.count(Lower(name)) || IsReservedName(Lower(name)); ++k)
        name = stem + "-" + std::to_string(k) + ext;
    taken_.insert(Lower(name));
    return name;
}

}  // namespace pagivox::importer
