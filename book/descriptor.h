#pragma once
// The publication descriptor PUB1.PUB and the shared title list made from it, and the rules that
// read a page number back from a file name.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pagivox::shell {

// A descriptor line keeps at most this many characters; the rest of the line is dropped.
constexpr std::size_t kMaxTitleLength = 255;

// The lines of a descriptor's bytes, as UTF-8 texts (the bytes are UTF-8 or Windows-1252, as
// platform/encoding decides): a line ends at CR LF, a lone CR or a lone LF; a line end after the
// last line adds no empty line; a Ctrl-Z (26) ends the text; blank lines count; a line keeps
// its first kMaxTitleLength characters.
std::vector<std::string> ReadDescriptorLines(std::string_view bytes);

// The descriptor of the publication in `folder` ("pub1.pub", letter case ignored), read into
// lines; none when the file is missing or cannot be opened.
std::optional<std::vector<std::string>> ReadDescriptorFile(const std::string& folder);

// The program-wide title list: item 0 the publication title, item n + 1 the title of page n.
// Empty until LoadTitles fills it.
const std::vector<std::string>& Titles();
// Reads ProgramDir's descriptor into Titles. False when it is missing: Titles stays empty and
// the caller shows LoadText(kTextNoDescriptor) and ends the program.
bool LoadTitles();
// Replaces the title list (start-up of a reader on another book, tests).
void SetTitles(std::vector<std::string> titles);
// Item i of Titles; throws std::out_of_range when there is no such item (the page window turns
// that into message 106).
const std::string& TitleAt(int i);
// The number n of the last page file: the count of Titles minus 2 (-2 when empty).
int LastPageNumber();
int LastPageNumber(const std::vector<std::string>& titles);

// The name of page file n as the system builds it: "p" + n + ".htm".
std::string PageFileName(int n);

// The platform's integer conversion: an optional sign and decimal digits that fit the 16-bit
// page number; anything else throws EConvertError("'s' is not a valid integer value").
int StrToInt(std::string_view s);

// The status text of a hovered page link, and the warning to show when its number is not one.
struct PageLinkStatus {
    std::string text;
    std::optional<std::string> warning;  // src + LoadText(kTextInvalidHyperlink)
};
// "" for an empty target; LoadText(kTextGoTo) + src when the first "." is the first character or there
// is none; LoadText(kTextGoToPage) + (m + 1) where m is the number between the first character and the
// first "."; an empty text and the warning when that is not a number.
PageLinkStatus ExtraePNUM(std::string_view src);

// The page number of a history entry: the file-name part (after the last ":", "\" or "/"), its
// characters from the second up to its first "."; throws EConvertError when not a number.
int nameToNum(std::string_view path);

// The page number of the viewer's current file: the file-name part upper-cased, its characters
// from the second up to its first ".HTM"; throws EConvertError when not a number.
int HistChangePageNumber(std::string_view currentFile);

}  // namespace pagivox::shell
