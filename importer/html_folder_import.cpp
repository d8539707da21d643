/*
 * Turns a folder of linked HTML pages into a book: from a start page it follows links breadth
 * first, numbers the pages it reaches, and writes them out again with links and pictures pointing
 * at their new names. This takes two passes, since a link can be rewritten only once the page it
 * leads to has its number. Title search, reference scan and rewriting share one small tag walker,
 * whose callback decides where reading goes on after each tag. The book descriptor follows the
 * pages because it needs their titles, and the summary lists what was left out.
 */
#include "importer/html_folder_import.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <system_error>

#include "importer/book_output.h"
#include "importer/import_error.h"
#include "importer/xhtml_convert.h"
#include "importer/xml_util.h"
#include "platform/files.h"
#include "platform/text1252.h"

namespace pagivox::importer {

namespace fs = std::filesystem;

namespace {

// Changes only A to Z, so the bytes of a UTF-8 multibyte character or an accented Windows-1252
// letter come through untouched, whatever the locale.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsSpaceByte(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = LowerAscii(c);
    return out;
}

// Finds `what` (lower case) in `s` from `from`, letter case ignored.
std::size_t FindNoCase(std::string_view s, std::string_view what, std::size_t from) {
    // Adding on the left keeps the test right when `what` is longer than `s`; subtracting from
    // s.size() would wrap round, as sizes are unsigned.
    for (std::size_t i = from; i + what.size() <= s.size(); ++i) {
        std::size_t k = 0;
        while (k < what.size() && LowerAscii(s[i + k]) == what[k]) ++k;
        if (k == what.size()) return i;
    }
    return std::string_view::npos;
}

// The offsets count from the start of the page, so RewritePage can replace one attribute and copy
// what lies around it byte for byte. The value is raw: its character references are not decoded.
struct TagAttr {
    std::string name;  // lower case
    std::string value;
    std::size_t begin = 0, end = 0;  // the whole attribute, name to the end of its value
};
struct Tag {
    std::size_t begin = 0, end = 0;  // "<" to after ">"
    std::string name;                // lower case
    bool closing = false;
    std::vector<TagAttr> attrs;
};

// Reads the tag at `pos` as browsers do (a quoted value may hold ">").
Tag ReadTag(std::string_view b, std::size_t pos) {
    Tag t;
    t.begin = pos;
    std::size_t i = pos + 1;
    if (i < b.size() && b[i] == '/') {
        t.closing = true;
        ++i;
    }
    // Colon and hyphen belong to the name, so a prefixed tag such as "o:p" is not mistaken for
    // "p".
    while (i < b.size() && (IsAlpha(b[i]) || (b[i] >= '0' && b[i] <= '9') || b[i] == ':' || b[i] == '-'))
        t.name += LowerAscii(b[i++]);
    for (;;) {
        while (i < b.size() && (IsSpaceByte(b[i]) || b[i] == '/')) ++i;
        if (i >= b.size() || b[i] == '>') break;
        TagAttr a;
        a.begin = i;
        while (i < b.size() && !IsSpaceByte(b[i]) && b[i] != '>' && b[i] != '=' && b[i] != '/')
            a.name += LowerAscii(b[i++]);
        if (a.name.empty()) {  // a stray "=" or quote
            // Only this step moves past the stray character; without it the loop would stay at the
            // same place for ever.
            ++i;
            continue;
        }
        // Looks ahead with `j` and leaves `i` alone, so an attribute without a value, such as
        // "nowrap", ends right after its name and not after the spaces behind it.
        std::size_t j = i;
        while (j < b.size() && IsSpaceByte(b[j])) ++j;
        if (j < b.size() && b[j] == '=') {
            i = j + 1;
            while (i < b.size() && IsSpaceByte(b[i])) ++i;
            if (i < b.size() && (b[i] == '"' || b[i] == '\'')) {
                const char q = b[i++];
                const std::size_t start = i;
                while (i < b.size() && b[i] != q) ++i;
                a.value = std::string(b.substr(start, i - start));
                if (i < b.size()) ++i;
            } else {
                // An unquoted value ends at a space or ">" but not at "/", so href=a/b.html is
                // read whole.
                const std::size_t start = i;
                while (i < b.size() && !IsSpaceByte(b[i]) && b[i] != '>') ++i;
                a.value = std::string(b.substr(start, i - start));
            }
        }
        a.end = i;
        t.attrs.push_back(std::move(a));
    }
    // A tag cut off by the end of the page ends there, so `end` never points past the bytes.
    t.end = i < b.size() ? i + 1 : b.size();
    return t;
}

// Walks the markup of a page: `text` gets the bytes between tags (and comments and declarations
// as they stand), `tag` every tag; a tag answers where the walk goes on.
template <typename TextFn, typename TagFn>
void WalkMarkup(std::string_view b, TextFn text, TagFn tag) {
    std::size_t i = 0;
    // Start of the bytes not yet handed to `text`. Comments, declarations and a lone "<" do not
    // move it, so they go out with the text around them.
    std::size_t plain = 0;
    while (i < b.size()) {
        if (b[i] != '<') {
            ++i;
            continue;
        }
        if (b.compare(i, 4, "<!--") == 0) {
            std::size_t end = b.find("-->", i + 4);
            i = end == std::string_view::npos ? b.size() : end + 3;
            continue;
        }
        if (i + 1 < b.size() && (b[i + 1] == '!' || b[i + 1] == '?')) {
            std::size_t end = b.find('>', i);
            i = end == std::string_view::npos ? b.size() : end + 1;
            continue;
        }
        // A "<" opens a tag only before a letter, or before "/" and a letter; in "a < b" it stays
        // text.
        const bool starts =
            i + 1 < b.size() && (IsAlpha(b[i + 1]) || (b[i + 1] == '/' && i + 2 < b.size() && IsAlpha(b[i + 2])));
        if (!starts) {
            ++i;
            continue;
        }
        text(b.substr(plain, i - plain));
        Tag t = ReadTag(b, i);
        // The callback may answer a place beyond the tag. Since `plain` moves there too, the bytes
        // between reach neither callback, which is how the content of scripts and styles is
        // dropped. The answer must lie after t.begin, or the walk would not advance.
        i = tag(t);
        plain = i;
    }
    text(b.substr(plain));
}

// An attribute written twice yields its first value. The pointer leads into `t` and is good only
// as long as `t` lives.
const TagAttr* Find(const Tag& t, std::string_view name) {
    for (const TagAttr& a : t.attrs)
        if (a.name == name) return &a;
    return nullptr;
}

// RewritePage and ScanReferences both ask this and HoldsLinkAttr, so what counts as a reference is
// decided in one place. An INPUT counts only when its type is "image", in any letter case.
bool HoldsPictureAttr(const Tag& t, const TagAttr& a) {
    if (a.name == "src")
        return t.name == "img" ||
               (t.name == "input" && Lower(Find(t, "type") ? Find(t, "type")->value : "") == "image");
    if (a.name == "background")
        return t.name == "body" || t.name == "table" || t.name == "td" || t.name == "th" || t.name == "tr";
    return false;
}
bool HoldsLinkAttr(const Tag& t, const TagAttr& a) { return a.name == "href" && (t.name == "a" || t.name == "area"); }

// The end of a SCRIPT or STYLE element that starts with `t`.
std::size_t SkipRawElement(std::string_view b, const Tag& t) {
    // Searches for the closing tag without reading the content as markup, so "a<b" inside a script
    // is not taken for a tag. An element that is never closed runs to the end of the page.
    const std::size_t close = FindNoCase(b, "</" + t.name, t.end);
    if (close == std::string_view::npos) return b.size();
    const std::size_t gt = b.find('>', close);
    return gt == std::string_view::npos ? b.size() : gt + 1;
}

std::string QuoteValue(const std::string& v) {
    if (v.find('"') == std::string::npos) return "\"" + v + "\"";
    return "'" + v + "'";
}

// Works in the page's own encoding: `utf8` says which one the result must be in. A reference that
// is not known here, such as "&eacute;", stays as written.
std::string DecodeReferences(std::string_view s, bool utf8) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        const std::size_t semi = s.find(';', i);
        // At most 9 characters may stand between "&" and ";". That keeps a plain "&" from pairing
        // with a distant semicolon, and leaves room for 8 decimal or 7 hex digits, which fit a
        // char32_t.
        if (semi == std::string_view::npos || semi - i > 10) {
            out += s[i];
            continue;
        }
        const std::string_view name = s.substr(i + 1, semi - i - 1);
        char32_t cp = 0;
        if (name == "amp")
            cp = '&';
        else if (name == "lt")
            cp = '<';
        else if (name == "gt")
            cp = '>';
        else if (name == "quot")
            cp = '"';
        else if (name == "apos")
            cp = '\'';
        else if (name == "nbsp")
            cp = 0xA0;
        else if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            try {
                // stoul throws when no digits follow, as in "&#x;"; the zero set in the handler
                // then leaves the reference as text.
                cp = static_cast<char32_t>(std::stoul(std::string(name.substr(hex ? 2 : 1)), nullptr, hex ? 16 : 10));
            } catch (...) {
                cp = 0;
            }
            if (cp > 0x10FFFF) cp = 0;
        }
        if (!cp) {
            // Only the "&" is copied here; the loop goes on with the next character and copies the
            // rest of the reference as ordinary text.
            out += s[i];
            continue;
        }
        if (utf8 || cp > 0xFF) {
            // Written as UTF-8 (the text is converted to UTF-8 as a whole afterwards only when it
            // is Windows-1252, so a UTF-8 form here would be converted twice: keep 1252 below 256).
            std::string u;
            if (cp < 0x80)
                u += static_cast<char>(cp);
            else if (cp < 0x800)
                u += {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
            else if (cp < 0x10000)
                u += {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                      static_cast<char>(0x80 | (cp & 0x3F))};
            else
                u += {static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
                      static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
            if (!utf8) u = platform::FromUtf8(u);
            out += u;
        } else {
            out += static_cast<char>(cp);
        }
        // Lands on the semicolon, which the loop's own ++i then steps over.
        i = semi;
    }
    return out;
}

