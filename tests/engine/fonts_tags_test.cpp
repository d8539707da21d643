// Text tags that change the font: FONT SIZE, COLOR and FACE, BASEFONT, BIG, SMALL, INS, DFN, Q,
// SUB and SUP, S, STRIKE and DEL; SPAN stays ignored. Sizes are steps 1 … 7 of 8, 10, 12, 15, 18, 24 and 36 twelfths of
// the base size (12 points here, so twelfths equal points).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "htmlengine/document.h"
#include "htmlengine/htmlparser.h"
#include "htmlengine/sections.h"
#include "platform/fixed_canvas.h"
#include "support/text16.h"

using namespace htmlengine;

namespace {

TEST(FontTags, SizesColoursFacesAndStyles) {
    TSectionList doc(nullptr);
    doc.SetFonts("Times New Roman", 12, platform::clBtnText, platform::clBlue, platform::clBtnFace);
    TNameList names;
    std::string title, base;
    ParseFile(doc, names, std::string(PAGIVOX_FIXTURES) + "/pages/fonts.htm", title, base);
    platform::FixedMetricsCanvas canvas;
    int maxWidth = 0;
    doc.DoLayOut(canvas, 0, 2000, maxWidth);

    const TSection* s = nullptr;
    for (int i = 0; i < doc.Count() && !s; ++i)
        if (const auto* t = dynamic_cast<const TSection*>(doc[i]); t && !t->Buff.empty()) s = t;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Buff, testsupport::W("abcde fghijk") + u"\u201Cl\u201Dm nop ");

    struct Case {
        int pos;
        int size;
        const char* face;
        platform::TColor color;
        TFontStyles style;
    };
    const platform::TColor text = platform::clBtnText;
    const Case cases[] = {
        {0, 12, "Times New Roman", text, 0},
        {1, 15, "Times New Roman", 0x000080, 0},  // SIZE=+1 from BASEFONT 3 is step 4; #800000 as 00BBGGRR
        {2, 12, "Times New Roman", text, 0},      // </FONT> gives the font back
        {3, 8, "Times New Roman", text, 0},       // SIZE=1
        {4, 36, "Arial", text, 0},                // SIZE="7", the first family of FACE
        {5, 12, "Times New Roman", text, 0},
        {6, 15, "Times New Roman", text, 0},             // BIG: one step up from 3
        {7, 18, "Times New Roman", text, 0},             // BIG inside BIG: step 5
        {8, 10, "Times New Roman", text, 0},             // SMALL: step 2
        {9, 10, "Times New Roman", text, 0},             // SIZE=-1
        {10, 12, "Times New Roman", text, fsUnderline},  // INS
        {11, 12, "Times New Roman", text, fsItalic},     // DFN
        {12, 12, "Times New Roman", text, fsItalic},     // Q: its marks are italic with it
        {15, 12, "Times New Roman", text, 0},            // SPAN changes nothing
        {17, 18, "Times New Roman", text, 0},            // BASEFONT SIZE=5
        {18, 24, "Times New Roman", text, 0},            // SIZE=+1 now counts from 5
        {19, 36, "Times New Roman", text, 0},            // SIZE=12 is cut to 7
        {20, 18, "Times New Roman", text, 0},            // back to the base font's 5
    };
    ASSERT_EQ(s->Fonts->Count(), static_cast<int>(std::size(cases)));
    for (int i = 0; i < s->Fonts->Count(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.pos);
        const TFontObj& run = *(*s->Fonts)[i];
        EXPECT_EQ(run.Pos, c.pos);
        EXPECT_EQ(run.TheFont.size, c.size);
        EXPECT_EQ(run.TheFont.NormalSize, c.size);
        EXPECT_EQ(run.TheFont.face, c.face);
        EXPECT_EQ(run.TheFont.color, c.color);
        EXPECT_EQ(run.TheFont.Style(), c.style);
    }
    // The 36-point run sets the line: pixel size 48, descent 12, height 60.
    ASSERT_EQ(s->Lines.size(), 1u);
    EXPECT_EQ(s->Lines[0].LineHt, 60);
}

