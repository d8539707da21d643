#include "htmlengine/tokenizer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "htmlengine/references.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/text1252.h"

namespace htmlengine {
namespace {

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

constexpr std::array<TagEntry, 52> TagTable{{
    {"HTML", HtmlSym, HtmlEndSym, false},
    {"TITLE", TitleSym, TitleEndSym, false},
    {"BODY", BodySym, BodyEndSym, true},
    {"HEAD", HeadSym, HeadEndSym, false},
    {"B", BSym, BEndSym, false},
    {"I", ISym, IEndSym, false},
    {"H", HeadingSym, HeadingEndSym, true},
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
    {"UL", ULSym, ULEndSym, true},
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
    {"LI", LISym, NoEndTag, true},
    {"P", PSym, NoEndTag, true},
    {"BR", BRSym, NoEndTag, true},
    {"HR", HRSym, NoEndTag, true},
    {"DD", DDSym, NoEndTag, false},
    {"DT", DTSym, NoEndTag, false},
    {"IMG", ImgSym, NoEndTag, true},
    {"BASE", BaseSym, NoEndTag, true},
    {"TR", TRSym, NoEndTag, true},
    {"DIV", DivSym, DivEndSym, true},
    {"FONT", FontSym, FontEndSym, true},
    {"BASEFONT", BaseFontSym, NoEndTag, true},
    {"BIG", BigSym, BigEndSym, false},
    {"SMALL", SmallSym, SmallEndSym, false},
    {"INS", InsSym, InsEndSym, false},
    {"DFN", DfnSym, DfnEndSym, false},
    {"Q", QSym, QEndSym, false},
    {"SUB", SubSym, SubEndSym, false},
    {"SUP", SupSym, SupEndSym, false},
    {"S", SSym, SEndSym, false},
    {"STRIKE", StrikeSym, StrikeEndSym, false},
    {"DEL", DelSym, DelEndSym, false},
}};

struct AttributeEntry {
    std::string_view name;
    int code;
};

constexpr std::array<AttributeEntry, 28> AttributeTable{{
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
    {"SIZE", SizeSy},
    {"NOSHADE", NoShadeSy},
    {"CLEAR", ClearSy},
    {"COLOR", ColorSy},
    {"FACE", FaceSy},
    {"TYPE", TypeSy},
    {"VALUE", ValueSy},
    {"NOWRAP", NoWrapSy},
    {"HEIGHT", HeightSy},
    {"HSPACE", HSpaceSy},
    {"VSPACE", VSpaceSy},
}};

// A numeric reference has at most this many digits; one more and it stays as written.
constexpr std::size_t MaxDecimalDigits = 7;
constexpr std::size_t MaxHexDigits = 6;
constexpr char16_t Replacement = 0xFFFD;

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

constexpr bool IsUpperLetter(char16_t c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsLetter(char16_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool IsDigit(char16_t c) { return c >= '0' && c <= '9'; }
constexpr bool IsHexDigit(char16_t c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
// Text characters by UTF-16 unit: every unit from 256 up is text.
constexpr bool IsTextChar(char16_t c) { return c >= 256 || TextChars[c]; }

// The character of a numeric reference's value: 9, 10, 32-126 and 160 up (not the surrogates,
// at most U+10FFFF) as they are; 128-159 as the Windows-1252 character of that byte, as pages
// written for Windows mean them; every other value U+FFFD.
char32_t NumericReferenceChar(std::uint32_t value) {
    if (value == 9 || value == 10 || (value >= 32 && value <= 126)) return value;
    if (value >= 128 && value <= 159) return platform::CodePoint1252(static_cast<unsigned char>(value));
    if (value >= 160 && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF)) return value;
    return Replacement;
}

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

void TAttributeList::Add(int which, std::int32_t value, std::string text, bool percent) {
    items_.push_back(std::make_unique<TAttribute>(which, value, std::move(text), percent));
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
    // The page is read whole: whether it is UTF-8 depends on all of its bytes.
    if (!platform::files::ReadBookFile(fileName, owned_)) throw platform::EInOutError("Can't locate file: " + fileName);
    Load(owned_, platform::DetectPageEncoding(owned_));
}

THtmlTokenizer::THtmlTokenizer(const char* buffer, std::uint32_t size, std::optional<platform::Encoding> encoding) {
    const std::string_view bytes = buffer ? std::string_view(buffer, size) : std::string_view();
    platform::EncodingInfo info = platform::DetectPageEncoding(bytes);
    if (encoding && *encoding != info.encoding) {
        // The caller knows better (a marked copy whose markers moved the META declaration past
        // the bytes that are examined); a byte-order mark still counts as such.
        info = platform::EncodingInfo{};
        info.encoding = *encoding;
        if (*encoding == platform::Encoding::Utf8 && bytes.substr(0, 3) == "\xEF\xBB\xBF") info.bomLength = 3;
        if (*encoding == platform::Encoding::Utf16LE && bytes.substr(0, 2) == "\xFF\xFE") info.bomLength = 2;
        if (*encoding == platform::Encoding::Utf16BE && bytes.substr(0, 2) == "\xFE\xFF") info.bomLength = 2;
    }
    Load(bytes, info);
}

void THtmlTokenizer::Load(std::string_view bytes, const platform::EncodingInfo& info) {
    encoding_ = info;
    std::string_view text = bytes.substr(std::min(info.bomLength, bytes.size()));
    if (info.encoding == platform::Encoding::Utf16LE || info.encoding == platform::Encoding::Utf16BE) {
        // Read as the same text in UTF-8 (unpaired surrogates and an odd last byte already U+FFFD).
        std::string utf8 = platform::DecodeToUtf8(bytes, info);
        owned_ = std::move(utf8);
        text = owned_;
    }
    utf8_ = info.encoding != platform::Encoding::Windows1252;
    pos_ = reinterpret_cast<const unsigned char*>(text.data());
    end_ = pos_ + text.size();
    // A character 26 ends the input wherever it stands (it is never part of a UTF-8 sequence).
    if (const void* eof = std::memchr(pos_, EofChar, text.size())) end_ = static_cast<const unsigned char*>(eof);
    token_.reserve(MaxTextToken + 8);
}

// A character from 0x80 up: the Windows-1252 table, or one UTF-8 sequence (a byte that belongs to
// none is U+FFFD; a character beyond U+FFFF gives its two UTF-16 halves in turn).
char16_t THtmlTokenizer::DecodeRaw() {
    if (!utf8_) return static_cast<char16_t>(platform::CodePoint1252(*pos_++));
    std::size_t length;
    const char32_t cp = platform::DecodeUtf8At(
        std::string_view(reinterpret_cast<const char*>(pos_), static_cast<std::size_t>(end_ - pos_)), 0, length);
    pos_ += length;
    if (cp < 0x10000) return static_cast<char16_t>(cp);
    pendingLow_ = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    return static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
}

THtmlTokenizer::~THtmlTokenizer() = default;

// --- characters ---

void THtmlTokenizer::ReadChar() {
    char16_t c;
    if (hasPushed_) {
        c = pushedChar_;
        hasPushed_ = false;
    } else {
        c = RawChar();
    }
    if (c == '\r' || c == '\n') {
        // CR LF, LF CR and a lone LF are all one CR.
        char16_t partner = c == '\r' ? '\n' : '\r';
        char16_t next = RawChar();
        if (next != partner) {
            pushedChar_ = next;
            hasPushed_ = true;
        }
        c = '\r';
    }
    const bool tab = c == '\t';
    if (tab && !keepTabs_) c = ' ';
    SetCh(c);
    tabRead_ = tab && !keepTabs_;
    // The end inside a comment is remembered, not thrown here, so the symbol being read is
    // finished and returned first.
    if (c == EofChar && inComment_) openCommentAtEnd_ = true;
}

void THtmlTokenizer::NextCharSlow() {
    for (;;) {
        ReadChar();
        if (ch_ != '<') return;
        char16_t next = RawChar();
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
        token_ = ch_;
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
        // The level digit comes first; the heading's own attributes (ALIGN) follow it.
        headingLevel_ = static_cast<int>(ch_ - '0');
        NextChar();
    }
    if (keep) attributes_.Clear();
    while (ReadAttribute(keep)) {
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
    std::string text;
    std::int32_t number = 0;
    bool percent = false;
    if (uch_ == '=') {
        NextChar();
        SkipSpaces();
        if (ch_ == '"' || ch_ == '\'') {
            // A ">" ends the value and is left to end the tag.
            char16_t quote = ch_;
            NextChar();
            while (ch_ != quote && ch_ != '>' && ch_ != EofChar) {
                // A tab read inside preformatted text is a space here, as everywhere in a tag.
                if (ch_ != '\r') value_ += ch_ == '\t' ? u' ' : ch_;
                NextChar();
            }
            if (ch_ == quote) NextChar();
            text = platform::Utf16ToUtf8(value_);
            number = QuotedNumber(text);
            percent = number != 0 && text.back() == '%';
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
            if (ch_ == '%') {
                percent = true;
                NextChar();
            }
            if (!ToInt32(digits, number)) number = 0;
        } else {
            while (ch_ != ' ' && ch_ != '\t' && ch_ != '\r' && ch_ != '>' && ch_ != EofChar) {
                value_ += ch_;
                NextChar();
            }
            text = platform::Utf16ToUtf8(value_);
        }
    }
    if (keep) attributes_.Add(which, number, std::move(text), percent);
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
        token_ = u"&";
    }
}

// "&#" and 1-7 decimal digits, or "&#x" and 1-6 hex digits, ended by ";". Anything else stays as
// written, and the character that ended it is read normally; "&#;" keeps its ";".
void THtmlTokenizer::ReadNumericEntity() {
    std::u16string written = u"&#";
    bool hex = false;
    if (ch_ == 'x' || ch_ == 'X') {
        hex = true;
        written += ch_;
        NextChar();
    }
    const std::size_t max = hex ? MaxHexDigits : MaxDecimalDigits;
    std::uint32_t value = 0;
    std::size_t digits = 0;
    for (;;) {
        if (ch_ == ';') {
            NextChar();
            if (digits == 0) {
                token_ = written + u";";
                return;
            }
            platform::AppendUtf16(token_, NumericReferenceChar(value));
            return;
        }
        if (!(hex ? IsHexDigit(ch_) : IsDigit(ch_))) break;
        const char16_t c = ch_;
        const std::uint32_t d = IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
        value = value * (hex ? 16 : 10) + d;
        written += c;
        ++digits;
        NextChar();
        if (digits > max) break;
    }
    token_ = written;
}

// "&", a letter, then letters and digits up to the longest name, ended by ";". A name of the table
// gives its character; an unknown name stays as written with its ";"; anything else stays as
// written and the character that ended it is read normally.
void THtmlTokenizer::ReadNamedEntity() {
    std::u16string name;
    while (IsLetter(ch_) || IsDigit(ch_) || ch_ == ';') {
        if (ch_ == ';') {
            NextChar();
            if (const char32_t code = FindNamedReference(name)) {
                platform::AppendUtf16(token_, code);
            } else {
                token_ = u"&";
                token_ += name;
                token_ += u';';
            }
            return;
        }
        name += ch_;
        NextChar();
        if (name.size() > MaxReferenceName) break;
    }
    token_ = u"&";
    token_ += name;
}

bool THtmlTokenizer::ReadText() {
    // The second half of a surrogate pair always joins the first, so no symbol ends inside one.
    while ((token_.size() < MaxTextToken || (ch_ >= 0xDC00 && ch_ <= 0xDFFF)) && IsTextChar(ch_)) {
        if (ch_ == ' ' || ch_ == '\r') {
            // Each run of white space becomes one space.
            token_ += u' ';
            SkipSpaces();
        } else {
            token_ += ch_;
            if (!hasPushed_ && !pendingLow_) {
                // The characters after it that need no folding come straight from the buffer:
                // ASCII, and in a Windows-1252 page every byte from 0x80 up but 255.
                const unsigned char* p = pos_;
                const std::size_t room = token_.size() < MaxTextToken ? MaxTextToken - token_.size() : 0;
                const unsigned char* stop = p + std::min<std::size_t>(room, static_cast<std::size_t>(end_ - p));
                if (utf8_) {
                    for (; p < stop && *p < 0x80 && PlainTextChars[*p]; ++p) token_ += static_cast<char16_t>(*p);
                } else {
                    for (; p < stop && (*p < 0x80 ? PlainTextChars[*p] : *p != 0xFF); ++p)
                        token_ += static_cast<char16_t>(platform::CodePoint1252(*p));
                }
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
