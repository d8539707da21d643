#include "htmlengine/htmlparser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <unordered_set>
#include <utility>

#include "htmlengine/floats.h"
#include "htmlengine/sections.h"
#include "htmlengine/tables.h"
#include "platform/encoding.h"
#include "platform/text1252.h"

namespace htmlengine {
namespace {

// BR's CLEAR: LEFT, RIGHT or ALL floats to start below; anything else none.
int ClearAttribute(const TAttributeList& attributes) {
    const TAttribute* clear = attributes.Find(ClearSy);
    if (clear == nullptr) return fsNone;
    const std::string side = platform::AsciiUpperCase(clear->Text);
    if (side == "LEFT") return fsLeft;
    if (side == "RIGHT") return fsRight;
    if (side == "ALL") return fsBoth;
    return fsNone;
}

// Normal sizes of the heading fonts in twelfths of the base size, for H1 … H6.
constexpr std::array<int, 6> HeadingTwelfths{24, 18, 15, 12, 10, 8};
constexpr int FixedTwelfths = 10;
// The seven font sizes of FONT SIZE, BIG and SMALL in twelfths of the base size: the heading
// sizes from H6 up to H1, then one larger. Size 3 is the base size.
constexpr std::array<int, 7> FontSizeTwelfths{8, 10, 12, 15, 18, 24, 36};
constexpr int DefaultBaseFont = 3;

// The size step (1 … 7) nearest below a font's size, for one step larger or smaller.
int FontSizeStep(int Twelfths) {
    int step = 1;
    for (int i = 0; i < 7; ++i)
        if (FontSizeTwelfths[static_cast<std::size_t>(i)] <= Twelfths) step = i + 1;
    return step;
}
int ClampStep(int Step) { return std::clamp(Step, 1, 7); }
constexpr char FixedFaceName[] = "Courier New";

// What each symbol is to the element routines.
enum SymbolClass : unsigned char {
    Common = 1,     // handled by ParseCommon
    ListStart = 2,  // opens a list level
    ListEnd = 4,    // any list or quotation end closes the list being read, whichever it belongs to
    CellStop = 8,   // ends the body of a table cell, a caption or text between table tags
    Style = 16,     // changes the style set
};

constexpr int SymbolCount = LastTagSym + 1;

constexpr std::array<unsigned char, SymbolCount> MakeSymbolClasses() {
    std::array<unsigned char, SymbolCount> t{};
    for (int s :
         {PSym,        BSym,       BEndSym,      ISym,          IEndSym,     BRSym,     HeadingSym, HeadingEndSym,
          EmSym,       EmEndSym,   StrongSym,    StrongEndSym,  USym,        UEndSym,   CiteSym,    VarSym,
          CiteEndSym,  VarEndSym,  TTSym,        CodeSym,       KbdSym,      SampSym,   TTEndSym,   CodeEndSym,
          KbdEndSym,   SampEndSym, AddressSym,   AddressEndSym, PreSym,      ImgSym,    CenterSym,  CenterEndSym,
          ASym,        AEndSym,    TextSym,      TableSym,      DivSym,      DivEndSym, FontSym,    FontEndSym,
          BaseFontSym, BigSym,     BigEndSym,    SmallSym,      SmallEndSym, InsSym,    InsEndSym,  DfnSym,
          DfnEndSym,   QSym,       QEndSym,      SubSym,        SubEndSym,   SupSym,    SupEndSym,  SSym,
          SEndSym,     StrikeSym,  StrikeEndSym, DelSym,        DelEndSym})
        t[static_cast<std::size_t>(s)] |= Common;
    for (int s : {OLSym, ULSym, DirSym, MenuSym, DLSym}) t[static_cast<std::size_t>(s)] |= ListStart;
    for (int s : {OLEndSym, ULEndSym, DirEndSym, MenuEndSym, DLEndSym, BlockQuoteEndSym, EofSym})
        t[static_cast<std::size_t>(s)] |= ListEnd;
    for (int s : {TableEndSym, TDSym, TDEndSym, TRSym, THSym, THEndSym, CaptionSym, CaptionEndSym})
        t[static_cast<std::size_t>(s)] |= CellStop;
    for (int s : {BSym,    BEndSym,    StrongSym, StrongEndSym, ISym,      IEndSym,      EmSym,  EmEndSym,
                  CiteSym, CiteEndSym, VarSym,    VarEndSym,    USym,      UEndSym,      InsSym, InsEndSym,
                  DfnSym,  DfnEndSym,  SSym,      SEndSym,      StrikeSym, StrikeEndSym, DelSym, DelEndSym})
        t[static_cast<std::size_t>(s)] |= Style;
    return t;
}

constexpr std::array<unsigned char, SymbolCount> SymbolClasses = MakeSymbolClasses();

constexpr bool Is(int symbol, SymbolClass c) {
    return symbol >= 0 && symbol < SymbolCount && (SymbolClasses[static_cast<std::size_t>(symbol)] & c) != 0;
}
constexpr bool IsCommonSymbol(int s) { return Is(s, Common); }
constexpr bool IsListStart(int s) { return Is(s, ListStart); }
constexpr bool IsListEnd(int s) { return Is(s, ListEnd); }
constexpr bool IsCellStop(int s) { return Is(s, CellStop); }
constexpr bool IsStyleSymbol(int s) { return Is(s, Style); }

// A quoted attribute whose whole text is a number also carries it as Value; a text that is not
// a number carries none.
bool HasNumber(const TAttribute& a) {
    if (a.Text.empty()) return true;
    std::size_t i = (a.Text[0] == '-') ? 1 : 0;
    std::size_t digits = 0;
    while (i < a.Text.size() && std::isdigit(static_cast<unsigned char>(a.Text[i]))) {
        ++i;
        ++digits;
    }
    if (i < a.Text.size() && a.Text[i] == '%') ++i;
    return digits > 0 && i == a.Text.size();
}

// The marker style a TYPE attribute names for a list of the kind given (UL: disc, circle,
// square, letter case ignored; OL: 1, a, A, i, I as written); lsDefault when it names none.
int ListStyleAttribute(const TAttributeList& Attributes, int Kind) {
    const TAttribute* type = Attributes.Find(TypeSy);
    if (type == nullptr) return lsDefault;
    if (Kind == ULSym) {
        const std::string name = platform::AsciiLowerCase(type->Text);
        if (name == "disc") return lsDisc;
        if (name == "circle") return lsCircle;
        if (name == "square") return lsSquare;
        return lsDefault;
    }
    if (Kind != OLSym) return lsDefault;
    if (type->Text.empty()) return type->Value == 1 ? lsDecimal : lsDefault;  // TYPE=1, unquoted
    if (type->Text == "1") return lsDecimal;
    if (type->Text == "a") return lsLowerAlpha;
    if (type->Text == "A") return lsUpperAlpha;
    if (type->Text == "i") return lsLowerRoman;
    if (type->Text == "I") return lsUpperRoman;
    return lsDefault;
}

}  // namespace

THtmlParser::THtmlParser(TSectionList& SectionList, TNameList& NameList)
    : masterList_(SectionList), nameList_(NameList) {}

THtmlParser::~THtmlParser() = default;

void THtmlParser::ParseFile(const std::string& FileName) {
    THtmlTokenizer tokenizer(FileName);
    Run(tokenizer);
}

void THtmlParser::ParseBuffer(const char* Buffer, std::size_t Size, std::optional<platform::Encoding> Encoding) {
    // The tokenizer counts in 32 bits: a buffer beyond 4 GiB is read up to that point.
    const auto size = static_cast<std::uint32_t>(Size > UINT32_MAX ? UINT32_MAX : Size);
    THtmlTokenizer tokenizer(Buffer, size, Encoding);
    Run(tokenizer);
}

void THtmlParser::Run(THtmlTokenizer& Tokenizer) {
    // Every block made from here on belongs to masterList_ and comes from its arena.
    const TBlockMemoryScope memory(&masterList_.Arena());
    tok_ = &Tokenizer;
    encoding_ = Tokenizer.EncodingUsed();
    sectionList_ = &masterList_;
    fonts_.clear();
    TMyFont docFont;
    docFont.face = masterList_.FontName;
    docFont.color = masterList_.FontColor;
    docFont.SetNormalSize(masterList_, 12);
    fonts_.push_back(docFont);
    linkUrl_.clear();
    title_.clear();
    base_.clear();
    currentJustify_ = jLeft;
    paragraphJustify_ = 0;
    divJustify_.clear();
    baseFontSize_ = DefaultBaseFont;
    currentStyle_ = 0;
    nesting_ = 0;
    marker_.reset();
    pending_.reset();
    section_ = nullptr;
    ReplaceSection(std::make_unique<TSection>(0, TopFont(), std::string(), jLeft, currentStyle_));
    try {
        tok_->NextChar();
        tok_->NextSymbol();
        ParseBody(false);
    } catch (...) {
        Finish();
        throw;
    }
    Finish();
}

// A failed parse leaves the document built so far: the current section is added as it stands.
void THtmlParser::Finish() {
    if (sectionList_ == nullptr) sectionList_ = &masterList_;
    AddCurrentSection();
    section_ = nullptr;
    pending_.reset();
    fonts_.clear();
    tok_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Sections

void THtmlParser::ReplaceSection(std::unique_ptr<TSection> NewSection) {
    if (pending_) {
        // A section dropped before it was added (the text before a BODY tag): anchor names that
        // stood in it move to its successor, or go, so the name list never refers to a
        // destroyed section.
        TSection* dropped = pending_.get();
        for (auto it = nameList_.begin(); it != nameList_.end();) {
            if (it->second == dropped) {
                if (NewSection) {
                    it->second = NewSection.get();
                    ++it;
                } else {
                    it = nameList_.erase(it);
                }
            } else {
                ++it;
            }
        }
    }
    pending_ = std::move(NewSection);
    section_ = pending_.get();
}

void THtmlParser::StartSection(int Level) {
    AddCurrentSection();
    if (marker_ && marker_->Level == Level) {
        // The first text of an item whose marker has no line yet: it becomes the item's line.
        std::unique_ptr<TSection> item;
        if (marker_->Type == ltNumbered)
            item = std::make_unique<TOListItem>(Level, marker_->Number, TopFont(), linkUrl_, currentStyle_);
        else
            item = std::make_unique<TUListItem>(Level, TopFont(), linkUrl_, currentStyle_);
        item->ListStyle = marker_->Style;
        item->ListFont = marker_->Font;
        item->Justify = SectionJustify();
        marker_.reset();
        ReplaceSection(std::move(item));
        return;
    }
    marker_.reset();
    ReplaceSection(std::make_unique<TSection>(Level, TopFont(), linkUrl_, SectionJustify(), currentStyle_));
}

// Adds the current section to the block list; it stays current until it is replaced, and a
// section already added is never added again.
void THtmlParser::AddCurrentSection() {
    if (pending_ && sectionList_ != nullptr) {
        // A list item that ends before any text of its own (an anchor, then a heading or a
        // division) hands its marker to the next section of the item.
        if (pending_->Buff.empty() && (pending_->ListType == ltNumbered || pending_->ListType == ltBullet))
            marker_ = PendingMarker{pending_->ListType, pending_->ListLevel, pending_->ListNumber, pending_->ListStyle,
                                    pending_->ListFont};
        sectionList_->AddSection(std::move(pending_));
    }
}

// The item being read ends (the next item of its list, or the list's end): still without text,
// it keeps a line of its own for its marker.
void THtmlParser::EndListItem(int Level) {
    if (pending_ && pending_->Buff.empty() && pending_->ListLevel == Level &&
        (pending_->ListType == ltNumbered || pending_->ListType == ltBullet))
        pending_->KeepsMarkerLine = true;
    AddCurrentSection();
    marker_.reset();
}

void THtmlParser::CloseSection() {
    AddCurrentSection();
    ReplaceSection(nullptr);
}

void THtmlParser::AddBlock(std::unique_ptr<TSectionBase> Block) {
    if (sectionList_ != nullptr) sectionList_->AddSection(std::move(Block));
}

// ---------------------------------------------------------------------------------------------
// Fonts

bool THtmlParser::PushFont() {
    if (StackIndex() >= MaxFontStack) return false;
    TMyFont copy = fonts_.back();
    fonts_.push_back(std::move(copy));
    return true;
}

void THtmlParser::PopFont() {
    if (StackIndex() > 1) fonts_.pop_back();
}

void THtmlParser::MakeFixedFont(TMyFont& Font) const {
    Font.face = FixedFaceName;
    Font.SetNormalSize(masterList_, FixedTwelfths);
    Font.FixedFace = true;
}

TMyFont THtmlParser::MakeHeadingFont(int Level, const TMyFont& Base) const {
    TMyFont font = Base;
    const int twelfths = (Level >= 1 && Level <= 6) ? HeadingTwelfths[static_cast<std::size_t>(Level - 1)] : 12;
    font.SetNormalSize(masterList_, twelfths);
    if (Level > 0) font.SetStyle(fsBold);
    return font;
}

// After a change of the top font or of the style set a new run starts in the current section.
void THtmlParser::ChangeSectionFont() {
    if (section_ != nullptr) section_->ChangeFont(TopFont(), currentStyle_);
}

// ---------------------------------------------------------------------------------------------
// Pieces shared by the element routines

void THtmlParser::DoStyleSymbol(int Symbol) {
    switch (Symbol) {
        case BSym:
        case StrongSym: currentStyle_ |= fsBold; break;
        case BEndSym:
        case StrongEndSym: currentStyle_ &= ~static_cast<TFontStyles>(fsBold); break;
        case ISym:
        case EmSym:
        case CiteSym:
        case VarSym:
        case DfnSym: currentStyle_ |= fsItalic; break;
        case IEndSym:
        case EmEndSym:
        case CiteEndSym:
        case VarEndSym:
        case DfnEndSym: currentStyle_ &= ~static_cast<TFontStyles>(fsItalic); break;
        case USym:
        case InsSym: currentStyle_ |= fsUnderline; break;
        case UEndSym:
        case InsEndSym: currentStyle_ &= ~static_cast<TFontStyles>(fsUnderline); break;
        case SSym:
        case StrikeSym:
        case DelSym: currentStyle_ |= fsStrikeOut; break;
        case SEndSym:
        case StrikeEndSym:
        case DelEndSym: currentStyle_ &= ~static_cast<TFontStyles>(fsStrikeOut); break;
        default: return;
    }
    ChangeSectionFont();
}

// FONT pushes a font with the tag's size, colour and face; BASEFONT changes the font in use and
// the size that relative FONT sizes count from.
void THtmlParser::DoFontTag(bool IsBaseFont) {
    if (!IsBaseFont) PushFont();
    for (TAttribute& a : tok_->Attributes()) {
        switch (a.Which) {
            case SizeSy: {
                // "+1" and "-1" count from the base font's size, "5" is the size itself.
                const bool relative = !a.Text.empty() ? (a.Text[0] == '+' || a.Text[0] == '-') : a.Value < 0;
                std::int32_t n = a.Value;
                if (!a.Text.empty()) {
                    const std::string digits = a.Text[0] == '+' ? a.Text.substr(1) : a.Text;
                    n = std::atoi(digits.c_str());
                }
                const int step = ClampStep(relative ? baseFontSize_ + n : n);
                if (IsBaseFont) baseFontSize_ = step;
                TopFont().SetNormalSize(masterList_, FontSizeTwelfths[static_cast<std::size_t>(step - 1)]);
                break;
            }
            case ColorSy: {
                platform::TColor color{};
                if (!IsBaseFont && ParseColor(a, color)) {
                    TopFont().color = color;
                    TopFont().OwnColor = true;
                }
                break;
            }
            case FaceSy: {
                // The first family of the list; the canvas falls back when it lacks it.
                std::string face = a.Text.substr(0, a.Text.find(','));
                const auto first = face.find_first_not_of(' ');
                face = first == std::string::npos ? std::string()
                                                  : face.substr(first, face.find_last_not_of(' ') - first + 1);
                if (!IsBaseFont && !face.empty()) {
                    TopFont().face = face;
                    TopFont().OwnFace = true;
                }
                break;
            }
            default: break;
        }
    }
    ChangeSectionFont();
}

void THtmlParser::AddAnchorName(const std::string& Name) { nameList_[platform::AnsiUpperCase(Name)] = section_; }

// The NAME and HREF attributes of an A tag, in tag order.
void THtmlParser::DoAnchorNames(int Level) {
    for (const TAttribute& a : tok_->Attributes()) {
        if (a.Which == NameSy) {
            if (section_ == nullptr) StartSection(Level);
            AddAnchorName(a.Text);
        } else if (a.Which == HrefSy) {
            StartLink(a.Text);
        }
    }
}

// A link opened while no section exists still counts: linkUrl_ goes to the next section made.
void THtmlParser::StartLink(const std::string& Url) {
    linkUrl_ = Url;
    PushFont();
    TopFont().AddStyle(fsUnderline);
    TopFont().color = masterList_.HotSpotColor;
    TopFont().OwnColor = false;  // a link inside a coloured text has the link colour
    if (section_ != nullptr) section_->SetLink(TSection::LinkStart, Url, TopFont(), currentStyle_);
}

void THtmlParser::EndLink() {
    if (!linkUrl_.empty()) {
        linkUrl_.clear();
        PopFont();
    }
    if (section_ != nullptr) section_->SetLink(TSection::LinkEnd, std::string(), TopFont(), currentStyle_);
}

// ---------------------------------------------------------------------------------------------
// Body

void THtmlParser::ParseBody(bool CellStop) {
    for (;;) {
        const int s = Sym();
        if (s == EofSym || s == BodyEndSym) {
            Next();
            return;
        }
        switch (s) {
            case TitleSym:
                Next();
                while (Sym() == TextSym) {
                    title_ += platform::Utf16ToUtf8(tok_->Token());
                    Next();
                }
                continue;
            case BodySym:
                if (sectionList_ != nullptr && sectionList_->Count() == 0) {
                    // The text before BODY is dropped: the page starts here with its colours.
                    for (TAttribute& a : tok_->Attributes()) {
                        platform::TColor color{};
                        switch (a.Which) {
                            case BackgroundSy: masterList_.SetBackgroundBitmap(a.Text); break;
                            case TextSy:
                                if (ParseColor(a, color)) {
                                    TopFont().color = color;
                                    masterList_.FontColor = color;
                                    ++documentFontChanges_;
                                }
                                break;
                            case BgColorSy:
                                if (ParseColor(a, color)) masterList_.SetBackground(color);
                                break;
                            case LinkSy:
                                if (ParseColor(a, color)) {
                                    masterList_.HotSpotColor = color;
                                    ++documentFontChanges_;
                                }
                                break;
                            default: break;
                        }
                    }
                    ReplaceSection(
                        std::make_unique<TSection>(0, fonts_.front(), std::string(), currentJustify_, currentStyle_));
                }
                Next();
                continue;
            case HRSym:
                AddCurrentSection();
                paragraphJustify_ = 0;
                AddBlock(std::make_unique<THorzLine>(tok_->Attributes()));
                ReplaceSection(nullptr);
                Next();
                continue;
            case BaseSym:
                if (const TAttribute* a = tok_->Attributes().Find(HrefSy)) base_ = a->Text;
                Next();
                continue;
            case BlockQuoteSym:
                if (nesting_ < MaxNesting) {
                    CloseSection();
                    ParseList(1, BlockQuoteSym, CellStop);
                    // A list still open when a cell ends is closed with the cell: the stop symbol
                    // is left for the cell to read.
                    if (!(CellStop && IsCellStop(Sym()))) Next();
                    continue;
                }
                break;
            default:
                if (IsListStart(s)) {
                    if (nesting_ < MaxNesting) {
                        ParseList(1, s, CellStop);
                        if (!(CellStop && IsCellStop(Sym()))) Next();
                        continue;
                    }
                    break;
                }
                if (IsCommonSymbol(s)) {
                    ParseCommon(0);
                    continue;
                }
                break;
        }
        // Anything else is ignored, unless it ends the body being read.
        if (CellStop && IsCellStop(s)) return;
        Next();
    }
}

// ---------------------------------------------------------------------------------------------
// Common elements

void THtmlParser::ParseCommon(int Level) {
    const int s = Sym();
    switch (s) {
        case TextSym:
            if (section_ == nullptr) StartSection(Level);
            section_->AddText(tok_->Token());
            break;
        case ImgSym:
            if (section_ == nullptr) StartSection(Level);
            section_->AddImage(tok_->Attributes());
            break;
        case PSym:
            if (section_ != nullptr && section_->Buff.empty() &&
                (section_->ListType == ltNumbered || section_->ListType == ltBullet)) {
                // A list item that starts with a paragraph keeps its marker: the paragraph's text
                // is the item's, without a gap between marker and text.
                do {
                    tok_->SkipSpaces();
                    Next();
                } while (Sym() == PSym);
                return;
            }
            AddCurrentSection();
            AddBlock(std::make_unique<TParagraphSpace>());
            // A run of P tags makes one gap; the last one's ALIGN holds for the paragraph.
            do {
                paragraphJustify_ = tok_->AlignAttribute();
                tok_->SkipSpaces();
                Next();
            } while (Sym() == PSym);
            StartSection(Level);
            return;
        case BRSym:
        case CenterSym:
        case CenterEndSym: {
            // BR CLEAR: the next line starts below the floating pictures on that side.
            const int clear = s == BRSym ? ClearAttribute(tok_->Attributes()) : fsNone;
            AddCurrentSection();
            if (s == CenterSym) currentJustify_ = jCenter;
            if (s == CenterEndSym) currentJustify_ = jLeft;
            if (s != BRSym) paragraphJustify_ = 0;
            StartSection(Level);
            section_->ClearBefore = clear;
            break;
        }
        case DivSym:
        case DivEndSym:
            // A division breaks the line without a paragraph gap; its ALIGN holds until its end
            // tag, which gives back the alignment from before it.
            AddCurrentSection();
            if (s == DivSym) {
                divJustify_.push_back(currentJustify_);
                if (const int align = tok_->AlignAttribute(); align != 0) currentJustify_ = align;
            } else if (!divJustify_.empty()) {
                currentJustify_ = divJustify_.back();
                divJustify_.pop_back();
            }
            paragraphJustify_ = 0;
            StartSection(Level);
            break;
        case TTSym:
        case CodeSym:
        case KbdSym:
        case SampSym:
            // A refused push leaves the enclosing font as it is.
            if (PushFont()) {
                MakeFixedFont(TopFont());
                ChangeSectionFont();
            }
            break;
        case TTEndSym:
        case CodeEndSym:
        case KbdEndSym:
        case SampEndSym:
            PopFont();
            ChangeSectionFont();
            break;
        case AddressSym:
            AddCurrentSection();
            PushFont();
            TopFont().AddStyle(fsItalic);
            StartSection(Level);
            break;
        case AddressEndSym:
            CloseSection();
            PopFont();
            break;
        case FontSym:
        case BaseFontSym: DoFontTag(s == BaseFontSym); break;
        case BigSym:
        case SmallSym:
            // One size step from the font now in use; a refused push changes that font.
            PushFont();
            TopFont().SetNormalSize(masterList_,
                                    FontSizeTwelfths[static_cast<std::size_t>(
                                        ClampStep(FontSizeStep(TopFont().NormalSize) + (s == BigSym ? 1 : -1)) - 1)]);
            ChangeSectionFont();
            break;
        case SubSym:
        case SupSym:
            // One size step smaller, lowered or raised when the line is laid out.
            PushFont();
            TopFont().SetNormalSize(
                masterList_,
                FontSizeTwelfths[static_cast<std::size_t>(ClampStep(FontSizeStep(TopFont().NormalSize) - 1) - 1)]);
            TopFont().Shift = s == SubSym ? TMyFont::Lowered : TMyFont::Raised;
            ChangeSectionFont();
            break;
        case FontEndSym:
        case BigEndSym:
        case SmallEndSym:
        case SubEndSym:
        case SupEndSym:
            PopFont();
            ChangeSectionFont();
            break;
        case QSym:
        case QEndSym:
            // A quotation is italic and between quotation marks.
            if (section_ == nullptr) StartSection(Level);
            if (s == QEndSym) section_->AddText(std::u16string_view(u"\u201D"));
            if (s == QSym)
                currentStyle_ |= fsItalic;
            else
                currentStyle_ &= ~static_cast<TFontStyles>(fsItalic);
            ChangeSectionFont();
            if (s == QSym) section_->AddText(std::u16string_view(u"\u201C"));
            break;
        case ASym: DoAnchorNames(Level); break;
        case AEndSym: EndLink(); break;
        case HeadingSym:
            if (StackIndex() < MaxFontStack) {
                AddCurrentSection();
                const int level = tok_->HeadingLevel();
                paragraphJustify_ = tok_->AlignAttribute();
                fonts_.push_back(MakeHeadingFont(level, TopFont()));
                AddBlock(std::make_unique<THeadingSpace>(level));
                StartSection(Level);
            }
            break;
        case HeadingEndSym:
            if (StackIndex() > 1) {
                AddCurrentSection();
                AddBlock(std::make_unique<THeadingSpace>(tok_->HeadingLevel()));
                ReplaceSection(nullptr);
                paragraphJustify_ = 0;
                PopFont();
            }
            break;
        case PreSym: ParsePre(); return;
        case TableSym:
            if (nesting_ < MaxNesting) {
                ParseTable();
                return;
            }
            break;
        default:
            if (IsStyleSymbol(s)) DoStyleSymbol(s);
            break;
    }
    Next();
}

// ---------------------------------------------------------------------------------------------
// Lists

void THtmlParser::ParseList(int Level, int Kind, bool CellStop) {
    ++nesting_;
    int itemNumber = 1;
    if (Kind == OLSym) {
        const TAttribute* start = tok_->Attributes().Find(StartSy);
        if (start != nullptr && HasNumber(*start) && start->Value >= 0) itemNumber = start->Value;
    }
    int listStyle = ListStyleAttribute(tok_->Attributes(), Kind);
    int currentLevel = Level;
    marker_.reset();  // an item around this list shows its marker only where its own text starts
    Next();
    while (!IsListEnd(Sym())) {
        const int s = Sym();
        if (s == LISym) {
            EndListItem(Level);
            // An item's TYPE and VALUE hold for it and the items after it.
            if (const int style = ListStyleAttribute(tok_->Attributes(), Kind); style != lsDefault) listStyle = style;
            std::unique_ptr<TSection> item;
            if (Kind == OLSym) {
                const TAttribute* value = tok_->Attributes().Find(ValueSy);
                if (value != nullptr && HasNumber(*value) && value->Value >= 0) itemNumber = value->Value;
                item = std::make_unique<TOListItem>(Level, itemNumber, TopFont(), linkUrl_, currentStyle_);
                // The largest number a START or VALUE can give is the last one counted.
                if (itemNumber < INT32_MAX) ++itemNumber;
            } else {
                item = std::make_unique<TUListItem>(Level, TopFont(), linkUrl_, currentStyle_);
            }
            item->ListStyle = listStyle;
            ReplaceSection(std::move(item));
            currentLevel = Level;
            Next();
        } else if (s == DDSym || s == DTSym) {
            EndListItem(Level);
            currentLevel = (s == DDSym) ? Level : Level - 1;
            ReplaceSection(std::make_unique<TDListItem>(currentLevel, TopFont(), linkUrl_, currentStyle_));
            Next();
        } else if ((IsListStart(s) || s == BlockQuoteSym) && nesting_ < MaxNesting) {
            if (s == BlockQuoteSym) CloseSection();
            ParseList(Level + 1, s, CellStop);
            if (CellStop && IsCellStop(Sym())) break;
            Next();
        } else if (IsCommonSymbol(s) && s != TableSym) {
            ParseCommon(currentLevel);
        } else {
            // Inside a list a table's tags are skipped, so its cells' text flows into the list.
            // At the end of a table cell the list stays open: the cell closes it.
            if (CellStop && IsCellStop(s)) {
                --nesting_;
                return;
            }
            Next();
        }
    }
    --nesting_;
    if (CellStop && IsCellStop(Sym())) return;
    EndListItem(Level);
    CloseSection();
}

// ---------------------------------------------------------------------------------------------
// Preformatted text

void THtmlParser::ParsePre() {
    AddCurrentSection();
    marker_.reset();
    PushFont();
    MakeFixedFont(TopFont());
    ReplaceSection(std::make_unique<TPreFormated>(0, TopFont(), linkUrl_, jLeft, currentStyle_));
    std::u16string line;
    tok_->SetKeepTabs(true);

    // At a tag the pending text is added only when there is some: an empty text would add a
    // stray space and shift the columns.
    auto flushText = [&] {
        if (!line.empty()) section_->AddText(line);
        line.clear();
    };
    // Each source line is its own section; an empty line still gets one space, so blank lines
    // keep their height.
    auto newLine = [&] {
        section_->AddText(line);
        line.clear();
        AddCurrentSection();
        ReplaceSection(std::make_unique<TPreFormated>(0, TopFont(), linkUrl_, jLeft, currentStyle_));
    };

    bool done = false;
    while (!done) {
        const char16_t c = tok_->Ch();
        if (c == '\t') {
            // To the next tab stop: every 8 characters from the start of the line (pictures and
            // references count as the characters they are).
            const std::size_t column = static_cast<std::size_t>(section_->Len()) + line.size();
            line.append(8 - column % 8, u' ');
            tok_->NextChar();
        } else if (c == '&') {
            Next();
            line += tok_->Token();
        } else if (c == '<') {
            Next();
            const int s = Sym();
            if (s == PSym || s == BRSym) {
                newLine();
                if (tok_->Ch() == CrChar) tok_->NextChar();
            } else if (s == PreEndSym) {
                done = true;
            } else if (IsStyleSymbol(s)) {
                flushText();
                DoStyleSymbol(s);
            } else if (s == ImgSym) {
                flushText();
                section_->AddImage(tok_->Attributes());
            } else if (s == ASym) {
                for (const TAttribute& a : tok_->Attributes()) {
                    if (a.Which == NameSy) {
                        AddAnchorName(a.Text);
                    } else if (a.Which == HrefSy) {
                        flushText();
                        StartLink(a.Text);
                    }
                }
            } else if (s == AEndSym) {
                flushText();
                EndLink();
            }
        } else if (c == CrChar) {
            newLine();
            tok_->NextChar();
        } else if (c == EofChar) {
            done = true;
        } else {
            line += c;
            if (line.size() > 200) {
                section_->AddText(line);
                line.clear();
            }
            tok_->NextChar();
        }
    }
    tok_->SetKeepTabs(false);
    flushText();
    CloseSection();
    PopFont();
    Next();
}

// ---------------------------------------------------------------------------------------------
// Tables

void THtmlParser::ParseTable() {
    CloseSection();
    ++nesting_;
    TCell* const saved = sectionList_;
    const int savedJustify = currentJustify_;
    const TFontStyles savedStyle = currentStyle_;
    const int savedParagraphJustify = paragraphJustify_;
    // Divisions opened inside a cell end with the cell; the ones around the table stay open.
    std::vector<int> savedDivs = std::move(divJustify_);
    divJustify_.clear();
    sectionList_ = nullptr;
    auto table = std::make_unique<ThtmlTable>(&masterList_, tok_->Attributes(), currentJustify_);
    const unsigned fontChangesBefore = documentFontChanges_;
    bool firstRow = true;
    auto row = std::make_unique<TCellList>();
    std::unique_ptr<TCellObj> cell;  // the cell open now
    int rowAlign = 0;
    int rowVAlign = 1;
    enum class Reading { Tags, Cell, Caption, Between } reading = Reading::Tags;

    auto closeCell = [&] {
        if (cell) {
            CloseSection();
            row->Add(std::move(cell));
        }
        sectionList_ = nullptr;
        reading = Reading::Tags;
    };
    // Everything read so far goes into the document, also when the page breaks off inside the
    // table: the open cell, row and table are added as they stand.
    auto finishTable = [&] {
        if (reading == Reading::Between || reading == Reading::Caption) CloseSection();
        closeCell();
        table->Rows.push_back(std::move(row));
        sectionList_ = saved;
        // Every section went into its cell with the document's present font settings, which
        // adding the table to the page need not apply to them once more.
        if (documentFontChanges_ == fontChangesBefore) table->FontsApplied();
        AddBlock(std::move(table));
        currentStyle_ = savedStyle;
        currentJustify_ = savedJustify;
        paragraphJustify_ = savedParagraphJustify;
        divJustify_ = std::move(savedDivs);
        --nesting_;
    };

    try {
        Next();
        while (Sym() != TableEndSym && Sym() != EofSym) {
            const int s = Sym();
            switch (s) {
                case TextSym:
                    // Text between table tags, outside cells, lands in the flow before the table.
                    sectionList_ = saved;
                    reading = Reading::Between;
                    ParseBody(true);
                    CloseSection();
                    sectionList_ = nullptr;
                    reading = Reading::Tags;
                    break;
                case TDSym:
                case THSym: {
                    firstRow = false;
                    closeCell();
                    if (s == THSym) {
                        currentJustify_ = rowAlign != 0 ? rowAlign : jCenter;
                        currentStyle_ |= fsBold;
                    } else {
                        currentJustify_ = rowAlign != 0 ? rowAlign : jLeft;
                        currentStyle_ &= ~static_cast<TFontStyles>(fsBold);
                    }
                    if (const int align = tok_->AlignAttribute(); align != 0) currentJustify_ = align;
                    paragraphJustify_ = 0;
                    divJustify_.clear();
                    cell =
                        std::make_unique<TCellObj>(&masterList_, tok_->VAlignAttribute(rowVAlign), &tok_->Attributes());
                    sectionList_ = cell->Cell.get();
                    reading = Reading::Cell;
                    Next();
                    ParseBody(true);
                    break;
                }
                case TDEndSym:
                case THEndSym:
                    closeCell();
                    Next();
                    break;
                case TRSym:
                    if (firstRow) {
                        firstRow = false;
                    } else {
                        closeCell();
                        table->Rows.push_back(std::move(row));
                        row = std::make_unique<TCellList>();
                    }
                    rowAlign = tok_->AlignAttribute();
                    rowVAlign = tok_->VAlignAttribute(1);
                    for (TAttribute& a : tok_->Attributes()) {
                        platform::TColor color{};
                        if (a.Which == BgColorSy && ParseColor(a, color)) row->BgColor = color;
                    }
                    Next();
                    break;
                case CaptionSym:
                    closeCell();
                    if (const TAttribute* a = tok_->Attributes().Find(AlignSy))
                        table->CaptionOnTop = platform::AsciiLowerCase(a->Text) != "bottom";
                    sectionList_ = table->Caption->Cell.get();
                    reading = Reading::Caption;
                    currentJustify_ = jCenter;
                    paragraphJustify_ = 0;
                    divJustify_.clear();
                    Next();
                    ParseBody(true);
                    CloseSection();
                    sectionList_ = nullptr;
                    reading = Reading::Tags;
                    if (Sym() == CaptionEndSym) Next();
                    break;
                default: Next(); break;
            }
        }
    } catch (...) {
        finishTable();
        throw;
    }
    finishTable();
    Next();
}

// ---------------------------------------------------------------------------------------------

namespace {

void CollectSections(const TCell& cell, std::unordered_set<const TSection*>& found) {
    for (const auto& block : cell.Items) {
        if (const auto* s = dynamic_cast<const TSection*>(block.get())) {
            found.insert(s);
        } else if (const auto* t = dynamic_cast<const ThtmlTable*>(block.get())) {
            if (t->Caption && t->Caption->Cell) CollectSections(*t->Caption->Cell, found);
            for (const auto& row : t->Rows)
                for (const auto& c : row->Items)
                    if (c->Cell) CollectSections(*c->Cell, found);
        }
    }
}

}  // namespace

void RemoveStaleAnchors(const TCell& Document, TNameList& Names) {
    if (Names.empty()) return;
    std::unordered_set<const TSection*> sections;
    CollectSections(Document, sections);
    for (auto it = Names.begin(); it != Names.end();) {
        if (sections.count(it->second) == 0) {
            it = Names.erase(it);
        } else {
            ++it;
        }
    }
}

namespace {

template <typename Parse>
void ParseKeepingHeader(THtmlParser& parser, Parse&& parse, std::string& Title, std::string& Base,
                        platform::EncodingInfo* Encoding) {
    auto header = [&] {
        Title = parser.Title();
        Base = parser.Base();
        if (Encoding) *Encoding = parser.EncodingUsed();
    };
    try {
        parse();
    } catch (...) {
        header();
        throw;
    }
    header();
}

}  // namespace

void ParseFile(TSectionList& SectionList, TNameList& NameList, const std::string& FileName, std::string& Title,
               std::string& Base, platform::EncodingInfo* Encoding) {
    THtmlParser parser(SectionList, NameList);
    ParseKeepingHeader(
        parser, [&] { parser.ParseFile(FileName); }, Title, Base, Encoding);
}

void ParseBuffer(TSectionList& SectionList, TNameList& NameList, const char* Buffer, std::size_t Size,
                 std::string& Title, std::string& Base, platform::EncodingInfo* Encoding,
                 std::optional<platform::Encoding> Forced) {
    THtmlParser parser(SectionList, NameList);
    ParseKeepingHeader(
        parser, [&] { parser.ParseBuffer(Buffer, Size, Forced); }, Title, Base, Encoding);
}

}  // namespace htmlengine
