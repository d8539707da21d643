#pragma once
// The document model: TCell (a sequence of blocks — a table cell's body and the base of the
// document) and TSectionList (the whole page with its document-wide settings), plus everything
// the blocks are made of (sections.h, fonts.h, images.h). Text layout, painting and hit testing
// of sections live in sections.cpp, the fixed-height blocks in blocks.cpp, pictures in images.cpp.
//
// Ownership: the viewer owns the TSectionList; a cell owns its blocks; a section owns its text,
// runs, pictures and lines. Back links (ParentSectionList, MasterList) are plain pointers. The
// memory of all of it comes from the document's arena (block_memory.h) when the parser or the
// print copy made it.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "htmlengine/block_memory.h"
#include "htmlengine/fonts.h"
#include "htmlengine/images.h"
#include "htmlengine/sections.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/color.h"

namespace htmlengine {

class TFloatLayout;

// What the document asks of the control that owns it (the viewer), so the engine needs no GUI.
class TDocumentOwner {
public:
    virtual ~TDocumentOwner() = default;
    // A picture or link name as the full DOS-style path that the file layer can open.
    virtual std::string ExpandLinkPath(const std::string& Name) = 0;
};

// Lets the application supply pictures: called with the owner, the name as written and an empty
// bitmap; a bitmap left there is used (and cached), none means the picture failed.
using TGetBitmapEvent =
    std::function<void(TDocumentOwner* Sender, const std::string& SRC, std::optional<platform::Bitmap>& Bitmap)>;

// Anchor names, upper-cased, to the section where each stands (the viewer owns it, the parser
// fills it; the last anchor of a name wins).
using TNameList = std::map<std::string, TSection*>;

// A sequence of blocks laid out one below the other.
class TCell : public TBlockAllocated {
public:
    explicit TCell(TSectionList* AMasterList) : MasterList(AMasterList) {}
    virtual ~TCell();
    TCell(const TCell&) = delete;
    TCell& operator=(const TCell&) = delete;

    // Copies every block of T (its own CreateCopy) into this cell, for the document AMasterList.
    void CreateCopy(TSectionList* AMasterList, const TCell& T);

    // Appends the block (none is ignored), gives it the document and calls its UpdateFonts.
    void AddSection(std::unique_ptr<TSectionBase> Block);
    // Destroys every block.
    void ClearBlocks();

    int Count() const { return static_cast<int>(Items.size()); }
    TSectionBase* operator[](int i) const { return Items[static_cast<std::size_t>(i)].get(); }

    // Lays every block out below the previous one from Y; returns the total height, which reaches
    // down to the lowest floating picture. A block whose layout raises EProcessError is removed
    // and its message added to the document's LayoutErrors (which the layout of the whole
    // document empties first). The cell's floating pictures are placed as its text is laid out
    // and stay inside it.
    int DoLayOut(platform::Canvas& Canvas, int Y, int Width, int& MaxWidth);
    // Moves the blocks of the last layout DY pixels down, where a layout DY further down would
    // put them, and returns true; false, moving nothing, when a block would change otherwise (a
    // table) or the cell has floating pictures.
    bool MoveBy(int DY);
    // Paints the blocks from Y (only those that meet ClipRect are visited), then the floating
    // pictures that meet it; returns the Y below the last block or float.
    int Paint(platform::Canvas& Canvas, const platform::Rect& ClipRect, int ClipWidth, int X, int Y);
    // The link at (X, Y), Y relative to the top of the first block; a floating picture lies over
    // the blocks.
    virtual bool UrlAt(platform::Canvas& Canvas, int X, int Y, std::string& Url);
    // The largest Min and the largest Max of the blocks.
    virtual void MinMaxWidth(platform::Canvas& Canvas, int& Min, int& Max);
    void UpdateFonts();

    // The first block whose bottom lies below Y, with its top and index; nullptr when Y is at or
    // below the end. A Y exactly on a boundary belongs to the lower block.
    TSectionBase* FindSectionAt(int Y, int& SectionTop, int& Index) const;

    TSectionList* MasterList = nullptr;
    std::pmr::vector<std::unique_ptr<TSectionBase>> Items{BlockMemory()};