// True only for well-formed UTF-8 with at least one character beyond ASCII. Plain ASCII answers
// false, which does no harm, as its bytes mean the same in Windows-1252.
bool ValidUtf8WithMultibyte(std::string_view b) {
    bool multi = false;
    for (std::size_t i = 0; i < b.size();) {
        const unsigned char c = static_cast<unsigned char>(b[i]);
        // The lead byte gives the length. A Windows-1252 "é" (0xE9) looks like the start of three
        // bytes, so an "é" followed by a space fails the continuation test below and the page is
        // not taken for UTF-8.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > b.size()) return false;
        for (int k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(b[i + k]) & 0xC0) != 0x80) return false;
        if (len > 1) multi = true;
        i += len;
    }
    return multi;
}

std::string Utf16ToUtf8(std::string_view b, bool littleEndian) {
    // The result starts with a UTF-8 byte order mark, so DetectEncoding answers Utf8 for the
    // converted page even if a META in it still names another charset.
    std::string out = "\xEF\xBB\xBF";
    // Starts at 2 to pass over the UTF-16 byte order mark, which the input must have. An odd last
    // byte is dropped.
    for (std::size_t i = 2; i + 1 < b.size(); i += 2) {
        char32_t u = littleEndian ? (static_cast<unsigned char>(b[i]) | (static_cast<unsigned char>(b[i + 1]) << 8))
                                  : ((static_cast<unsigned char>(b[i]) << 8) | static_cast<unsigned char>(b[i + 1]));
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < b.size()) {
            const char32_t lo =
                littleEndian ? (static_cast<unsigned char>(b[i + 2]) | (static_cast<unsigned char>(b[i + 3]) << 8))
                             : ((static_cast<unsigned char>(b[i + 2]) << 8) | static_cast<unsigned char>(b[i + 3]));
            if (lo >= 0xDC00 && lo < 0xE000) {
                // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600. The extra step of `i` passes over the second half.
                u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                i += 2;
            }
        }
        // A surrogate still here had no partner; it becomes the replacement character, since UTF-8
        // may not hold one.
        if (u >= 0xD800 && u < 0xE000) u = 0xFFFD;
        if (u < 0x80)
            out += static_cast<char>(u);
        else if (u < 0x800)
            out += {static_cast<char>(0xC0 | (u >> 6)), static_cast<char>(0x80 | (u & 0x3F))};
        else if (u < 0x10000)
            out += {static_cast<char>(0xE0 | (u >> 12)), static_cast<char>(0x80 | ((u >> 6) & 0x3F)),
                    static_cast<char>(0x80 | (u & 0x3F))};
        else
            out += {static_cast<char>(0xF0 | (u >> 18)), static_cast<char>(0x80 | ((u >> 12) & 0x3F)),
                    static_cast<char>(0x80 | ((u >> 6) & 0x3F)), static_cast<char>(0x80 | (u & 0x3F))};
    }
    return out;
}

