#pragma once
// Text as the reader selects and copies it. The document's text sections are taken in reading
// order (blocks top down, table rows top down and their cells left to right, captions where
// they stand), each with the place it is painted at; a text position is a section of that list
// and a character offset in it. On these the viewer hit-tests a point, draws a selection and
// copies it as plain text: sections one per line, an empty line where a paragraph or heading
// gap or a rule stood between them, table cells separated by tabs and rows by line ends,
// pictures as their ALT text.
//
// Coordinates are document pixels; X counts from the document's left edge (the X that Paint is
// given), Y from its top.
#include <compare>
#include <string>
#include <utility>
#include <vector>

#include "platform/canvas.h"

namespace htmlengine {

class TCell;
class TSection;
class TSectionList;

struct TTextBox {
    TSection* Section = nullptr;
    int X = 0;           // the section's left edge
    int Y = 0;           // its top
    int Width = 0;       // the width it was laid out in
    std::string Before;  // what copied text puts between the box before and this one
};

// The text sections of a laid-out document in reading order.
std::vector<TTextBox> TextBoxes(TSectionList& Document);

struct TTextPos {
    int Box = 0;
    int Offset = 0;  // a character offset in the box's section, 0 … its length
    auto operator<=>(const TTextPos&) const = default;
};

// The position nearest to a point: in the line under it, between the characters whose middle
// lies either side. A point beside every box goes to the start of the next box in reading order
// (the end of the last one below the text).
TTextPos TextPosAt(platform::Canvas& Canvas, const std::vector<TTextBox>& Boxes, int X, int Y);

// The word around a position (letters and digits, and whatever is not a space, a picture or a
// punctuation mark); an empty range where there is no word.
std::pair<TTextPos, TTextPos> WordAt(const std::vector<TTextBox>& Boxes, TTextPos P);

// The first and last positions of the whole text.
std::pair<TTextPos, TTextPos> WholeText(const std::vector<TTextBox>& Boxes);

// The text between two positions (either order) as UTF-8.
std::string SelectedText(const std::vector<TTextBox>& Boxes, TTextPos From, TTextPos To);

// The rectangles the selection between two positions covers, a piece of one line each.
std::vector<platform::Rect> SelectionRects(platform::Canvas& Canvas, const std::vector<TTextBox>& Boxes, TTextPos From,
                                           TTextPos To);

// All the text of a laid-out document, as selecting the whole page copies it.
std::string DocumentText(TSectionList& Document);

}  // namespace htmlengine
