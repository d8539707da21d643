#pragma once
// The HTML parser: reads the symbols of one page and builds its document — text sections with
// font runs, links and pictures, paragraph and heading gaps, rules, list items, preformatted
// lines and tables — and fills the anchor-name list.
//
// It reads in one pass, by recursive descent over a few routines (body, common elements, lists,
// preformatted text, tables), without building an element tree: each element acts on the
// current state (section, font stack, style set, open link, alignment) at the moment it is read.
// One THtmlParser object serves one parse and owns its tokenizer, so parses do not share state.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "htmlengine/document.h"
#include "htmlengine/fonts.h"
#include "htmlengine/tokenizer.h"
#include "platform/encoding.h"

namespace htmlengine {

class ThtmlTable;
class TCellList;
class TCellObj;

class THtmlParser {
public:
    // Fills SectionList (its blocks are appended) and NameList (anchor names, upper-cased, each
    // with the section where it stands; the last anchor of a name wins).
    THtmlParser(TSectionList& SectionList, TNameList& NameList);
    ~THtmlParser();
    THtmlParser(const THtmlParser&) = delete;
    THtmlParser& operator=(const THtmlParser&) = delete;

    // Reads the file at the native path. Throws platform::EInOutError when it cannot be opened,
    // platform::EParseError when it ends inside a comment; the document keeps everything read
    // before an error.
    void ParseFile(const std::string& FileName);
    // Reads Size bytes from Buffer (in Encoding when given, else as detected); errors as
    // ParseFile.
    void ParseBuffer(const char* Buffer, std::size_t Size, std::optional<platform::Encoding> Encoding = std::nullopt);

    // The text of TITLE and the HREF of BASE (UTF-8); empty when the page has none. Valid after a
    // parse also when it failed, as is the encoding the page was read in.
    const std::string& Title() const { return title_; }
    const std::string& Base() const { return base_; }
    const platform::EncodingInfo& EncodingUsed() const { return encoding_; }

    // Fonts of nested elements: position 1 is the document font; pushes beyond this depth are
    // refused.
    static constexpr int MaxFontStack = 25;
    // Lists, quotations and tables nest at most this deep; deeper opening tags are ignored like
    // unknown tags, so no page can exhaust the stack.
    static constexpr int MaxNesting = 64;

private:
    void Run(THtmlTokenizer& Tokenizer);
    void Finish();

    // The routines of the grammar. Each starts at the current symbol; unless noted they leave
    // the next unconsumed symbol current.
    void ParseBody(bool CellStop);
    void ParseCommon(int Level);
    void ParseList(int Level, int Kind, bool CellStop);
    void ParsePre();
    void ParseTable();

    // Section bookkeeping.
    void StartSection(int Level);
    void AddCurrentSection();
    void CloseSection();
    void ReplaceSection(std::unique_ptr<TSection> NewSection);
    void AddBlock(std::unique_ptr<TSectionBase> Block);
    void EndListItem(int Level);

    // Font stack.
    bool PushFont();
    void PopFont();
    TMyFont& TopFont() { return fonts_.back(); }
    int StackIndex() const { return static_cast<int>(fonts_.size()); }
    void MakeFixedFont(TMyFont& Font) const;
    TMyFont MakeHeadingFont(int Level, const TMyFont& Base) const;
    void ChangeSectionFont();

    // Shared pieces of the element routines.
    void DoStyleSymbol(int Symbol);
    void DoAnchorNames(int Level);
    void DoFontTag(bool IsBaseFont);
    void StartLink(const std::string& Url);
    void EndLink();
    void AddAnchorName(const std::string& Name);

    void Next() { tok_->NextSymbol(); }
    int Sym() const { return tok_->Symbol(); }

    TSectionList& masterList_;
    TNameList& nameList_;
    THtmlTokenizer* tok_ = nullptr;

    TCell* sectionList_ = nullptr;       // the block list now being filled; none between cells
    TSection* section_ = nullptr;        // the section now being filled, added or not
    std::unique_ptr<TSection> pending_;  // section_ while it is not yet in a block list
    std::vector<TMyFont> fonts_;         // the font stack; back() is the top
    std::string linkUrl_;
    std::string title_;
    std::string base_;
    platform::EncodingInfo encoding_;
    int currentJustify_ = 1;       // CENTER and DIV
    int paragraphJustify_ = 0;     // ALIGN of the paragraph or heading being read; 0: none
    std::vector<int> divJustify_;  // the alignment before each open DIV
    int baseFontSize_ = 3;         // BASEFONT's size step, which relative FONT sizes count from
    // The alignment of a new section: the paragraph's own, else the enclosing one.
    int SectionJustify() const { return paragraphJustify_ != 0 ? paragraphJustify_ : currentJustify_; }
    TFontStyles currentStyle_ = 0;
    int nesting_ = 0;  // lists, quotations and tables open now
    // How often the page changed the document's font settings while it was read (BODY TEXT and LINK).
    unsigned documentFontChanges_ = 0;
    // The marker of a list item that ended before its first text, for the item's next section.
    struct PendingMarker {
        int Type = 0;
        int Level = 0;
        int Number = 0;
        int Style = 0;
        TMyFont Font;
    };
    std::optional<PendingMarker> marker_;
};

// Drops the anchor names whose section is no longer in the document. Layout removes a block it
// cannot lay out (a table with too many columns) together with the sections inside it, and a
// name that stood there would otherwise refer to a destroyed section. Call after DoLayOut.
void RemoveStaleAnchors(const TCell& Document, TNameList& Names);

// The same as free functions: Title, Base and *Encoding (when given) are set also when the parse
// raises. Forced: the encoding of the buffer when the caller knows it (a marked copy).
void ParseFile(TSectionList& SectionList, TNameList& NameList, const std::string& FileName, std::string& Title,
               std::string& Base, platform::EncodingInfo* Encoding = nullptr);
void ParseBuffer(TSectionList& SectionList, TNameList& NameList, const char* Buffer, std::size_t Size,
                 std::string& Title, std::string& Base, platform::EncodingInfo* Encoding = nullptr,
                 std::optional<platform::Encoding> Forced = std::nullopt);

}  // namespace htmlengine