// Linked files with these endings are followed and numbered as pages; other linked files are
// copied as they are by NewFile.
bool IsPageName(const std::string& name) {
    const std::string ext = LowerExtension(name);
    return ext == ".htm" || ext == ".html" || ext == ".xhtml" || ext == ".shtml";
}

// Decides only whether a copied file is counted as a picture or among the other files.
bool IsPictureName(const std::string& name) {
    const std::string ext = LowerExtension(name);
    for (const char* e : {".bmp", ".png", ".jpg", ".jpeg", ".gif", ".svg", ".webp", ".ico"})
        if (ext == e) return true;
    return false;
}

// None when the file cannot be read; a named pipe or device is refused at once.
std::optional<std::string> ReadFile(const fs::path& p) {
    std::string bytes;
    if (!platform::files::ReadBookFile(p.string(), bytes)) return std::nullopt;
    return bytes;
}

// Holds the state of one import and is good for a single Run, since its page order, counters and
// summary only grow. The sink and options are kept by reference and must outlive it.
class FolderImporter {
public:
    FolderImporter(const std::string& folder, BookSink& sink, const ImportOptions& options)
        : sink_(sink), options_(options) {
        std::error_code ec;
        // The root is resolved through symbolic links because IsFile compares it with fully
        // resolved file paths; label_ keeps the folder as the caller gave it, for messages.
        root_ = fs::weakly_canonical(fs::path(folder), ec);
        label_ = folder;
    }

