#pragma once
// Inline pictures of a text section (TImageObj, TImageList) and the two shared pictures drawn in
// place of a picture: DefBitmap while images are off, ErrorBitmap for a picture that failed.
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <vector>

#include "htmlengine/block_memory.h"
#include "htmlengine/fonts.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"

namespace htmlengine {

class TAttributeList;
class TSectionList;

enum TImageAlign : int { iaTop = 0, iaMiddle = 1, iaBottom = 2 };

// The placeholder shown for every picture while images are off (32×32, a light bulb).
const platform::Bitmap& DefBitmap();
// The placeholder of a picture that could not be loaded (27×30, a crossed-out bulb).
const platform::Bitmap& ErrorBitmap();

// One inline picture; its position in the section's text holds the character 255.
class TImageObj : public TBlockAllocated {
public:
    // From the IMG tag's attributes: SRC, ALT, ALIGN (TOP, MIDDLE, LEFT and RIGHT float, else
    // bottom), BORDER=0, WIDTH and HEIGHT in pixels, HSPACE and VSPACE.
    TImageObj(int Pos, const TAttributeList& Attributes);
    // The same from values already read (an empty ALT is no ALT text).
    TImageObj(int Pos, std::optional<std::string> Source, std::optional<std::string> Alt, int ImageAlign,
              bool NoBorder);
    // The print copy: everything but MasterList; the bitmap shares the original's pixels but is
    // never the shared ErrorBitmap, so a copy draws no ALT text for a failed picture.
    std::unique_ptr<TImageObj> CreateCopy() const;

    int Pos = 0;
    // The room the picture takes: its height + 2 (a pixel above and below) + 2 × VSpace, and its
    // width + 2 × HSpace; a placeholder without a given size is widened for its ALT text.
    int ImageHeight = 0;
    int ImageWidth = 0;
    std::optional<std::string> Source;
    std::optional<std::string> Alt;
    int ImageAlign = iaBottom;
    bool NoBorder = false;
    int GivenWidth = 0;   // WIDTH in pixels; 0: not given
    int GivenHeight = 0;  // HEIGHT in pixels; 0: not given
    int HSpace = 0;       // room left and right of the picture
    int VSpace = 0;       // room above and below it
    int Float = 0;        // TFloatSide: fsLeft or fsRight for ALIGN=LEFT|RIGHT, else fsNone
    // From the last sizing: the size the picture is drawn at (WIDTH and HEIGHT, one of them
    // scaled from the other by the picture's proportions, else the picture's own size).
    int DrawWidth = 0;
    int DrawHeight = 0;
    // From the last layout of a floating picture: the left of its room from its cell's left edge
    // and the top of its room in document positions.
    int FloatX = 0;
    int FloatY = 0;
    std::optional<platform::Bitmap> Bitmap;  // none until sized with images shown
    bool BitmapIsErrorBitmap = false;        // Bitmap stands for the shared ErrorBitmap
    TSectionList* MasterList = nullptr;      // set when sized

    // Loads the bitmap (first time, images shown) and sets ImageWidth and ImageHeight; Font is
    // the font of the run at the picture, used for the ALT text.
    void SetSize(TSectionList& List, platform::Canvas& Canvas, const TMyFont& Font);
    // Draws the picture with its left edge at X in a line whose text top is TopY and baseline is
    // Baseline; Run is the font run at the picture (its link and metrics).
    void Draw(platform::Canvas& Canvas, int X, int TopY, int Baseline, const TFontObj& Run);
    // Draws a floating picture with its room's top-left at (X, Y).
    void DrawFloat(platform::Canvas& Canvas, int X, int Y, const TFontObj& Run);

    bool Floats() const { return Float != 0; }
    // The width the picture takes in its line: a floating picture takes none.
    int InlineWidth() const { return Float != 0 ? 0 : ImageWidth; }
    // True when the tag gave any of WIDTH, HEIGHT, HSPACE, VSPACE or a float side.
    bool HasPlacement() const { return GivenWidth > 0 || GivenHeight > 0 || HSpace > 0 || VSpace > 0 || Float != 0; }

private:
    const platform::Bitmap& Shown(bool showImages) const;
    // Draws the picture with its room's top at Yt; TextBaseline is where ALT text goes.
    void DrawAt(platform::Canvas& Canvas, int X, int Yt, int TextBaseline, const TFontObj& Run);
};

// The pictures of a section, ordered by Pos.
class TImageList : public TBlockAllocated {
public:
    TImageList() = default;
    TImageList(const TImageList&) = delete;
    TImageList& operator=(const TImageList&) = delete;

    std::unique_ptr<TImageList> CreateCopy() const;

    int Count() const { return static_cast<int>(Items.size()); }
    TImageObj* operator[](int i) const { return Items[static_cast<std::size_t>(i)].get(); }
    void Add(std::unique_ptr<TImageObj> Image) { Items.push_back(std::move(Image)); }

    // The picture whose Pos is P, or nullptr.
    TImageObj* At(int P) const;
    // Index of the first picture with Pos ≥ P (Count() when none).
    int FirstFrom(int P) const;

    std::pmr::vector<std::unique_ptr<TImageObj>> Items{BlockMemory()};
};

// A section's picture list. Sections without pictures, nearly all of them, share one empty list
// that nothing changes (NoImages); the deleter leaves that one alone. A section's first picture
// gives it a list of its own.
struct TImageListDeleter {
    void operator()(TImageList* List) const;
};
using TImageListPtr = std::unique_ptr<TImageList, TImageListDeleter>;
// The shared empty list.
TImageListPtr NoImages();
// A copy of List for another document: the shared empty list when it has no pictures.
TImageListPtr CopyImages(const TImageList& List);

}  // namespace htmlengine