TEST(FontTags, TheFontsColourAndFaceSurviveAFontChangeButALinkHasTheLinkColour) {
    const std::string html = "<FONT COLOR=\"#00FF00\" FACE=\" Verdana ,Arial\">x<A HREF=y>y</A></FONT>";
    TSectionList doc(nullptr);
    doc.SetFonts("Times New Roman", 12, platform::clBtnText, platform::clBlue, platform::clBtnFace);
    TNameList names;
    std::string title, base;
    ParseBuffer(doc, names, html.data(), html.size(), title, base);
    doc.SetFonts("Georgia", 14, platform::clBlack, platform::clRed, platform::clBtnFace);  // the font dialog
    const auto* s = dynamic_cast<const TSection*>(doc[0]);
    ASSERT_NE(s, nullptr);
    ASSERT_GE(s->Fonts->Count(), 2);  // x, the link (and an empty run after it)
    EXPECT_EQ((*s->Fonts)[0]->TheFont.color, 0x00FF00);
    EXPECT_EQ((*s->Fonts)[0]->TheFont.face, "Verdana");
    EXPECT_EQ((*s->Fonts)[0]->TheFont.size, 14);
    EXPECT_EQ((*s->Fonts)[1]->TheFont.color, platform::clRed);
}

// Fixed metrics: 12 points is 16 pixels, descent 4, height 20, ascent 16, advance 8; a SUB or SUP
// is one step smaller, 10 points: 13 pixels, descent 3, height 16, ascent 13, advance 7; 8
// points: 11 pixels, descent 2, height 13, ascent 11. The shift is a third of the line's ascent
// (LineHt − Descent) div 3.
TEST(FontTags, LoweredAndRaisedTextMovesByAThirdOfTheLineAscentAndTheLineGrows) {
    struct Line {
        int spaceBefore;
        int spaceAfter;
    };
    struct Case {
        const char* what;
        std::string html;
        int width;
        std::vector<Line> lines;
    };
    const Case cases[] = {
        // shift 16 div 3 = 5; raised top 5 + 13 = 18, 2 above the ascent 16.
        {"raised", "x<SUP>2</SUP>", 2000, {{2, 0}}},
        // lowered bottom 5 + 3 = 8, 4 below the descent 4.
        {"lowered", "x<SUB>2</SUB>", 2000, {{0, 4}}},
        {"both in one line", "x<SUB>2</SUB><SUP>3</SUP>", 2000, {{2, 4}}},
        // "aaaa " fits 50 pixels, "aaaa b" (48) does too but breaks before the word.
        {"only the line that holds it grows", "aaaa bbbb<SUP>2</SUP>", 50, {{0, 0}, {2, 0}}},
        // A 36-point line: ascent 60 − 12 = 48, shift 16; 16 + 13 = 29 stays inside 48.
        {"a tall line holds it", "<FONT SIZE=7>X</FONT><SUP>2</SUP>", 2000, {{0, 0}}},
        // The 8-point text alone sets the line: ascent 11, shift 3; 3 + 11 = 14, 3 above.
        {"raised twice is two steps smaller, not higher", "<SUP><SUP>x</SUP></SUP>", 2000, {{3, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TSectionList doc(nullptr);
        doc.SetFonts("Times New Roman", 12, platform::clBtnText, platform::clBlue, platform::clBtnFace);
        TNameList names;
        std::string title, base;
        ParseBuffer(doc, names, c.html.data(), c.html.size(), title, base);
        platform::FixedMetricsCanvas canvas;
        int maxWidth = 0;
        doc.DoLayOut(canvas, 0, c.width, maxWidth);
        const auto* s = dynamic_cast<const TSection*>(doc[0]);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->Lines.size(), c.lines.size());
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(s->Lines[i].SpaceBefore, c.lines[i].spaceBefore) << "line " << i;
            EXPECT_EQ(s->Lines[i].SpaceAfter, c.lines[i].spaceAfter) << "line " << i;
        }
    }
}

TEST(FontTags, ShiftedAndStruckTextIsPaintedWhereTheLineSaysAndSizesGoBack) {
    const std::string html = "H<SUB>2</SUB>O x<SUP>2</SUP> <S>s</S><STRIKE>t</STRIKE><DEL>d</DEL>e";
    TSectionList doc(nullptr);
    doc.SetFonts("Times New Roman", 12, platform::clBtnText, platform::clBlue, platform::clBtnFace);
    TNameList names;
    std::string title, base;
    ParseBuffer(doc, names, html.data(), html.size(), title, base);
    platform::FixedMetricsCanvas canvas;
    int maxWidth = 0;
    doc.DoLayOut(canvas, 0, 2000, maxWidth);
    canvas.Clear();
    doc.Paint(canvas, platform::Rect{10, 0, 10000, 1000}, 1000, 10, 0);

    // The line: 2 above, 20 of text, 4 below; baseline 2 + 20 − 4 = 18, shift 5.
    struct Drawn {
        std::string text;
        int x;
        int baseline;
        int size;
        bool strikeOut;
    };
    const Drawn expected[] = {
        {"H", 10, 18, 12, false},   {"2", 18, 23, 10, false},  // lowered: 18 + 5; "H" is 8 wide
        {"O x", 25, 18, 12, false}, {"2", 49, 13, 10, false},  // raised: 18 − 5; 25 + 3 × 8
        {" ", 56, 18, 12, false},   {"s", 64, 18, 12, true},   // S, STRIKE and DEL strike out
        {"t", 72, 18, 12, true},    {"d", 80, 18, 12, true},  {"e", 88, 18, 12, false},
    };
    const auto texts = canvas.RecordsOf(platform::DrawRecord::Kind::TextOut);
    ASSERT_EQ(texts.size(), std::size(expected));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(texts[i].text, expected[i].text);
        EXPECT_EQ(texts[i].x, expected[i].x);
        EXPECT_EQ(texts[i].y, expected[i].baseline);
        EXPECT_EQ(texts[i].font.size, expected[i].size);
        EXPECT_EQ(texts[i].font.strikeOut, expected[i].strikeOut);
    }
    const auto* s = dynamic_cast<const TSection*>(doc[0]);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->SectionHeight, 26);
}