    ImportSummary Run() {
        const std::string start = StartPage();
        Number(start);
        // order_ is both queue and result: Number appends to it while this loop walks it, so the
        // size must be read afresh on each turn.
        for (std::size_t k = 0; k < order_.size(); ++k) {
            // A copy, because Number may make order_ grow and move its strings. The reference to
            // the bytes below stays good, as adding to a std::map moves no entries.
            const std::string page = order_[k];
            const std::string& bytes = Bytes(page);
            for (const std::string& href : ScanReferences(bytes).links) {
                const std::optional<std::string> target = Target(page, href);
                if (target && IsPageName(*target) && IsFile(*target)) Number(*target);
            }
        }
        total_ = static_cast<int>(order_.size()) + 1;
        std::vector<std::string> titles;
        for (std::size_t n = 0; n < order_.size(); ++n) {
            const std::string& page = order_[n];
            // From here order_ no longer changes and every page has its number, so links to later
            // pages can be rewritten too.
            std::string bytes = Bytes(page);
            std::string title = PageTitle(bytes);
            // Without a TITLE, a later page takes its first heading, then "Page 3" for the third
            // in order. The start page skips the heading and takes the folder's name, as its title
            // also names the book.
            if (title.empty() && n > 0) title = PageTitle(bytes, true);
            if (title.empty()) title = n == 0 ? root_.filename().string() : "Page " + std::to_string(n + 1);
            titles.push_back(title);
            PageRewrite rewrite;
            rewrite.link = [&](const std::string& v) { return NewLink(page, v); };
            rewrite.picture = [&](const std::string& v) { return NewFile(page, v); };
            RewrittenPage out = RewritePage(bytes, rewrite);
            scripts_ += out.scripts;
            styles_ += out.styles;
            sink_.Write(PageName(static_cast<int>(n)), out.bytes);
            // The first pass left every page in memory; each is released once written.
            pages_.erase(page);
            Step();
        }
        // titles[0] exists because StartPage either returns a page or throws, so order_ is never
        // empty.
        sink_.Write("PUB1.PUB", DescriptorText(titles[0], titles));
        // The source's own marker picture is kept when a page uses it; else the book gets one.
        if (!copied_.count("wf_.bmp")) sink_.Write("wf_.bmp", SearchMarkerBitmap());
        summary_.kind = "HTML folder";
        summary_.title = CollapseSpace(titles[0]);
        summary_.pages = static_cast<int>(order_.size());
        ListUnreached();
        if (scripts_)
            summary_.leftOut.push_back({std::to_string(scripts_) + " script(s)", "the reader runs no scripts"});
        if (styles_)
            summary_.leftOut.push_back(
                {std::to_string(styles_) + " style element(s)", "pages are drawn with the reader's own styles"});
        for (const std::string& f : outside_)
            summary_.leftOut.push_back({"links to " + f, "outside the folder; left as written"});
        for (const std::string& f : reserved_) summary_.leftOut.push_back({f, "a name the book itself uses"});
        return summary_;
    }

private:
    std::string StartPage() {
        if (!options_.start.empty()) {
            const std::optional<std::string> rel = Resolve("", options_.start);
            if (!rel || !IsFile(*rel))
                throw ImportError(label_ + ": no start page " + options_.start + " in the folder");
            return *rel;
        }
        std::error_code ec;
        // The outer loop goes over the names, so index.html wins over index.htm whatever order the
        // directory lists them in. The name is returned as spelled on disk.
        for (const char* name : {"index.html", "index.htm"})
            for (const fs::directory_entry& e : fs::directory_iterator(root_, ec))
                if (Lower(e.path().filename().string()) == name && e.is_regular_file(ec))
                    return e.path().filename().string();
        throw ImportError(label_ + ": no index.html or index.htm in the folder (--start names another start page)");
    }

