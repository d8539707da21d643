#pragma once
// The HTML tokenizer: turns one page into symbols (tags with their attributes, runs of text,
// character references, single stray characters).
//
// The page's bytes are decoded first, in the encoding platform/encoding decides for them
// (Windows-1252, UTF-8, UTF-16), into UTF-16 text; the tokenizer reads that text. A character
// reader folds line ends (CR LF, LF CR and a lone LF become one CR), turns TAB into a space
// (inside preformatted text the parser asks for tabs as they are) and makes every "<!" ... ">"
// construct vanish before tags are read; a symbol reader on top of it recognises tags,
// attributes and entities. One THtmlTokenizer serves one parse.
//
// Text symbols (Token()) are UTF-16, as section text is; attribute values are UTF-8. U+00FF
// behaves as the byte 255 of the format did (it stops text, since sections mark pictures with it).
//
// Use: construct it on a file or a memory buffer, call NextChar once to load the first
// character, then NextSymbol until Symbol() is EofSym. After each NextSymbol, Symbol(), Token(),
// Attributes() and HeadingLevel() describe the symbol read; Ch()/UCh() hold the character that
// follows it.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/color.h"
#include "platform/encoding.h"

namespace htmlengine {

// Symbol codes. Start and end tags of the tag table, then the other symbols.
enum HtmlSymbol : int {
    HtmlSym = 0,
    TitleSym = 1,
    BodySym = 2,
    HeadSym = 3,
    PSym = 4,
    BSym = 5,
    BEndSym = 6,
    ISym = 7,
    IEndSym = 8,
    HtmlEndSym = 9,
    TitleEndSym = 10,
    BodyEndSym = 11,
    HeadEndSym = 12,
    BRSym = 13,
    HeadingSym = 14,     // H1..H6; the level is in HeadingLevel()
    HeadingEndSym = 15,  // /H1../H6
    EmSym = 16,
    EmEndSym = 17,
    StrongSym = 18,
    StrongEndSym = 19,
    USym = 20,
    UEndSym = 21,
    HRSym = 22,
    CiteSym = 23,
    VarSym = 24,
    CiteEndSym = 25,
    VarEndSym = 26,
    BaseSym = 27,
    TTSym = 28,
    CodeSym = 29,
    KbdSym = 30,
    SampSym = 31,
    TTEndSym = 32,
    CodeEndSym = 33,
    KbdEndSym = 34,
    SampEndSym = 35,
    OLSym = 36,
    OLEndSym = 37,
    LISym = 38,
    ULSym = 39,
    ULEndSym = 40,
    DirSym = 41,
    DirEndSym = 42,
    MenuSym = 43,
    MenuEndSym = 44,
    DLSym = 45,
    DLEndSym = 46,
    DDSym = 47,
    DTSym = 48,
    AddressSym = 49,
    AddressEndSym = 50,
    BlockQuoteSym = 51,
    BlockQuoteEndSym = 52,
    PreSym = 53,
    PreEndSym = 54,
    ImgSym = 55,
    CenterSym = 56,
    CenterEndSym = 57,
    UnknownAttrSym = 58,  // also the attribute code of an unrecognised attribute name
    ASym = 59,
    AEndSym = 60,
    OtherCharSym = 66,   // one character that is neither text nor markup; Token() holds it
    UnknownTagSym = 68,  // a tag not in the table (its attributes are read and dropped)
    TextSym = 69,        // text or a character reference; Token() holds it
    EofSym = 70,         // end of input
    TableSym = 74,
    TableEndSym = 75,
    TDSym = 76,
    TDEndSym = 77,
    TRSym = 78,
    THSym = 79,
    THEndSym = 80,
    CaptionSym = 88,
    CaptionEndSym = 89,
    DivSym = 91,
    DivEndSym = 92,
    FontSym = 93,
    FontEndSym = 94,
    BaseFontSym = 95,
    BigSym = 96,
    BigEndSym = 97,
    SmallSym = 98,
    SmallEndSym = 99,
    InsSym = 100,
    InsEndSym = 101,
    DfnSym = 102,
    DfnEndSym = 103,
    QSym = 104,
    QEndSym = 105,
    SubSym = 106,
    SubEndSym = 107,
    SupSym = 108,
    SupEndSym = 109,
    SSym = 110,
    SEndSym = 111,
    StrikeSym = 112,
    StrikeEndSym = 113,
    DelSym = 114,
    DelEndSym = 115,
    LastTagSym = DelEndSym,
};

// Attribute codes (TAttribute::Which). Shared with the table and picture classes.
enum AttributeCode : int {
    UnknownSy = 58,  // a name not in the attribute table; the attribute is still stored
    HrefSy = 61,
    NameSy = 62,
    SrcSy = 63,
    AltSy = 64,
    AlignSy = 65,
    TextSy = 69,
    LinkSy = 71,
    BgColorSy = 72,
    BackgroundSy = 73,
    ColSpanSy = 81,
    RowSpanSy = 82,
    BorderSy = 83,
    CellPaddingSy = 84,
    CellSpacingSy = 85,
    VAlignSy = 86,
    WidthSy = 87,
    StartSy = 90,
    SizeSy = 91,
    NoShadeSy = 92,
    ClearSy = 93,
    ColorSy = 94,
    FaceSy = 95,
    TypeSy = 120,
    ValueSy = 121,
    NoWrapSy = 96,
    HeightSy = 130,
    HSpaceSy = 131,
    VSpaceSy = 132,
};

// Character 26: what the reader gives at the end of input (and what a 26 in the input means).
constexpr char16_t EofChar = 26;
constexpr char16_t CrChar = 13;

// One attribute of a tag. Value is the number when the value was written as a number (also a
// quoted number such as "50%"), else 0; Text is the value as written (UTF-8) when it was not an
// unquoted number, else empty. Percent: the number was followed by "%" (WIDTH=50%, "50%"), which
// an unquoted value does not keep in its Text.
struct TAttribute {
    int Which = UnknownSy;
    std::int32_t Value = 0;
    std::string Text;
    bool Percent = false;

