#include "htmlengine/tokenizer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/files.h"

namespace htmlengine {
namespace {

constexpr std::size_t FileBufferSize = std::size_t{64} * 1024;
// Tag names are letters only; only the first 150 are kept (no tag of the table is that long,
// so a longer name is simply unrecognised).
constexpr std::size_t MaxTagName = 150;
constexpr int NoEndTag = -1;

struct TagEntry {
    std::string_view name;
    int start;
    int end;  // NoEndTag: the end tag reads as an unrecognised tag
    bool keep;
};

constexpr std::array<TagEntry, 39> TagTable{{
    {"HTML", HtmlSym, HtmlEndSym, false},
    {"TITLE", TitleSym, TitleEndSym, false},
    {"BODY", BodySym, BodyEndSym, true},
    {"HEAD", HeadSym, HeadEndSym, false},
    {"B", BSym, BEndSym, false},
    {"I", ISym, IEndSym, false},
    {"H", HeadingSym, HeadingEndSym, false},
    {"EM", EmSym, EmEndSym, false},
    {"STRONG", StrongSym, StrongEndSym, false},
    {"U", USym, UEndSym, false},
    {"CITE", CiteSym, CiteEndSym, false},
    {"VAR", VarSym, VarEndSym, false},
    {"TT", TTSym, TTEndSym, false},
    {"CODE", CodeSym, CodeEndSym, false},
    {"KBD", KbdSym, KbdEndSym, false},
    {"SAMP", SampSym, SampEndSym, false},
    {"OL", OLSym, OLEndSym, true},
    {"UL", ULSym, ULEndSym, false},
    {"DIR", DirSym, DirEndSym, false},
    {"MENU", MenuSym, MenuEndSym, false},
    {"DL", DLSym, DLEndSym, false},
    {"A", ASym, AEndSym, true},
    {"ADDRESS", AddressSym, AddressEndSym, false},
    {"BLOCKQUOTE", BlockQuoteSym, BlockQuoteEndSym, false},
    {"PRE", PreSym, PreEndSym, false},
    {"CENTER", CenterSym, CenterEndSym, false},
    {"TABLE", TableSym, TableEndSym, true},
    {"TD", TDSym, TDEndSym, true},
    {"TH", THSym, THEndSym, true},
    {"CAPTION", CaptionSym, CaptionEndSym, true},
    {"LI", LISym, NoEndTag, false},
    {"P", PSym, NoEndTag, false},
    {"BR", BRSym, NoEndTag, false},
    {"HR", HRSym, NoEndTag, false},
    {"DD", DDSym, NoEndTag, false},
    {"DT", DTSym, NoEndTag, false},
    {"IMG", ImgSym, NoEndTag, true},
    {"BASE", BaseSym, NoEndTag, true},
    {"TR", TRSym, NoEndTag, true},
}};

struct AttributeEntry {
    std::string_view name;
    int code;
};

constexpr std::array<AttributeEntry, 17> AttributeTable{{
    {"HREF", HrefSy},
    {"NAME", NameSy},
    {"SRC", SrcSy},
    {"ALT", AltSy},
    {"ALIGN", AlignSy},
    {"TEXT", TextSy},
    {"BGCOLOR", BgColorSy},
    {"LINK", LinkSy},
    {"BACKGROUND", BackgroundSy},
    {"COLSPAN", ColSpanSy},
    {"ROWSPAN", RowSpanSy},
    {"BORDER", BorderSy},
    {"CELLPADDING", CellPaddingSy},
    {"CELLSPACING", CellSpacingSy},
    {"VALIGN", VAlignSy},
    {"WIDTH", WidthSy},
    {"START", StartSy},
}};

// Named character references, compared with exact letter case. The first four give fixed
// characters; the others give codes 192 to 255 in order. The two empty names stand for 215 and
// 247, which have no name (no reference has an empty name, so they never match).
struct EntityEntry {
    std::string_view name;
    unsigned char code;
};

constexpr std::array<std::string_view, 64> Latin1Names{
    "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",
    "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
    "Ouml",   "",       "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave",
    "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",
    "igrave", "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",
    "",       "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

constexpr std::array<EntityEntry, 68> MakeEntityTable() {
    std::array<EntityEntry, 68> table{};
    table[0] = {"amp", '&'};
    table[1] = {"lt", '<'};
    table[2] = {"gt", '>'};
    table[3] = {"quot", '"'};
    for (std::size_t i = 0; i < Latin1Names.size(); ++i)
        table[4 + i] = {Latin1Names[i], static_cast<unsigned char>(192 + i)};
    return table;
}
constexpr std::array<EntityEntry, 68> EntityTable = MakeEntityTable();
static_assert(EntityTable[27].code == 215 && EntityTable[27].name.empty());
static_assert(EntityTable[59].code == 247 && EntityTable[59].name.empty());
static_assert(EntityTable[67].code == 255 && EntityTable[67].name == "yuml");

constexpr std::size_t MaxEntityName = 6;
constexpr std::size_t MaxEntityDigits = 3;

// Characters that a text symbol collects: CR, space to "%", "'" to ";", "=", "?" to 254. It stops
// at "&", "<", ">", 255 and the control characters other than CR.
constexpr std::array<bool, 256> MakeTextChars() {
    std::array<bool, 256> t{};
    t['\r'] = true;
    for (int c = 0x20; c <= 0x25; ++c) t[c] = true;
    for (int c = 0x27; c <= 0x3B; ++c) t[c] = true;
    t['='] = true;
    for (int c = 0x3F; c <= 0xFE; ++c) t[c] = true;
    return t;
}
constexpr std::array<bool, 256> TextChars = MakeTextChars();

// Text characters that the reader gives unchanged and that text keeps as they are (white space
// is folded, so it is not among them).
constexpr std::array<bool, 256> MakePlainTextChars() {
    std::array<bool, 256> t = MakeTextChars();
    t['\r'] = false;
    t[' '] = false;
    return t;
}
constexpr std::array<bool, 256> PlainTextChars = MakePlainTextChars();

constexpr bool IsUpperLetter(unsigned char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Names in the tables are short: a plain loop beats a library compare call.
constexpr bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

const TagEntry* FindTag(std::string_view name) {
    if (name.empty()) return nullptr;
    for (const TagEntry& tag : TagTable)
        if (SameName(tag.name, name)) return &tag;
    return nullptr;
}

int FindAttributeCode(std::string_view name) {
    if (name.empty()) return UnknownSy;
    for (const AttributeEntry& attr : AttributeTable)
        if (SameName(attr.name, name)) return attr.code;
    return UnknownSy;
}

const EntityEntry* FindEntity(std::string_view name) {
    for (const EntityEntry& entity : EntityTable)
        if (!entity.name.empty() && SameName(entity.name, name)) return &entity;
    return nullptr;
}

// The value of an optional "-" followed by decimal digits; none when the text is anything else
// or does not fit 32 bits.
bool ToInt32(std::string_view text, std::int32_t& value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    if (i == text.size()) return false;
    std::int64_t n = 0;
    for (; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (!IsDigit(c)) return false;
        n = n * 10 + (c - '0');
        if (n > std::int64_t{1} << 31) return false;
    }
    if (negative) n = -n;
    if (n > INT32_MAX || n < INT32_MIN) return false;
    value = static_cast<std::int32_t>(n);
    return true;
}

// A quoted value counts as a number too when its whole text is an optional "-", digits and an
// optional "%"; quoted numbers are how most pages write table widths and spans.
std::int32_t QuotedNumber(std::string_view text) {
    if (!text.empty() && text.back() == '%') text.remove_suffix(1);
    std::int32_t value = 0;
    return ToInt32(text, value) ? value : 0;
}

std::string LowerCut9(const std::string& text) {
    std::string s = text.substr(0, 9);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

}  // namespace

// --- attributes ---

bool KeepsAttributes(int symbol) {
    for (const TagEntry& tag : TagTable)
        if (tag.start == symbol) return tag.keep;
    return false;
}

TAttributeList::TAttributeList(const TAttributeList& other) {
    items_.reserve(other.items_.size());
    for (const auto& a : other.items_) items_.push_back(std::make_unique<TAttribute>(*a));
}

TAttributeList& TAttributeList::operator=(const TAttributeList& other) {
    if (this != &other) {
        TAttributeList copy(other);
        items_ = std::move(copy.items_);
    }
    return *this;
}

void TAttributeList::Add(int which, std::int32_t value, std::string text) {
    items_.push_back(std::make_unique<TAttribute>(which, value, std::move(text)));
}

TAttribute* TAttributeList::Find(int which) const {
    for (const auto& a : items_)
        if (a->Which == which) return a.get();
    return nullptr;
}

bool ParseColor(TAttribute& attribute, platform::TColor& color) {
    if (attribute.Text.empty()) return false;
    std::size_t hash = attribute.Text.find('#');
    if (hash != std::string::npos) attribute.Text.erase(hash, 1);
    const std::string& hex = attribute.Text;
    if (hex.empty()) return false;
    std::uint64_t n = 0;
    for (char ch : hex) {
        int digit;
        if (ch >= '0' && ch <= '9')
            digit = ch - '0';
        else if (ch >= 'A' && ch <= 'F')
            digit = ch - 'A' + 10;
        else if (ch >= 'a' && ch <= 'f')
            digit = ch - 'a' + 10;
        else
            return false;
        n = n * 16 + static_cast<std::uint64_t>(digit);
        if (n > 0xFFFFFFFFu) return false;
    }
    // RRGGBB as written; the colour value keeps red in the low byte.
    auto rgb = static_cast<std::uint32_t>(n);
    color = static_cast<platform::TColor>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
    return true;
}

int AlignAttribute(const TAttributeList& attributes) {
    const TAttribute* align = attributes.Find(AlignSy);
    if (!align) return 0;
    std::string s = LowerCut9(align->Text);
    if (s == "left") return 1;
    if (s == "center") return 2;
    if (s == "right") return 3;
    return 0;
}

int VAlignAttribute(const TAttributeList& attributes, int def) {
    const TAttribute* valign = attributes.Find(VAlignSy);
    if (!valign) return def;
    std::string s = LowerCut9(valign->Text);
    if (s == "top") return 0;
    if (s == "middle") return 1;
    if (s == "bottom") return 2;
    return def;
}

// --- source ---

THtmlTokenizer::THtmlTokenizer(const std::string& fileName) {
    // Only regular files: a folder is no page, and a named pipe would block the reader for good.
    if (const int fd = platform::files::OpenBookFile(fileName); fd >= 0) {
        file_ = ::fdopen(fd, "rb");
        if (!file_) ::close(fd);
    }
    if (!file_) throw platform::EInOutError("Can't locate file: " + fileName);
    fileName_ = fileName;
    fileBuffer_ = std::make_unique<unsigned char[]>(FileBufferSize);
    pos_ = end_ = fileBuffer_.get();
    token_.reserve(MaxTextToken + 8);
}

THtmlTokenizer::THtmlTokenizer(const char* buffer, std::uint32_t size) {
    if (buffer && size > 0) {
        pos_ = reinterpret_cast<const unsigned char*>(buffer);
        end_ = pos_ + size;
        // A character 26 ends the input wherever it stands.
        if (const void* eof = std::memchr(pos_, EofChar, size)) end_ = static_cast<const unsigned char*>(eof);
    }
    token_.reserve(MaxTextToken + 8);
}

THtmlTokenizer::~THtmlTokenizer() {
    if (file_) std::fclose(file_);
}

unsigned char THtmlTokenizer::RefillRaw() {
    if (file_ && !atEnd_) {
        std::size_t n = std::fread(fileBuffer_.get(), 1, FileBufferSize, file_);
        if (n == 0) {
            atEnd_ = true;
            // A failed read is not the end of the page: what follows would be lost unnoticed.
            if (std::ferror(file_)) throw platform::EInOutError("Can't locate file: " + fileName_);
        } else {
            pos_ = fileBuffer_.get();
            end_ = pos_ + n;
            if (const void* eof = std::memchr(pos_, EofChar, n)) {
                end_ = static_cast<const unsigned char*>(eof);
                atEnd_ = true;
            }
            if (pos_ < end_) return *pos_++;
        }
    }
    return EofChar;
}

// --- characters ---

void THtmlTokenizer::ReadChar() {
    unsigned char c;
    if (hasPushed_) {
        c = pushedChar_;
        hasPushed_ = false;
    } else {
        c = RawChar();
    }
    if (c == '\r' || c == '\n') {
        // CR LF, LF CR and a lone LF are all one CR.
        unsigned char partner = c == '\r' ? '\n' : '\r';
        unsigned char next = RawChar();
        if (next != partner) {
            pushedChar_ = next;
            hasPushed_ = true;
        }
        c = '\r';
    } else if (c == '\t') {
        c = ' ';
    }
    SetCh(c);
    // The end inside a comment is remembered, not thrown here, so the symbol being read is
    // finished and returned first.
    if (c == EofChar && inComment_) openCommentAtEnd_ = true;
}

void THtmlTokenizer::NextCharSlow() {
    for (;;) {
        ReadChar();
        if (ch_ != '<') return;
        unsigned char next = RawChar();
        if (next != '!') {
            pushedChar_ = next;
            hasPushed_ = true;
            return;
        }
        SkipComment();
        if (ch_ == EofChar) return;
    }
}

void THtmlTokenizer::SkipComment() {
    // Every "<!" ... ">" construct ends at its first ">".
    inComment_ = true;
    do {
        ReadChar();
    } while (ch_ != '>' && ch_ != EofChar);
    inComment_ = false;
}

// --- symbols ---

void THtmlTokenizer::NextSymbol() {
    if (openCommentAtEnd_) throw platform::EParseError("Open Comment at End of HTML File");
    token_.clear();
    if (ch_ == EofChar) {
        symbol_ = EofSym;
    } else if (ch_ == '<') {
        ReadTag();
    } else if (ch_ == '&') {
        ReadEntity();
    } else if (!ReadText()) {
        symbol_ = OtherCharSym;
        token_ = static_cast<char>(ch_);
        NextChar();
    }
}

void THtmlTokenizer::ReadTag() {
    NextChar();
    bool endTag = false;
    if (uch_ == '/') {
        endTag = true;
        NextChar();
    }
    symbol_ = UnknownTagSym;
    // White space after "<" or a digit ends the name, so "< B>" is unrecognised and "H2" is H.
    name_.clear();
    while (IsUpperLetter(uch_)) {
        if (name_.size() < MaxTagName) name_ += static_cast<char>(uch_);
        NextChar();
    }
    bool keep = false;
    if (const TagEntry* tag = FindTag(name_)) {
        if (!endTag) {
            symbol_ = tag->start;
            keep = tag->keep;
        } else if (tag->end != NoEndTag) {
            symbol_ = tag->end;
        }
    }
    SkipSpaces();
    headingLevel_ = 0;
    if ((symbol_ == HeadingSym || symbol_ == HeadingEndSym) && ch_ >= '1' && ch_ <= '6') {
        // A heading tag's own attributes (ALIGN ...) are skipped with the rest of the tag.
        headingLevel_ = ch_ - '0';
        NextChar();
    } else {
        if (keep) attributes_.Clear();
        while (ReadAttribute(keep)) {
        }
    }
    while (ch_ != '>' && ch_ != EofChar) NextChar();
    NextChar();
}

bool THtmlTokenizer::ReadAttribute(bool keep) {
    SkipSpaces();
    if (!IsUpperLetter(uch_)) return false;
    name_.clear();
    while (IsUpperLetter(uch_)) {
        name_ += static_cast<char>(uch_);
        NextChar();
    }
    int which = FindAttributeCode(name_);
    SkipSpaces();
    value_.clear();
    std::int32_t number = 0;
    if (uch_ == '=') {
        NextChar();
        SkipSpaces();
        if (ch_ == '"' || ch_ == '\'') {
            // A ">" ends the value and is left to end the tag.
            unsigned char quote = ch_;
            NextChar();
            while (ch_ != quote && ch_ != '>' && ch_ != EofChar) {
                if (ch_ != '\r') value_ += static_cast<char>(ch_);
                NextChar();
            }
            if (ch_ == quote) NextChar();
            number = QuotedNumber(value_);
        } else if (ch_ == '-' || IsDigit(ch_)) {
            // An unquoted value that starts like a number is only a number: "12.htm" gives 12 and
            // the rest is read as further attribute names.
            std::string digits;
            if (ch_ == '-') {
                digits += '-';
                NextChar();
            }
            while (IsDigit(ch_)) {
                digits += static_cast<char>(ch_);
                NextChar();
            }
            SkipSpaces();
            if (ch_ == '%') NextChar();
            if (!ToInt32(digits, number)) number = 0;
        } else {
            while (ch_ != ' ' && ch_ != '\r' && ch_ != '>' && ch_ != EofChar) {
                value_ += static_cast<char>(ch_);
                NextChar();
            }
        }
    }
    if (keep) attributes_.Add(which, number, value_);
    return true;
}

void THtmlTokenizer::ReadEntity() {
    symbol_ = TextSym;
    NextChar();
    if (ch_ == '#') {
        NextChar();
        ReadNumericEntity();
    } else if (IsLetter(ch_)) {
        ReadNamedEntity();
    } else {
        // A lone "&" is text; the character after it is read normally.
        token_ = "&";
    }
}

void THtmlTokenizer::ReadNumericEntity() {
    std::string digits;
    while (IsDigit(ch_) || ch_ == ';') {
        if (ch_ == ';') {
            NextChar();
            if (digits.empty()) {
                token_ = "&#;";
                return;
            }
            int value = std::stoi(digits);
            bool shown = value == 9 || value == 10 || (value >= 32 && value <= 255);
            token_ = static_cast<char>(shown ? value : 1);
            return;
        }
        digits += static_cast<char>(ch_);
        NextChar();
        // Four digits are never a reference: they stay as written.
        if (digits.size() > MaxEntityDigits) break;
    }
    token_ = "&#";
    token_ += digits;
}

void THtmlTokenizer::ReadNamedEntity() {
    std::string name;
    while (IsLetter(ch_) || ch_ == ';') {
        if (ch_ == ';') {
            NextChar();
            if (const EntityEntry* entity = FindEntity(name)) {
                token_ = static_cast<char>(entity->code);
            } else {
                token_ = "&";
                token_ += name;
                token_ += ';';
            }
            return;
        }
        name += static_cast<char>(ch_);
        NextChar();
        if (name.size() > MaxEntityName) break;
    }
    token_ = "&";
    token_ += name;
}

bool THtmlTokenizer::ReadText() {
    while (token_.size() < MaxTextToken && TextChars[ch_]) {
        if (ch_ == ' ' || ch_ == '\r') {
            // Each run of white space becomes one space.
            token_ += ' ';
            SkipSpaces();
        } else {
            token_ += static_cast<char>(ch_);
            if (!hasPushed_) {
                // The characters after it that need no folding come straight from the buffer.
                const unsigned char* start = pos_;
                std::size_t room = MaxTextToken - token_.size();
                const unsigned char* stop = start + std::min<std::size_t>(room, static_cast<std::size_t>(end_ - start));
                const unsigned char* p = start;
                while (p < stop && PlainTextChars[*p]) ++p;
                token_.append(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p - start));
                pos_ = p;
            }
            NextChar();
        }
    }
    if (token_.empty()) return false;
    symbol_ = TextSym;
    return true;
}

}  // namespace htmlengine