    void Step() {
        ++done_;
        // A progress callback that answers false ends the import by an exception, before the
        // descriptor is written.
        if (options_.progress && !options_.progress(done_, total_)) throw ImportCancelled();
    }

    bool IsFile(const std::string& rel) {
        std::error_code ec;
        const fs::path p = root_ / rel;
        if (!fs::is_regular_file(p, ec)) return false;
        // A link in the folder that leads out of it is not followed.
        const fs::path real = fs::canonical(p, ec);
        if (ec) return false;
        // The added "/" makes the prefix end at a folder boundary: with root /books/a, the file
        // /books/ab/x.html is refused.
        const std::string r = real.string(), base = root_.string() + "/";
        return r.compare(0, base.size(), base) == 0;
    }

    // Reads a page once and keeps it, with UTF-16 already turned into UTF-8. The reference is good
    // until Run erases the page. A page that cannot be read stops the whole import, while NewFile
    // passes over an unreadable picture or other file.
    const std::string& Bytes(const std::string& page) {
        auto it = pages_.find(page);
        if (it != pages_.end()) return it->second;
        std::optional<std::string> bytes = ReadFile(root_ / page);
        if (!bytes) throw ImportError(label_ + ": cannot read " + page);
        const PageEncoding enc = DetectEncoding(*bytes);
        if (enc == PageEncoding::Utf16LE || enc == PageEncoding::Utf16BE)
            *bytes = Utf16ToUtf8(*bytes, enc == PageEncoding::Utf16LE);
        return pages_.emplace(page, std::move(*bytes)).first->second;
    }