    TAttribute() = default;
    TAttribute(int which, std::int32_t value, std::string text, bool percent = false)
        : Which(which), Value(value), Text(std::move(text)), Percent(percent) {}
};

// The attributes of one tag, in tag order. Owns its attributes; copying copies them.
class TAttributeList {
public:
    TAttributeList() = default;
    TAttributeList(const TAttributeList& other);
    TAttributeList& operator=(const TAttributeList& other);
    TAttributeList(TAttributeList&&) noexcept = default;
    TAttributeList& operator=(TAttributeList&&) noexcept = default;

    // Destroys every attribute and empties the list.
    void Clear() { items_.clear(); }
    void Add(int which, std::int32_t value, std::string text, bool percent = false);
    // The first attribute with that code, in tag order; nullptr when there is none.
    TAttribute* Find(int which) const;
    bool Find(int which, TAttribute*& attribute) const {
        attribute = Find(which);
        return attribute != nullptr;
    }
    int Count() const { return static_cast<int>(items_.size()); }
    TAttribute& operator[](int index) const { return *items_[static_cast<std::size_t>(index)]; }

    // Iteration over the attributes (as TAttribute&), in tag order.
    class const_iterator {
    public:
        using Base = std::vector<std::unique_ptr<TAttribute>>::const_iterator;
        explicit const_iterator(Base it) : it_(it) {}
        TAttribute& operator*() const { return **it_; }
        TAttribute* operator->() const { return it_->get(); }
        const_iterator& operator++() {
            ++it_;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return it_ == o.it_; }
        bool operator!=(const const_iterator& o) const { return it_ != o.it_; }

    private:
        Base it_;
    };
    const_iterator begin() const { return const_iterator(items_.begin()); }
    const_iterator end() const { return const_iterator(items_.end()); }

private:
    std::vector<std::unique_ptr<TAttribute>> items_;
};

// True for the start-tag symbols whose attributes are kept in Attributes() (BODY, OL, UL, LI, A,
// TABLE, TD, TH, CAPTION, IMG, BASE, TR, and the blocks that take an ALIGN or a size: P, H, HR,
// BR, DIV; FONT, BASEFONT).
bool KeepsAttributes(int symbol);

// The colour an attribute's text names as a hexadecimal RRGGBB ("#FFFFCC", "FFFFCC"), turned
// into 00BBGGRR. The first "#" is deleted from the attribute's text itself. False (and `color`
// untouched) when the attribute has no text or the text is not a hexadecimal number, so colour
// names and unquoted numbers give no colour.
bool ParseColor(TAttribute& attribute, platform::TColor& color);
// ALIGN of the list, lower-cased: "left" 1, "center" 2, "right" 3; anything else or none 0.
int AlignAttribute(const TAttributeList& attributes);
// VALIGN of the list, lower-cased: "top" 0, "middle" 1, "bottom" 2; anything else or none: def.
int VAlignAttribute(const TAttributeList& attributes, int def);

class THtmlTokenizer {
public:
    // Reads the file at the native path. Throws platform::EInOutError ("Can't locate file: " +
    // fileName) when it cannot be read.
    explicit THtmlTokenizer(const std::string& fileName);
    // Reads `size` bytes at `buffer`, in the encoding detected for them or in `encoding` when
    // given (a marked copy keeps the encoding of its page).
    THtmlTokenizer(const char* buffer, std::uint32_t size, std::optional<platform::Encoding> encoding = std::nullopt);
    ~THtmlTokenizer();
    THtmlTokenizer(const THtmlTokenizer&) = delete;
    THtmlTokenizer& operator=(const THtmlTokenizer&) = delete;