    // A floating picture of the last layout; y relative to the top of the first block, x from
    // the cell's left edge.
    struct TPlacedFloat {
        int Left = 0;
        int Top = 0;
        int Right = 0;
        int Bottom = 0;
        int ReachBottom = 0;  // the lowest Bottom of this float and those before it
        TSection* Section = nullptr;
        TImageObj* Image = nullptr;
    };
    // In the order placed: their tops never go up, so a band finds them by binary search.
    const std::vector<TPlacedFloat>& PlacedFloats() const;
    // The height of the last layout: the blocks, or the lowest float when it reaches further.
    int LaidOutHeight() const { return rare_ ? std::max(tops_.back(), rare_->floatBottom) : tops_.back(); }

protected:
    // The floats that meet the rows Top … Bottom − 1 (relative), by binary search.
    std::pair<std::size_t, std::size_t> FloatsMeeting(int Top, int Bottom) const;

private:
    // Tops of the blocks relative to the first one (Count() + 1 entries), refreshed by every
    // DoLayOut, UpdateFonts and AddSection, so painting and hit testing find the first block in
    // a band by binary search instead of walking the page.
    std::pmr::vector<int> tops_ = std::pmr::vector<int>(1, 0, BlockMemory());
    // What few cells have, made when first needed, so a table of many small cells does not pay
    // for it in every one.
    struct TRareParts {
        // Blocks removed because their layout failed; destroyed with the cell's other blocks.
        std::vector<std::unique_ptr<TSectionBase>> dropped;
        std::vector<TPlacedFloat> floats;
        int floatBottom = 0;  // the lowest float's bottom (relative), 0 without floats
    };
    std::unique_ptr<TRareParts> rare_;
    TRareParts& Rare();
    void RefreshTops();
    bool TopsValid() const { return tops_.size() == Items.size() + 1; }
    int FirstBlockBelow(int relY) const;  // index of the first block whose bottom > relY
};

// The whole document.
class TSectionList : public TCell {
public:
    explicit TSectionList(TDocumentOwner* Owner);
    ~TSectionList() override;

    // The copy that gets printed: every block copied, the settings from ShowImages through
    // Background copied; no background picture, no picture cache, no change notification.
    std::unique_ptr<TSectionList> CreateCopy() const;

    // Destroys every block (and frees the arena they came from), drops the background picture and
    // its pending name, empties the cache.
    void Clear();
    // The arena the parser and the print copy make this document's blocks from: make it the
    // current block memory (TBlockMemoryScope) while blocks for this document are made.
    TBlockArena& Arena() { return arena_; }
    // Stores the first four, SetBackground(Background), then UpdateFonts on every block.
    void SetFonts(const std::string& FontName, int FontSize, platform::TColor FontColor, platform::TColor HotSpotColor,
                  platform::TColor Background);
    void SetBackground(platform::TColor Color);
    // Drops any loaded background picture and remembers Name; it is loaded on first use.
    void SetBackgroundBitmap(const std::string& Name);
    // Loads the pending background picture (images shown; a failed load is not retried).
    const platform::Bitmap* GetBackgroundBitmap();
    // The picture cache: the name is looked up with letters a–z upper-cased; the first request
    // loads (through OnBitmapRequest, else the owner's link expansion and the picture loader),
    // later ones get a bitmap sharing the same pixels. None when it cannot be loaded, or when
    // it would take the document's pictures past their memory budget.
    std::optional<platform::Bitmap> GetTheBitmap(const std::optional<std::string>& Name);

    // Sum of the heights of blocks 0 … N−1, N−1 at most the last block but one.
    int HeightBefore(int N) const;
    // FindSectionAt, then Top moves to the top of the line containing Y in a text section, and
    // further up to the top of any floating picture it would cut. Below the last block but
    // beside a float, Y itself (moved up the same way) with the last block.
    TSectionBase* FindLineTop(int Y, int& Top, int& Index) const;

    bool ShowImages = false;
    bool Printing = false;
    // While a cell is laid out: where its floating pictures go (none outside a layout).
    TFloatLayout* LayoutFloats = nullptr;
    bool PrintClip = false;
    std::string FontName = "Times New Roman";
    int FontSize = 12;
    platform::TColor FontColor = platform::clBtnText;
    platform::TColor HotSpotColor = platform::clBlue;
    TDocumentOwner* Owner = nullptr;
    TGetBitmapEvent OnBitmapRequest;
    platform::TColor Background = platform::clBtnFace;
    std::map<std::string, platform::Bitmap> BitmapCache;
    // Pixel memory of the pictures loaded so far; a picture that would take it past
    // platform::kDocumentPictureBytes is not loaded (it shows as a failed one).
    std::int64_t PictureBytes = 0;
    std::function<void(TSectionList*)> OnBackgroundChange;
    std::optional<platform::Bitmap> BackgroundBitmap;
    std::optional<std::string> BackgroundBitmapName;
    // The messages of the blocks the last layout dropped ("Table has too many Columns"), in the
    // order they were met. The viewer shows them; the dump and the checker report them.
    std::vector<std::string> LayoutErrors;
    // How many blocks the layouts of this document have dropped, in any cell, since it was made
    // (never reset). Only a drop can leave an anchor pointing outside the document, so a caller
    // that finds it unchanged across a layout can skip RemoveStaleAnchors.
    std::uint64_t DroppedBlocks = 0;

private:
    TBlockArena arena_;
};

}  // namespace htmlengine