    void Number(const std::string& page) {
        // A page already known keeps its number, which also ends the walk when pages link to each
        // other in a circle.
        if (numbers_.count(page)) return;
        numbers_[page] = static_cast<int>(order_.size());
        order_.push_back(page);
    }

    // The file a value written in `page` names, relative to the folder; none for web addresses,
    // bare anchors and names that leave the folder.
    std::optional<std::string> Target(const std::string& page, const std::string& value) {
        if (value.empty() || value[0] == '#' || HasScheme(value)) return std::nullopt;
        const SplitHref split = Split(value);
        if (split.path.empty()) return std::nullopt;
        std::optional<std::string> rel = Resolve(FolderOf(page), split.path);
        // A set, because the same link comes through here in both passes and should be reported
        // once.
        if (!rel) outside_.insert(value);
        return rel;
    }

    std::optional<std::string> NewLink(const std::string& page, const std::string& value) {
        const std::optional<std::string> target = Target(page, value);
        const SplitHref split = Split(value);
        const std::string frag = split.hasFragment ? "#" + split.fragment : "";
        if (!target) {
            // "#name" and web addresses stay as written; a bare "#" too.
            return std::nullopt;
        }
        // A numbered page takes its new name and keeps the anchor: if "b.html#s2" leads to page 4,
        // the result is PageName(4) followed by "#s2". Links to other files are copied and renamed
        // by NewFile.
        if (auto it = numbers_.find(*target); it != numbers_.end()) return PageName(it->second) + frag;
        return NewFile(page, value);
    }

    std::optional<std::string> NewFile(const std::string& page, const std::string& value) {
        const std::optional<std::string> target = Target(page, value);
        if (!target) return std::nullopt;
        const SplitHref split = Split(value);
        const std::string frag = split.hasFragment ? "#" + split.fragment : "";
        const std::string lower = Lower(*target);
        // Run writes the descriptor under this name, so a source file called that at the top of
        // the folder, in any letter case, is not copied and the reference stays as written.
        if (lower == "pub1.pub") {
            reserved_.insert(*target);
            return std::nullopt;
        }
        if (IsFile(*target) && !copied_.count(*target)) {
            // Marked before reading, so a file used by many pages is read, written and counted at
            // most once, even when reading fails.
            copied_.insert(*target);
            if (std::optional<std::string> bytes = ReadFile(root_ / *target)) {
                sink_.Write(*target, *bytes);
                ++(IsPictureName(*target) ? summary_.pictures : summary_.otherFiles);
            }
        }
        // Pages moved to the top of the book, so every name is given from there.
        return *target + frag;
    }

    void ListUnreached() {
        std::error_code ec;
        std::vector<std::string> unreached;
        for (auto it = fs::recursive_directory_iterator(root_, fs::directory_options::skip_permission_denied, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (ec) break;
            if (!it->is_regular_file(ec)) continue;
            // Written with "/" and relative to the root, to match the keys of numbers_.
            const std::string rel = fs::relative(it->path(), root_, ec).generic_string();
            if (IsPageName(rel) && !numbers_.count(rel)) unreached.push_back(rel);
        }
        // Directory order is not fixed; sorting gives the same summary for the same folder.
        std::sort(unreached.begin(), unreached.end());
        for (const std::string& r : unreached)
            summary_.leftOut.push_back({r, "no link from the start page reaches it"});
    }

    BookSink& sink_;
    const ImportOptions& options_;
    fs::path root_;
    std::string label_;
    ImportSummary summary_;
    std::map<std::string, std::string> pages_;
    // Each page's index in order_, so the two must change together, as they do in Number.
    std::map<std::string, int> numbers_;
    std::vector<std::string> order_;
    std::set<std::string> copied_, outside_, reserved_;
    int scripts_ = 0, styles_ = 0, done_ = 0, total_ = 1;
};

}  // namespace