TEST(FontTags, ALongLineDrawsItsRaisedTextRaisedToo) {
    // One word longer than TSection::LongLine is painted from marks of its x positions; the
    // raised run keeps its shift there: baseline 2 + 20 − 4 = 18, raised to 13.
    const std::string html = std::string(5000, 'a') + "<SUP>2</SUP>" + std::string(10, 'b');
    TSectionList doc(nullptr);
    doc.SetFonts("Times New Roman", 12, platform::clBtnText, platform::clBlue, platform::clBtnFace);
    TNameList names;
    std::string title, base;
    ParseBuffer(doc, names, html.data(), html.size(), title, base);
    platform::FixedMetricsCanvas canvas;
    int maxWidth = 0;
    doc.DoLayOut(canvas, 0, 600, maxWidth);
    canvas.Clear();
    // Only the band around the raised "2" at x 10 + 5000 × 8.
    doc.Paint(canvas, platform::Rect{40000, 0, 40100, 1000}, 1000, 10, 0);
    bool found = false;
    for (const auto& r : canvas.RecordsOf(platform::DrawRecord::Kind::TextOut)) {
        if (r.text == "2") {
            found = true;
            EXPECT_EQ(r.y, 13);
            EXPECT_EQ(r.x, 10 + 5000 * 8);
        } else {
            EXPECT_EQ(r.y, 18) << r.text.substr(0, 8);
        }
    }
    EXPECT_TRUE(found);
}

}  // namespace
