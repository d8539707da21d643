// Text tags that change the font: FONT SIZE, COLOR and FACE, BASEFONT, BIG, SMALL, INS, DFN, Q;
// SPAN stays ignored. Sizes are steps 1 … 7 of 8, 10, 12, 15, 18, 24 and 36 twelfths of the
// base size (12 points here, so twelfths equal points).
#include <gtest/gtest.h>

#include <string>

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
    EXPECT_EQ(std::u16string_view(s->Buff), testsupport::W("abcde fghijk") + u"\u201Cl\u201Dm nop ");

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

}  // namespace