// A byte order mark decides first, then the first META with a charset in the opening 1024 bytes,
// then the bytes themselves. A declared charset other than UTF-8 is treated as Windows-1252.
PageEncoding DetectEncoding(std::string_view b) {
    if (b.size() >= 3 && b.compare(0, 3, "\xEF\xBB\xBF") == 0) return PageEncoding::Utf8;
    if (b.size() >= 2 && b.compare(0, 2, "\xFF\xFE") == 0) return PageEncoding::Utf16LE;
    if (b.size() >= 2 && b.compare(0, 2, "\xFE\xFF") == 0) return PageEncoding::Utf16BE;
    const std::string_view head = b.substr(0, 1024);
    for (std::size_t at = FindNoCase(head, "<meta", 0); at != std::string_view::npos;
         at = FindNoCase(head, "<meta", at + 5)) {
        const std::size_t end = head.find('>', at);
        const std::string_view tag = head.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        const std::size_t cs = FindNoCase(tag, "charset=", 0);
        if (cs == std::string_view::npos) continue;
        // Skips the 8 characters of "charset=" and an opening quote, so both charset="utf-8" and
        // content="text/html; charset=utf-8" yield "utf-8".
        std::size_t v = cs + 8;
        while (v < tag.size() && (tag[v] == '"' || tag[v] == '\'' || tag[v] == ' ')) ++v;
        std::string name;
        while (v < tag.size() && tag[v] != '"' && tag[v] != '\'' && tag[v] != ' ' && tag[v] != ';' && tag[v] != '/')
            name += LowerAscii(tag[v++]);
        return name == "utf-8" || name == "utf8" ? PageEncoding::Utf8 : PageEncoding::Windows1252;
    }
    return ValidUtf8WithMultibyte(b) ? PageEncoding::Utf8 : PageEncoding::Windows1252;
}

// Returns the title in UTF-8 whatever the page's encoding, or an empty string when there is none.
// With `heading` it takes the first H1 to H6 instead of TITLE. Tags inside are dropped and their
// text kept: "My <b>Book</b>" gives "My Book".
std::string PageTitle(std::string_view bytes, bool heading) {
    // Declared out here because `bytes` is made to view it and is used until the walk ends.
    std::string utf16;
    PageEncoding enc = DetectEncoding(bytes);
    if (enc == PageEncoding::Utf16LE || enc == PageEncoding::Utf16BE) {
        utf16 = Utf16ToUtf8(bytes, enc == PageEncoding::Utf16LE);
        bytes = utf16;
        enc = PageEncoding::Utf8;
    }
    std::string text;
    bool inside = false;
    bool done = false;
    WalkMarkup(
        bytes,
        [&](std::string_view t) {
            if (inside && !done) text += t;
        },
        [&](const Tag& t) {
            const bool wanted = heading
                                    ? (t.name.size() == 2 && t.name[0] == 'h' && t.name[1] >= '1' && t.name[1] <= '6')
                                    : t.name == "title";
            if (wanted && !done) {
                if (!t.closing && !inside)
                    inside = true;
                else if (t.closing && inside)
                    done = true;
            }
            if ((t.name == "script" || t.name == "style") && !t.closing) return SkipRawElement(bytes, t);
            return t.end;
        });
    // `inside` is never set back, so here it tells whether an opening tag was found at all.
    if (!inside) return {};
    const bool utf8 = enc == PageEncoding::Utf8;
    // References are decoded before the conversion to UTF-8, while the text is still in one
    // encoding.
    std::string decoded = CollapseSpace(DecodeReferences(text, utf8));
    if (!utf8) decoded = platform::ToUtf8(decoded);
    if (decoded.compare(0, 3, "\xEF\xBB\xBF") == 0) decoded.erase(0, 3);
    return decoded;
}

// Collects raw values in page order, duplicates included; sorting out web addresses and missing
// files is left to the caller.
PageReferences ScanReferences(std::string_view bytes) {
    PageReferences refs;
    WalkMarkup(
        bytes, [](std::string_view) {},
        [&](const Tag& t) {
            if (t.closing) return t.end;
            if (t.name == "script" || t.name == "style") return SkipRawElement(bytes, t);
            for (const TagAttr& a : t.attrs) {
                if (HoldsLinkAttr(t, a))
                    refs.links.push_back(a.value);
                else if (HoldsPictureAttr(t, a))
                    refs.pictures.push_back(a.value);
            }
            return t.end;
        });
    return refs;
}