    // How the page's bytes were read.
    const platform::EncodingInfo& EncodingUsed() const { return encoding_; }

    // Inside preformatted text the parser takes a TAB as it stands (Ch() is '\t') to move to the
    // next tab stop; elsewhere a TAB is a space. Switching back turns a current TAB into a space.
    void SetKeepTabs(bool keep) {
        keepTabs_ = keep;
        if (!keep && ch_ == '\t') {
            SetCh(' ');
            tabRead_ = true;
        } else if (keep && ch_ == ' ' && tabRead_) {
            SetCh('\t');  // the character after <PRE> was read before the parser asked
        }
    }

    // The next character, with line ends folded, TAB as space and comments removed. At the end
    // of input Ch() is EofChar from then on.
    void NextChar() {
        // Most characters need no folding: take them straight from the buffer.
        if (!hasPushed_ && !pendingLow_ && pos_ < end_) {
            const unsigned char c = *pos_;
            if (c >= 0x20 ? c < 0x80 && c != '<' : (c != '\r' && c != '\n' && c != '\t')) {
                ++pos_;
                SetCh(c);
                return;
            }
        }
        NextCharSlow();
    }
    // While Ch() is space, TAB or CR: NextChar.
    void SkipSpaces() {
        while (ch_ == ' ' || ch_ == '\t' || ch_ == '\r') NextChar();
    }
    // Reads one symbol. A page that ends inside a comment: the symbol being read when the end
    // was met is still returned; the NextSymbol after it throws platform::EParseError
    // ("Open Comment at End of HTML File"), and so does every later one.
    void NextSymbol();

    char16_t Ch() const { return ch_; }
    char16_t UCh() const { return uch_; }
    int Symbol() const { return symbol_; }
    // The text of a TextSym or OtherCharSym symbol (a text symbol holds at most 100 UTF-16
    // units; longer text comes as several symbols); empty for tags.
    const std::u16string& Token() const { return token_; }
    // The attributes of the last tag that keeps them (see KeepsAttributes).
    TAttributeList& Attributes() { return attributes_; }
    const TAttributeList& Attributes() const { return attributes_; }
    // The digit 1-6 written right after an H tag name; 0 otherwise (reset at every tag).
    int HeadingLevel() const { return headingLevel_; }
    bool InComment() const { return inComment_; }

    int AlignAttribute() const { return htmlengine::AlignAttribute(attributes_); }
    int VAlignAttribute(int def) const { return htmlengine::VAlignAttribute(attributes_, def); }

    static constexpr int MaxTextToken = 100;

private:
    void Load(std::string_view bytes, const platform::EncodingInfo& info);
    // The next UTF-16 unit of the source.
    char16_t RawChar() {
        if (pendingLow_) {
            const char16_t low = pendingLow_;
            pendingLow_ = 0;
            return low;
        }
        if (pos_ < end_) {
            if (*pos_ < 0x80) return *pos_++;
            return DecodeRaw();
        }
        return EofChar;
    }
    char16_t DecodeRaw();
    void NextCharSlow();
    void ReadChar();
    void SetCh(char16_t c) {
        ch_ = c;
        tabRead_ = false;
        uch_ = (c >= 'a' && c <= 'z') ? static_cast<char16_t>(c - 32) : c;
    }
    void SkipComment();
    void ReadTag();
    bool ReadAttribute(bool keep);
    void ReadEntity();
    void ReadNumericEntity();
    void ReadNamedEntity();
    bool ReadText();

    // The page's bytes, up to its first character 26, in Windows-1252 or UTF-8 (a UTF-16 page is
    // turned into UTF-8 first; the buffer of a page in memory is read where it is): [pos_, end_)
    // is what is left to read. Characters are decoded as they are read, so no decoded copy of
    // the page is made.
    std::string owned_;
    const unsigned char* pos_ = nullptr;
    const unsigned char* end_ = nullptr;
    bool utf8_ = false;
    char16_t pendingLow_ = 0;  // the second half of a surrogate pair still to come
    platform::EncodingInfo encoding_;
    bool keepTabs_ = false;
    bool tabRead_ = false;  // Ch() is a space that was a TAB

    // One character read ahead and given back (a separate flag, so a NUL is kept too).
    char16_t pushedChar_ = 0;
    bool hasPushed_ = false;

    char16_t ch_ = 0;
    char16_t uch_ = 0;
    int symbol_ = EofSym;
    std::u16string token_;
    TAttributeList attributes_;
    int headingLevel_ = 0;
    bool inComment_ = false;
    bool openCommentAtEnd_ = false;  // the input ended inside a comment; raised by NextSymbol
    std::string name_;               // scratch for tag and attribute names
    std::u16string value_;           // scratch for attribute values
};

}  // namespace htmlengine
