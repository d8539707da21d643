#include "checker/checker.h"
#include "checker/source_scan.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

#include "htmlengine/document.h"
#include "htmlengine/dump.h"
#include "htmlengine/htmlparser.h"
#include "htmlengine/links.h"
#include "htmlengine/sections.h"
#include "htmlengine/tables.h"
#include "pagewin/core/page_rules.h"
#include "platform/encoding.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/fixed_canvas.h"
#include "platform/image.h"
#include "platform/text1252.h"
#include "book/descriptor.h"
#include "book/strings.h"
#include "book/text_ids.h"

using namespace pagivox::texts;

namespace pagivox::shell {

namespace fs = std::filesystem;
using htmlengine::TAttribute;

// --- the checker --------------------------------------------------------------------------------

namespace {

constexpr std::size_t kMaxLinkText = 255;

// Tags the reader does not know, that authors write for what it never does: the name, and whether
// the text inside the element is shown as the page's text.
struct IgnoredTag {
    std::string_view name;
    bool contentShown;
};
constexpr IgnoredTag kIgnoredTags[] = {
    {"SCRIPT", true},  {"STYLE", true},   {"FORM", false},   {"FRAME", false},
    {"IFRAME", false}, {"OBJECT", false}, {"APPLET", false},
};

// The ignored tag a start tag of the page names (letter case ignored, as the tokenizer reads
// names: letters up to the first character that is not one); nullptr for any other tag.
const IgnoredTag* IgnoredTagAt(std::string_view bytes, std::size_t begin, std::size_t end) {
    std::size_t i = begin + 1;
    std::string name;
    while (i < end && name.size() <= 6) {
        const char c = bytes[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) break;
        name += static_cast<char>(c >= 'a' ? c - 32 : c);
        ++i;
    }
    for (const IgnoredTag& tag : kIgnoredTags)
        if (tag.name == name) return &tag;
    return nullptr;
}
constexpr int kLayoutWidth = 600;
constexpr const char* kMarkerPicture = "wf_.bmp";

bool SameText(std::string_view a, std::string_view b) {
    return platform::AnsiUpperCase(a) == platform::AnsiUpperCase(b);
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Whitespace runs as one space, none at the ends: titles are compared as they read.
std::string Collapse(std::string_view s) {
    std::string out;
    bool space = false;
    for (char c : s) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

bool IsBlank(std::string_view s) { return Collapse(s).empty(); }

// The number n of a page file name "P<n>.HTM" (letter case ignored, no leading zeros, as the
// reader builds page names); none for any other name.
std::optional<int> PageNumberOfName(std::string_view name) {
    const std::string upper = platform::AsciiUpperCase(name);
    if (upper.size() < 6 || upper[0] != 'P' || upper.substr(upper.size() - 4) != ".HTM") return std::nullopt;
    const std::string digits = upper.substr(1, upper.size() - 5);
    if (digits.empty() || digits.size() > 5 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    const int n = std::stoi(digits);
    if (n > 32767) return std::nullopt;
    return n;
}

std::string PictureFormat(std::string_view bytes) {
    if (bytes.substr(0, 2) == "BM") return "BMP";
    if (bytes.substr(0, 4) == "\x89PNG") return "PNG";
    if (bytes.substr(0, 4) == "GIF8") return "GIF";
    if (bytes.substr(0, 2) == "\xFF\xD8") return "JPEG";
    return "";
}

// Names in a page resolve against the page's folder or its BASE, as the viewer expands them.
class PageOwner : public htmlengine::TDocumentOwner {
public:
    explicit PageOwner(std::string pageFile) : pageFile_(std::move(pageFile)) {}
    void SetBase(std::string base) { base_ = std::move(base); }
    std::string ExpandLinkPath(const std::string& Name) override {
        return htmlengine::links::ExpandLinkPath(Name, base_, pageFile_);
    }

private:
    std::string pageFile_;
    std::string base_;
};

// What a document holds once laid out: the links that can be clicked, the pictures shown.
struct DocumentContent {
    std::set<std::string> links;
    std::set<std::string> pictures;
    bool pictureWithoutSource = false;
};

void CollectContent(const htmlengine::TCell& cell, DocumentContent& content) {
    for (const auto& block : cell.Items) {
        if (const auto* s = dynamic_cast<const htmlengine::TSection*>(block.get())) {
            for (const auto& run : s->Fonts->Items)
                if (run->UrlTarget) content.links.insert(*run->UrlTarget);
            for (const auto& image : s->Images->Items) {
                if (image->Source) {
                    content.pictures.insert(*image->Source);
                } else {
                    content.pictureWithoutSource = true;
                }
            }
        } else if (const auto* t = dynamic_cast<const htmlengine::ThtmlTable*>(block.get())) {
            if (t->Caption && t->Caption->Cell) CollectContent(*t->Caption->Cell, content);
            for (const auto& row : t->Rows)
                for (const auto* c : row->Items)
                    if (c->Cell && !c->IsPlaceholder()) CollectContent(*c->Cell, content);
        }
    }
}

// The tables of a document, nested ones after the table that holds them: the order of their
// TABLE tags (a table written between the cells of another lands before that one, in the flow).
void CollectTables(const htmlengine::TCell& cell, std::vector<htmlengine::ThtmlTable*>& tables) {
    for (const auto& block : cell.Items) {
        if (auto* t = dynamic_cast<htmlengine::ThtmlTable*>(block.get())) {
            tables.push_back(t);
            if (t->Caption && t->Caption->Cell) CollectTables(*t->Caption->Cell, tables);
            for (const auto& row : t->Rows)
                for (const auto* c : row->Items)
                    if (c->Cell && !c->IsPlaceholder()) CollectTables(*c->Cell, tables);
        }
    }
}

// The number of tables the parser builds from the first `size` bytes of a page.
std::size_t TablesInPrefix(std::string_view bytes, std::size_t size) {
    PageOwner owner("");
    htmlengine::TSectionList document(&owner);
    htmlengine::TNameList names;
    std::string title;
    std::string base;
    try {
        htmlengine::ParseBuffer(document, names, bytes.data(), size, title, base);
    } catch (const platform::EPagivoxError&) {
        // What was read before the error is still in the document.
    }
    std::vector<htmlengine::ThtmlTable*> tables;
    CollectTables(document, tables);
    return tables.size();
}

struct PictureProbe {
    // TooLarge: alone it takes more than a document's pictures may.
    enum State { Missing, Unloadable, TooLarge, Loads } state = Missing;
    std::string format;      // "BMP", "PNG" … or "" when not recognised
    std::int64_t bytes = 0;  // pixel memory once decoded
};

// The pictures of one page as its document loads them: each name once, against the budget.
struct PictureBudget {
    std::map<std::string, bool> names;  // upper-cased name as written → loaded within the budget
    std::int64_t used = 0;
};

struct FileInfo {
    std::string native;   // resolved absolute path
    std::string display;  // the name findings are reported under
    bool inBook = false;
    std::optional<int> page;  // page number of a P<n>.HTM file in the book folder
    bool analysed = false;
    bool readable = false;
    std::set<std::string> anchors;     // upper-cased
    std::vector<std::string> targets;  // native paths of the pages its links open
};

struct PendingAnchor {
    std::string fromDisplay;
    int line = 0;
    std::string src;
    std::string target;  // native path
    std::string anchor;
};

class Checker {
public:
    explicit Checker(const std::string& folder) : folder_(folder) {}

    CheckReport Run();

private:
    void Add(const std::string& file, int line, FindingLevel level, const char* code, std::string message) {
        findings_.push_back({file, line, level, code, std::move(message)});
    }

    std::optional<std::string> ResolveCached(const std::string& nativePath);
    std::optional<std::string> FindInBook(const std::string& name) {
        return folderCache_.ResolveListed(folder_ + name);
    }
    std::optional<std::string> ResolvePage(const std::string& dosName);
    const PictureProbe& Probe(const std::string& dosPath);
    FileInfo& Info(const std::string& native);
    std::string Display(const std::string& native) const;

    void CheckDescriptor();
    void CheckPageFiles();
    void Analyse(FileInfo& info, bool report);
    void CheckEncoding(const FileInfo& info, std::string_view bytes, const platform::EncodingInfo& encoding);
    void CheckTables(const FileInfo& info, std::string_view bytes, const SourceScan& scan,
                     const std::vector<htmlengine::ThtmlTable*>& tables);
    void CheckLink(FileInfo& info, int line, const std::string& src, bool readAsNumber, PageOwner& owner);
    void CheckPicture(const FileInfo& info, int line, const std::optional<std::string>& name, const std::string& base,
                      const char* what);
    void CheckAnchors();
    void CheckOrphans();
    void CheckMarker();
    CheckReport Finish();

    std::string folder_;  // absolute, ending in "/"
    std::optional<std::vector<std::string>> titles_;
    std::string descriptorName_ = "PUB1.PUB";
    std::vector<Finding> findings_;
    std::map<std::string, FileInfo> files_;
    std::deque<std::string> queue_;
    std::vector<PendingAnchor> pending_;
    std::unordered_map<std::string, std::optional<std::string>> resolved_;
    std::unordered_map<std::string, PictureProbe> pictures_;
    std::unordered_map<std::string, PictureBudget> budgets_;  // by page (its native path)
    // A book of thousands of pages is looked up in thousands of times, and listing the folder
    // each time would dominate the check.
    platform::files::FolderCache folderCache_;
    int webAddresses_ = 0;
    int firstWebLine_ = 0;
};

std::optional<std::string> Checker::ResolveCached(const std::string& nativePath) {
    if (auto it = resolved_.find(nativePath); it != resolved_.end()) return it->second;
    std::optional<std::string> found = folderCache_.ResolveListed(nativePath);
    if (found) {
        std::error_code ec;
        fs::path p(*found);
        if (fs::is_directory(p, ec)) {
            found.reset();
        } else {
            p = fs::absolute(p, ec);
            if (ec) {
                found.reset();
            } else {
                found = p.lexically_normal().string();
            }
        }
    }
    resolved_.emplace(nativePath, found);
    return found;
}

// The file a followed link opens, found the way the viewer finds it.
std::optional<std::string> Checker::ResolvePage(const std::string& dosName) {
    return htmlengine::links::ResolveLinkFile(dosName,
                                              [this](const std::string& native) { return ResolveCached(native); });
}

const PictureProbe& Checker::Probe(const std::string& dosPath) {
    const std::string native = platform::files::NativePath(dosPath);
    if (auto it = pictures_.find(native); it != pictures_.end()) return it->second;
    PictureProbe probe;
    if (!dosPath.empty()) {
        if (auto found = ResolveCached(native)) {
            probe.state = PictureProbe::Unloadable;
            if (auto bytes = platform::files::TryReadFile(*found)) {
                probe.format = PictureFormat(*bytes);
                // A picture larger than a whole page's budget is never decoded, here as in the reader.
                bool tooLarge = false;
                auto bitmap = platform::DecodeImage(*bytes, platform::kDocumentPictureBytes, &tooLarge);
                if (bitmap && !bitmap->Empty()) {
                    probe.state = PictureProbe::Loads;
                    probe.bytes = platform::PixelBytes(bitmap->Width(), bitmap->Height());
                } else if (tooLarge) {
                    probe.state = PictureProbe::TooLarge;
                }
            }
        }
    }
    return pictures_.emplace(native, probe).first->second;
}

std::string Checker::Display(const std::string& native) const {
    if (native.compare(0, folder_.size(), folder_) == 0) return native.substr(folder_.size());
    return native;
}

FileInfo& Checker::Info(const std::string& native) {
    auto [it, added] = files_.try_emplace(native);
    FileInfo& info = it->second;
    if (added) {
        info.native = native;
        info.display = Display(native);
        info.inBook = native.compare(0, folder_.size(), folder_) == 0;
        if (info.inBook && info.display.find('/') == std::string::npos) info.page = PageNumberOfName(info.display);
    }
    return info;
}

void Checker::CheckDescriptor() {
    if (auto found = FindInBook("pub1.pub")) descriptorName_ = Display(*found);
    titles_ = ReadDescriptorFile(folder_);
    if (!titles_) {
        Add(descriptorName_, 0, FindingLevel::Error, "no-descriptor", LoadText(kTextNoDescriptor));
        return;
    }
    const auto& titles = *titles_;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        if (!IsBlank(titles[i])) continue;
        const int line = static_cast<int>(i) + 1;
        if (i == 0) {
            Add(descriptorName_, line, FindingLevel::Warning, "blank-title", "blank publication title");
        } else {
            const int n = line - 2;
            Add(descriptorName_, line, FindingLevel::Warning, "blank-title",
                "blank title of " + platform::AsciiUpperCase(PageFileName(n)) + " (page " + std::to_string(n + 1) +
                    ")");
        }
    }
}

// The page files the titles name and those on disk: pages without a file, files without a title.
void Checker::CheckPageFiles() {
    const int last = titles_ ? LastPageNumber(*titles_) : -2;
    for (int n = 0; n <= last; ++n) {
        const auto found = FindInBook(PageFileName(n));
        const int line = n + 2;
        if (!found) {
            Add(descriptorName_, line, FindingLevel::Error, "missing-page",
                "title " + Quoted((*titles_)[static_cast<std::size_t>(n) + 1]) + ": no such page " +
                    platform::AsciiUpperCase(PageFileName(n)));
            continue;
        }
        std::error_code ec;
        const std::string native = fs::absolute(fs::path(*found), ec).lexically_normal().string();
        queue_.push_back(native);
    }

    // Every page file of the book folder is checked, also those the titles do not reach.
    std::error_code ec;
    std::vector<std::string> onDisk;
    for (const auto& entry : fs::directory_iterator(folder_, ec)) {
        std::error_code e2;
        if (entry.is_directory(e2)) continue;
        const std::string name = entry.path().filename().string();
        if (!htmlengine::links::IsPageName(name)) continue;
        onDisk.push_back(fs::absolute(entry.path(), e2).lexically_normal().string());
    }
    std::sort(onDisk.begin(), onDisk.end());
    for (const auto& native : onDisk) {
        FileInfo& info = Info(native);
        queue_.push_back(native);
        if (!info.page || !titles_ || *info.page <= last) continue;
        // A second file whose name differs only in letter case is not the one the reader opens.
        if (auto found = FindInBook(PageFileName(*info.page)); found && *found != native) continue;
        Add(info.display, 0, FindingLevel::Warning, "untitled-page",
            "no title in " + descriptorName_ + ": page turning cannot reach this page");
    }
}

void Checker::CheckPicture(const FileInfo& info, int line, const std::optional<std::string>& name,
                           const std::string& base, const char* what) {
    if (!name) {
        Add(info.display, line, FindingLevel::Error, "missing-picture",
            std::string(what) + " without SRC: shown as the crossed-out bulb");
        return;
    }
    const PictureProbe& probe = Probe(htmlengine::links::ExpandLinkPath(*name, base, info.native));
    const std::string subject = std::string(what) + " " + *name;
    switch (probe.state) {
        case PictureProbe::Missing:
            Add(info.display, line, FindingLevel::Error, "missing-picture",
                subject + ": no such file (shown as the crossed-out bulb)");
            return;
        case PictureProbe::Unloadable:
            Add(info.display, line, FindingLevel::Error, "bad-picture",
                subject + ": cannot be loaded (shown as the crossed-out bulb)");
            return;
        case PictureProbe::TooLarge:
        case PictureProbe::Loads: break;
    }
    // The page's document loads each name once; past its budget a picture is not loaded.
    PictureBudget& budget = budgets_[info.native];
    const std::string key = platform::AsciiUpperCase(*name);
    auto seen = budget.names.find(key);
    if (seen == budget.names.end()) {
        const bool fits =
            probe.state == PictureProbe::Loads && budget.used + probe.bytes <= platform::kDocumentPictureBytes;
        if (fits) budget.used += probe.bytes;
        seen = budget.names.emplace(key, fits).first;
    }
    if (!seen->second) {
        Add(info.display, line, FindingLevel::Error, "picture-memory",
            subject + ": the page's pictures would take more than " +
                std::to_string(platform::kDocumentPictureBytes >> 20) +
                " MB of memory (shown as the crossed-out bulb)");
        return;
    }
    if (probe.format != "BMP")
        Add(info.display, line, FindingLevel::Note, "non-bmp-picture",
            subject + " is " + (probe.format.empty() ? std::string("not") : "a " + probe.format + " file, not") +
                " a Windows bitmap: it shows here but not in other readers of the format");
}

void Checker::CheckLink(FileInfo& info, int line, const std::string& src, bool readAsNumber, PageOwner& owner) {
    namespace links = htmlengine::links;
    const std::string subject = "link to " + src;
    if (const auto hover = pagewin::HotSpotStatus(src); hover.warning)
        Add(info.display, line, FindingLevel::Warning, "invalid-page-link",
            subject + ": the reader warns " + Quoted(src + LoadText(kTextInvalidHyperlink)));
    const links::LinkTarget link =
        links::ClassifyLink(src, [&](const std::string& name) { return owner.ExpandLinkPath(name); });
    switch (link.kind) {
        case links::LinkKind::Program:
            // Looked up in the book folder, as the reader does with its ProgramDir.
            if (const auto lookup = platform::files::LookUpProgram(link.program, folder_); lookup.path) {
                // The reader asks before it starts a program; the author sees here what it would
                // name in that question: the program file and its arguments.
                std::string what = subject + ": starts " + Quoted(*lookup.path);
                if (!link.args.empty()) {
                    what += " with";
                    for (const std::string& a : link.args) what += " " + Quoted(a);
                }
                Add(info.display, line, FindingLevel::Note, "program-link", what);
            } else if (lookup.linkLeavesBook) {
                Add(info.display, line, FindingLevel::Error, "program-leaves-book",
                    subject + ": program " + Quoted(link.program) +
                        " is a link that leads out of the book folder; the reader never starts it");
            } else {
                Add(info.display, line, FindingLevel::Error, "missing-program",
                    subject + ": program " + Quoted(link.program) + " not found in the book folder or on PATH");
            }
            return;
        case links::LinkKind::HelpFile:
        case links::LinkKind::Multimedia:
            if (!ResolvePage(link.file))
                Add(info.display, line, FindingLevel::Error, "missing-file", subject + ": no such file");
            return;
        case links::LinkKind::PopUp:
            if (src.size() > kMaxLinkText)
                Add(info.display, line, FindingLevel::Warning, "long-note",
                    "pop-up note of " + std::to_string(src.size()) +
                        " characters with its \".pop\": other readers cut links after 255");
            return;
        case links::LinkKind::WebAddress:
            if (webAddresses_++ == 0) firstWebLine_ = line;
            return;
        case links::LinkKind::ThisPage:
            if (link.anchor.empty() || !info.anchors.count(platform::AnsiUpperCase(link.anchor)))
                Add(info.display, line, FindingLevel::Error, "missing-anchor",
                    subject + ": no anchor " + Quoted(link.anchor) + " in this page");
            return;
        case links::LinkKind::Nothing:
            Add(info.display, line, FindingLevel::Warning, "unfollowed-link",
                !src.empty()   ? subject + ": the reader follows only links to .htm files"
                : readAsNumber ? std::string("link with an empty target: it does nothing (an unquoted name that "
                                             "begins with a digit is read as a number)")
                               : std::string("link with an empty target: it does nothing"));
            return;
        case links::LinkKind::Page: break;
    }
    const auto target = ResolvePage(link.file);
    if (!target) {
        Add(info.display, line, FindingLevel::Error, "missing-link-target", subject + ": no such page");
        return;
    }
    info.targets.push_back(*target);
    FileInfo& targetInfo = Info(*target);
    if (!targetInfo.analysed) queue_.push_back(*target);
    if (!link.anchor.empty()) pending_.push_back({info.display, line, src, *target, link.anchor});
}

void Checker::CheckTables(const FileInfo& info, std::string_view bytes, const SourceScan& scan,
                          const std::vector<htmlengine::ThtmlTable*>& tables) {
    std::vector<std::size_t> tableTags;  // indexes into scan.tags
    for (std::size_t i = 0; i < scan.tags.size(); ++i)
        if (scan.tags[i].symbol == htmlengine::TableSym) tableTags.push_back(i);
    for (std::size_t k = 0; k < tables.size(); ++k) {
        try {
            tables[k]->Initialize();
            continue;
        } catch (const platform::EProcessError&) {
        }
        // The k-th table the parser built comes from the first TABLE tag whose page prefix
        // already builds k + 1 tables (TABLE tags inside lists build none).
        int line = 0;
        std::size_t lo = 0;
        std::size_t hi = tableTags.size();
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            if (TablesInPrefix(bytes, scan.tags[tableTags[mid]].end) >= k + 1) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        if (lo < tableTags.size()) line = scan.tags[tableTags[lo]].line;
        Add(info.display, line, FindingLevel::Error, "too-many-columns",
            "Table has too many Columns (more than " + std::to_string(htmlengine::MaxTableColumns) +
                "): the reader drops the table");
    }
}

// How the page's bytes are read: a note for every encoding but Windows-1252, a warning for a
// page declared UTF-8 whose bytes are not, and for a META charset this reader does not know.
void Checker::CheckEncoding(const FileInfo& info, std::string_view bytes, const platform::EncodingInfo& encoding) {
    if (!encoding.declaredKnown)
        Add(info.display, 0, FindingLevel::Warning, "unknown-charset",
            "unknown charset " + Quoted(encoding.declared) + ": the page is read as Windows-1252");
    if (encoding.encoding == platform::Encoding::Windows1252) return;
    Add(info.display, 0, FindingLevel::Note, "encoding",
        std::string("the page is ") + platform::EncodingName(encoding.encoding));
    if (encoding.encoding == platform::Encoding::Utf8 && !encoding.validUtf8) {
        // The first byte that is not UTF-8 gives the line.
        std::string_view text = bytes.substr(encoding.bomLength);
        std::size_t count = 0, line = 1, badLine = 0;
        for (std::size_t i = 0; i < text.size();) {
            std::size_t len;
            const char32_t cp = platform::DecodeUtf8At(text, i, len);
            if (cp == 0xFFFD && !(len == 3 && text.substr(i, 3) == "\xEF\xBF\xBD")) {
                if (count++ == 0) badLine = line;
            }
            if (text[i] == '\n') ++line;
            i += len;
        }
        Add(info.display, static_cast<int>(badLine), FindingLevel::Warning, "invalid-utf8",
            "the page is declared UTF-8 but " + std::to_string(count) + (count == 1 ? " byte is" : " bytes are") +
                " not UTF-8; the reader shows each as \xEF\xBF\xBD");
    }
}

void Checker::Analyse(FileInfo& info, bool report) {
    info.analysed = true;
    const auto bytes = platform::files::TryReadFile(info.native);
    if (!bytes) {
        if (report) Add(info.display, 0, FindingLevel::Error, "unreadable-page", "the file cannot be read");
        return;
    }
    info.readable = true;
    const platform::EncodingInfo encoding = platform::DetectPageEncoding(*bytes);
    if (report) CheckEncoding(info, *bytes, encoding);
    // The source scan reads tags byte by byte, which UTF-16 does not allow: such a page is
    // scanned (and parsed) as the same text in UTF-8, which keeps its lines.
    std::optional<std::string> transcoded;
    if (encoding.encoding == platform::Encoding::Utf16LE || encoding.encoding == platform::Encoding::Utf16BE)
        transcoded = "\xEF\xBB\xBF" + platform::DecodeToUtf8(*bytes, encoding);
    const std::string& page = transcoded ? *transcoded : *bytes;

    PageOwner owner(info.native);
    htmlengine::TSectionList document(&owner);
    document.ShowImages = false;  // pictures are probed once per file below, not per page
    document.SetFonts("Times New Roman", 12, platform::clBtnText, platform::clBlue, platform::clBtnFace);
    htmlengine::TNameList names;
    std::string title;
    std::string base;
    std::optional<std::string> openComment;  // the only error a parse of bytes in memory raises
    std::optional<std::string> otherError;
    try {
        htmlengine::ParseBuffer(document, names, page.data(), page.size(), title, base);
    } catch (const platform::EParseError& e) {
        openComment = e.Message();
    } catch (const platform::EPagivoxError& e) {
        otherError = e.Message();
    }
    owner.SetBase(base);
    const std::optional<std::string> background = document.BackgroundBitmapName;
    const SourceScan scan = ScanSource(page);

    std::vector<htmlengine::ThtmlTable*> tables;
    CollectTables(document, tables);
    if (report) CheckTables(info, page, scan, tables);

    std::vector<std::string> layoutErrors;
    {
        platform::FixedMetricsCanvas canvas;
        int maxWidth = 0;
        try {
            document.DoLayOut(canvas, 0, kLayoutWidth, maxWidth);
            layoutErrors = document.LayoutErrors;
        } catch (const platform::EPagivoxError& e) {
            layoutErrors = document.LayoutErrors;
            layoutErrors.push_back(e.Message());
        }
    }
    if (document.DroppedBlocks != 0) htmlengine::RemoveStaleAnchors(document, names);
    for (const auto& [name, section] : names) info.anchors.insert(platform::AnsiUpperCase(name));
    if (!report) return;

    if (openComment) {
        const std::size_t at = scan.openComment != std::string_view::npos ? scan.openComment : page.size();
        Add(info.display, scan.LineAt(at), FindingLevel::Error, "open-comment", *openComment);
    }
    if (otherError) Add(info.display, 0, FindingLevel::Error, "parse-error", *otherError);
    for (const auto& message : layoutErrors)
        if (message.find("too many Columns") == std::string::npos)
            Add(info.display, 0, FindingLevel::Error, "layout-error", message);

    DocumentContent content;
    CollectContent(document, content);
    int titleLine = 0;
    bool backgroundChecked = false;
    std::set<std::string_view> ignoredSeen;  // one finding per ignored tag name
    for (const SourceTag& tag : scan.tags) {
        switch (tag.symbol) {
            case htmlengine::UnknownTagSym:
                if (const IgnoredTag* ignored = IgnoredTagAt(page, tag.begin, tag.end);
                    ignored && ignoredSeen.insert(ignored->name).second)
                    Add(info.display, tag.line, FindingLevel::Warning, "ignored-tag",
                        std::string(ignored->name) +
                            (ignored->contentShown ? ": the reader ignores this tag and shows its contents as text"
                                                   : ": the reader ignores this tag"));
                break;
            case htmlengine::TitleSym:
                if (!titleLine) titleLine = tag.line;
                break;
            case htmlengine::ASym:
                for (const TAttribute& a : tag.attributes)
                    if (a.Which == htmlengine::HrefSy && content.links.count(a.Text))
                        CheckLink(info, scan.AttributeLine(*bytes, tag, "HREF"), a.Text, a.Text.empty() && a.Value != 0,
                                  owner);
                break;
            case htmlengine::ImgSym: {
                const TAttribute* src = tag.attributes.Find(htmlengine::SrcSy);
                const int line = scan.AttributeLine(*bytes, tag, "SRC");
                if (src && content.pictures.count(src->Text)) {
                    CheckPicture(info, line, src->Text, base, "picture");
                } else if (!src && content.pictureWithoutSource) {
                    CheckPicture(info, line, std::nullopt, base, "picture");
                }
                break;
            }
            case htmlengine::BodySym: {
                const TAttribute* bg = tag.attributes.Find(htmlengine::BackgroundSy);
                if (!backgroundChecked && background && bg && bg->Text == *background) {
                    backgroundChecked = true;
                    CheckPicture(info, scan.AttributeLine(*bytes, tag, "BACKGROUND"), background, base,
                                 "background picture");
                }
                break;
            }
            default: break;
        }
    }

    if (info.page && titles_ && *info.page <= LastPageNumber(*titles_) && !title.empty()) {
        const std::string& expected = (*titles_)[static_cast<std::size_t>(*info.page) + 1];
        if (Collapse(title) != Collapse(expected))
            Add(info.display, titleLine, FindingLevel::Note, "title-differs",
                "title " + Quoted(Collapse(title)) + " differs from its title in " + descriptorName_ + " " +
                    Quoted(expected));
    }
    if (webAddresses_ > 0) {
        Add(info.display, firstWebLine_, FindingLevel::Note, "web-addresses",
            std::to_string(webAddresses_) + (webAddresses_ == 1 ? " web or mail address" : " web or mail addresses") +
                " (counted, not followed)");
    }
    webAddresses_ = 0;
    firstWebLine_ = 0;
}

void Checker::CheckAnchors() {
    for (const PendingAnchor& p : pending_) {
        const FileInfo& target = files_.at(p.target);
        if (!target.readable) continue;  // reported with the target itself
        if (target.anchors.count(platform::AnsiUpperCase(p.anchor))) continue;
        Add(p.fromDisplay, p.line, FindingLevel::Error, "missing-anchor",
            "link to " + p.src + ": no anchor " + Quoted(p.anchor) + " in " + target.display);
    }
}

// Pages reached by page turning (those with a title; all page files when there is no
// descriptor) and, from them, by links; every other page of the book folder is an orphan.
void Checker::CheckOrphans() {
    std::set<std::string> reached;
    std::deque<std::string> todo;
    auto reach = [&](const std::string& native) {
        if (reached.insert(native).second) todo.push_back(native);
    };
    if (titles_) {
        for (int n = 0; n <= LastPageNumber(*titles_); ++n)
            if (auto found = FindInBook(PageFileName(n)); found && files_.count(*found)) reach(*found);
    } else {
        for (const auto& [native, info] : files_)
            if (info.page) reach(native);
    }
    while (!todo.empty()) {
        const std::string current = todo.front();
        todo.pop_front();
        for (const auto& t : files_.at(current).targets)
            if (reached.insert(t).second) todo.push_back(t);
    }
    for (const auto& [native, info] : files_) {
        if (!info.inBook || info.display.find('/') != std::string::npos || reached.count(native)) continue;
        Add(info.display, 0, FindingLevel::Warning, "orphan-page",
            "no page link and no page turning reaches this page");
    }
}

void Checker::CheckMarker() {
    const auto found = FindInBook(kMarkerPicture);
    const std::string display = found ? Display(*found) : kMarkerPicture;
    if (!found) {
        Add(display, 0, FindingLevel::Warning, "missing-marker",
            "search marker picture missing: search results show no marker");
        return;
    }
    const PictureProbe& probe = Probe(*found);
    if (probe.state != PictureProbe::Loads) {
        Add(display, 0, FindingLevel::Warning, "missing-marker",
            "search marker picture cannot be loaded: search results show no marker");
    } else if (probe.format != "BMP") {
        Add(display, 0, FindingLevel::Note, "non-bmp-picture",
            "search marker picture is " +
                (probe.format.empty() ? std::string("not") : "a " + probe.format + " file, not") +
                " a Windows bitmap: it shows here but not in other readers of the format");
    }
}

CheckReport Checker::Finish() {
    // Descriptor first, then the pages in page order, the other files by name, the marker last.
    auto group = [&](const Finding& f) -> std::pair<int, long> {
        if (f.file == descriptorName_) return {0, 0};
        if (auto n = PageNumberOfName(f.file)) return {1, *n};
        if (SameText(f.file, kMarkerPicture)) return {3, 0};
        return {2, 0};
    };
    std::stable_sort(findings_.begin(), findings_.end(), [&](const Finding& a, const Finding& b) {
        const auto ga = group(a);
        const auto gb = group(b);
        if (ga != gb) return ga < gb;
        if (a.file != b.file) return a.file < b.file;
        return a.line < b.line;
    });
    CheckReport report;
    for (const Finding& f : findings_) {
        switch (f.level) {
            case FindingLevel::Error: ++report.errors; break;
            case FindingLevel::Warning: ++report.warnings; break;
            case FindingLevel::Note: ++report.notes; break;
        }
    }
    report.findings = std::move(findings_);
    return report;
}

CheckReport Checker::Run() {
    std::error_code ec;
    if (!fs::is_directory(fs::path(folder_), ec)) {
        Add(folder_, 0, FindingLevel::Error, "no-book", "no such folder");
        return Finish();
    }
    folder_ = fs::absolute(fs::path(folder_), ec).lexically_normal().string();
    if (folder_.empty() || folder_.back() != '/') folder_ += '/';

    CheckDescriptor();
    CheckPageFiles();
    while (!queue_.empty()) {
        const std::string native = queue_.front();
        queue_.pop_front();
        FileInfo& info = Info(native);
        if (info.analysed) continue;
        // Pages outside the book folder are read for their anchors only; they are not the book's.
        Analyse(info, info.inBook);
    }
    CheckAnchors();
    CheckOrphans();
    CheckMarker();
    return Finish();
}

}  // namespace

CheckReport CheckBook(const std::string& folder) { return Checker(folder).Run(); }

}  // namespace pagivox::shell
