/*
 * Reads a descriptor into title lines, keeps one title list for the whole program and converts
 * between page numbers and file names. Bytes are cut at Ctrl-Z, decoded and split into lines;
 * LoadTitles or SetTitles fills the shared list that TitleAt and LastPageNumber read. The
 * functions that read a number from a name all end in StrToInt, whose EConvertError only
 * ExtraePNUM catches.
 */
#include "book/descriptor.h"

#include <stdexcept>

#include "platform/encoding.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "book/strings.h"
#include "book/text_ids.h"

using namespace pagivox::texts;

namespace pagivox::shell {
namespace {

constexpr char kCtrlZ = 26;

std::vector<std::string>& TitleStore() {
    static std::vector<std::string> titles;
    return titles;
}

// The part of a path after its last ":", "\" or "/".
std::string_view FileNamePart(std::string_view path) {
    std::size_t cut = path.find_last_of(":\\/");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// The characters from the second one up to the one before `end` (a position in `name`); the
// empty text when `end` is missing or at the start, as a copy with a negative count gives.
std::string_view NumberPart(std::string_view name, std::size_t end) {
    // For p12.htm the dot is at 3, so the count is 2 and the result "12"; a dot at 1 gives the
    // empty text, which StrToInt rejects.
    if (end == std::string_view::npos || end < 1) return {};
    return name.substr(1, end - 1);
}

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Only s is folded to upper case, so a lower-case letter in `what` never matches.
std::size_t FindNoCase(std::string_view s, std::string_view what) {
    if (what.size() > s.size()) return std::string_view::npos;
    for (std::size_t i = 0; i + what.size() <= s.size(); ++i) {
        std::size_t k = 0;
        while (k < what.size() && AsciiUpper(s[i + k]) == what[k]) ++k;
        if (k == what.size()) return i;
    }
    return std::string_view::npos;
}

}  // namespace

std::vector<std::string> ReadDescriptorLines(std::string_view bytes) {
    // A Ctrl-Z ends the text; it is never part of a multi-byte sequence, so it is found first.
    if (std::size_t end = bytes.find(kCtrlZ); end != std::string_view::npos) bytes = bytes.substr(0, end);
    // Detection sees just the bytes before the Ctrl-Z, so what follows it cannot change the
    // encoding chosen.
    const std::string text = platform::DecodeToUtf8(bytes, platform::DetectDescriptorEncoding(bytes));
    std::vector<std::string> lines;
    std::string line;
    std::size_t chars = 0;  // characters in `line`
    bool open = false;      // characters were read since the last line end
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            chars = 0;
            open = false;
            // Taking CR LF as two line ends would add a blank line after each title and shift the
            // items by which pages find their titles.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            continue;
        }
        open = true;
        // The decoded text is well-formed UTF-8: a byte 10xxxxxx continues a character.
        const bool continues = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
        if (!continues) ++chars;
        // Continuation bytes leave the count alone, so the 255th character is kept whole and the
        // 256th is dropped with all its bytes.
        if (chars <= kMaxTitleLength) line += c;
    }
    if (open) lines.push_back(std::move(line));
    return lines;
}

// A descriptor without lines is still a value, not none, so a caller that wants the first line
// must test for both.
std::optional<std::vector<std::string>> ReadDescriptorFile(const std::string& folder) {
    if (folder.empty()) return std::nullopt;
    auto path = platform::files::FindInFolder(folder, "pub1.pub");
    if (!path) return std::nullopt;
    auto bytes = platform::files::TryReadFile(*path);
    if (!bytes) return std::nullopt;
    return ReadDescriptorLines(*bytes);
}

const std::vector<std::string>& Titles() { return TitleStore(); }

bool LoadTitles() {
    // Cleared first so that a failed load does not leave the titles of an earlier one.
    TitleStore().clear();
    auto lines = ReadDescriptorFile(platform::files::ProgramDir());
    if (!lines) return false;
    TitleStore() = std::move(*lines);
    return true;
}

void SetTitles(std::vector<std::string> titles) { TitleStore() = std::move(titles); }

// The reference points into the shared list and does not outlive the next LoadTitles or SetTitles.
const std::string& TitleAt(int i) {
    const auto& titles = TitleStore();
    if (i < 0 || static_cast<std::size_t>(i) >= titles.size())
        throw std::out_of_range("List index out of bounds (" + std::to_string(i) + ")");
    return titles[static_cast<std::size_t>(i)];
}

// Five lines are the publication title and pages 0 to 3, so the last number is 5 - 2 = 3.
int LastPageNumber(const std::vector<std::string>& titles) { return static_cast<int>(titles.size()) - 2; }
int LastPageNumber() { return LastPageNumber(TitleStore()); }

std::string PageFileName(int n) { return "p" + std::to_string(n) + ".htm"; }

int StrToInt(std::string_view s) {
    auto fail = [&] { return platform::EConvertError("'" + std::string(s) + "' is not a valid integer value"); };
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i == s.size()) throw fail();
    long value = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') throw fail();
        value = value * 10 + (s[i] - '0');
        // Checked at each digit so that a long row of digits cannot overflow. 32768 passes here
        // because -32768 is valid; without a minus sign it is refused after the loop.
        if (value > 32768) throw fail();
    }
    if (negative) value = -value;
    if (value > 32767) throw fail();
    return static_cast<int>(value);
}

PageLinkStatus ExtraePNUM(std::string_view src) {
    if (src.empty()) return {};
    std::size_t dot = src.find('.');
    if (dot == std::string_view::npos || dot == 0) return {LoadText(kTextGoTo) + std::string(src), std::nullopt};
    try {
        int m = StrToInt(NumberPart(src, dot));
        // Files are numbered from 0 but shown from 1: p3.htm is announced as page 4.
        return {LoadText(kTextGoToPage) + std::to_string(m + 1), std::nullopt};
    } catch (const platform::EConvertError&) {
        return {std::string{}, std::string(src) + LoadText(kTextInvalidHyperlink)};
    }
}

int nameToNum(std::string_view path) {
    std::string_view name = FileNamePart(path);
    return StrToInt(NumberPart(name, name.find('.')));
}

// Unlike nameToNum, this needs ".HTM" in the name: p7.txt gives 7 there but throws here.
int HistChangePageNumber(std::string_view currentFile) {
    std::string name(FileNamePart(currentFile));
    for (char& c : name) c = AsciiUpper(c);
    std::string_view view(name);
    return StrToInt(NumberPart(view, FindNoCase(view, ".HTM")));
}

}  // namespace pagivox::shell
