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
    // From the IMG tag's attributes: SRC, ALT, ALIGN (TOP, MIDDLE, else bottom), BORDER=0.
    TImageObj(int Pos, const TAttributeList& Attributes);
    // The same from values already read (an empty ALT is no ALT text).
    TImageObj(int Pos, std::optional<std::string> Source, std::optional<std::string> Alt, int ImageAlign,
              bool NoBorder);
    // The print copy: everything but MasterList; the bitmap shares the original's pixels but is
    // never the shared ErrorBitmap, so a copy draws no ALT text for a failed picture.
    std::unique_ptr<TImageObj> CreateCopy() const;

    int Pos = 0;
    int ImageHeight = 0;  // bitmap height + 2 (a pixel above and below), widened for ALT text
    int ImageWidth = 0;   // bitmap width, widened for ALT text
    std::optional<std::string> Source;
    std::optional<std::string> Alt;
    int ImageAlign = iaBottom;
    bool NoBorder = false;
    std::optional<platform::Bitmap> Bitmap;  // none until sized with images shown
    bool BitmapIsErrorBitmap = false;        // Bitmap stands for the shared ErrorBitmap
    TSectionList* MasterList = nullptr;      // set when sized

    // Loads the bitmap (first time, images shown) and sets ImageWidth and ImageHeight; Font is
    // the font of the run at the picture, used for the ALT text.
    void SetSize(TSectionList& List, platform::Canvas& Canvas, const TMyFont& Font);
    // Draws the picture with its left edge at X in a line whose text top is TopY and baseline is
    // Baseline; Run is the font run at the picture (its link and metrics).
    void Draw(platform::Canvas& Canvas, int X, int TopY, int Baseline, const TFontObj& Run);

private:
    const platform::Bitmap& Shown(bool showImages) const;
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

}  // namespace htmlengine