RewrittenPage RewritePage(std::string_view bytes, const PageRewrite& rewrite) {
    RewrittenPage out;
    out.bytes.reserve(bytes.size() + bytes.size() / 16);
    // Lower-cased ids that already have an anchor; when an id is repeated, the first one keeps it.
    std::set<std::string> anchors;
    // An anchor inside a link would end the link in the engine: those wait for the link's end.
    bool inLink = false;
    std::string waiting;
    WalkMarkup(
        bytes, [&](std::string_view t) { out.bytes.append(t); },
        [&](const Tag& t) {
            if (!t.closing && (t.name == "script" || t.name == "style")) {
                ++(t.name == "script" ? out.scripts : out.styles);
                return SkipRawElement(bytes, t);
            }
            // BASE is dropped because the rewritten names count from the top of the book, and a
            // base address would shift them.
            if (t.name == "base") return t.end;
            if (t.closing) {
                out.bytes.append(bytes.substr(t.begin, t.end - t.begin));
                if (t.name == "a" && inLink) {
                    out.bytes += waiting;
                    waiting.clear();
                    inLink = false;
                }
                return t.end;
            }
            std::string anchor;
            const TagAttr* id = Find(t, "id");
            const TagAttr* name = Find(t, "name");
            // An A whose name equals its id is already an anchor of that name, so none is added.
            const bool named = t.name == "a" && name && id && Lower(name->value) == Lower(id->value);
            if (id && !id->value.empty() && !named && anchors.insert(Lower(id->value)).second)
                anchor = "<A NAME=" + QuoteValue(id->value) + "></A>";
            const bool rowPart = t.name == "tr" || t.name == "tbody" || t.name == "thead" || t.name == "tfoot";
            // Cells and list items get the anchor inside, after their tag, since a table row or
            // list may not hold an A between them. A heading gets it in front: <h2 id="s1">
            // becomes <A NAME="s1"></A><h2 id="s1">.
            const bool after = t.name == "td" || t.name == "th" || t.name == "li" || t.name == "dd" || t.name == "dt";
            if (inLink && !anchor.empty()) {
                waiting += anchor;
                anchor.clear();
            }
            // Set only after the test above, so the anchor for a link's own id goes in front of
            // that link and does not wait for its end.
            if (t.name == "a" && Find(t, "href")) inLink = true;
            if (!after && !rowPart) out.bytes += anchor;
            // Marks how far the source tag has been copied. Each replaced attribute copies what
            // precedes it, writes the new value and jumps to a.end; an attribute without a new
            // value is carried along unchanged by the next copy.
            std::size_t at = t.begin;
            for (const TagAttr& a : t.attrs) {
                std::optional<std::string> value;
                if (HoldsLinkAttr(t, a) && rewrite.link)
                    value = rewrite.link(a.value);
                else if (HoldsPictureAttr(t, a) && rewrite.picture)
                    value = rewrite.picture(a.value);
                if (!value) continue;
                out.bytes.append(bytes.substr(at, a.begin - at));
                out.bytes += std::string(a.name == "href"  ? "HREF"
                                         : a.name == "src" ? "SRC"
                                                           : "BACKGROUND") +
                             "=" + QuoteValue(*value);
                at = a.end;
            }
            out.bytes.append(bytes.substr(at, t.end - at));
            if (after) out.bytes += anchor;
            return t.end;
        });
    // Anchors held back by a link that is never closed come out at the end of the page.
    out.bytes += waiting;
    return out;
}

ImportSummary ImportHtmlFolder(const std::string& folder, BookSink& sink, const ImportOptions& options) {
    FolderImporter importer(folder, sink, options);
    return importer.Run();
}

}  // namespace pagivox::importer
