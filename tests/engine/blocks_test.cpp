// Block alignment and rules from the tags' attributes: P, DIV and heading ALIGN, HR SIZE,
// WIDTH, ALIGN and NOSHADE, laid out on the fixed-metrics canvas.
//
// Fixed metrics at 12 points: advance 8, line height 20. An H2 is 18 points bold: pixel size
// round(18 × 96 / 72) = 24, advance (24 + 1) div 2 + 1 = 13.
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

struct Page {
    TSectionList doc{nullptr};
    TNameList names;
    platform::FixedMetricsCanvas canvas;
    int maxWidth = 0;
    int height = 0;

    explicit Page(const std::string& file, int width = 400) {
        doc.SetFonts("Times New Roman", 12, platform::clBtnText, platform::clBlue, platform::clBtnFace);
        std::string title, base;
        ParseFile(doc, names, std::string(PAGIVOX_FIXTURES) + "/pages/" + file, title, base);
        height = doc.DoLayOut(canvas, 0, width, maxWidth);
    }
    const TSection* SectionWith(const std::string& text) const {
        for (int i = 0; i < doc.Count(); ++i)
            if (const auto* s = dynamic_cast<const TSection*>(doc[i]); s && testsupport::A(s->Buff) == text) return s;
        return nullptr;
    }
    std::vector<THorzLine*> Rules() const {
        std::vector<THorzLine*> rules;
        for (int i = 0; i < doc.Count(); ++i)
            if (auto* r = dynamic_cast<THorzLine*>(doc[i])) rules.push_back(r);
        return rules;
    }
};

TEST(BlockAlignment, ParagraphsDivisionsAndHeadings) {
    Page page("blocks.htm");
    struct Case {
        const char* text;
        int justify;
        int lineIndent;  // width 400
    };
    const Case cases[] = {
        {"right", jRight, 400 - 5 * 8},   // P ALIGN=RIGHT
        {"still ", jRight, 400 - 5 * 8},  // a BR keeps the paragraph's alignment; trailing space left out
        {"left ", jLeft, 0},              // the next P without ALIGN is left again
        {"mid", jCenter, (400 - 3 * 8) / 2},
        {"in", jRight, 400 - 2 * 8},            // a DIV inside a DIV
        {"back", jCenter, (400 - 4 * 8) / 2},   // </DIV> gives back the outer division's alignment
        {"after ", jLeft, 0},                   // and the last </DIV> the page's
        {"Head", jCenter, (400 - 4 * 13) / 2},  // H2 ALIGN=CENTER
        {"plain ", jLeft, 0},                   // the heading's ALIGN ends with it
        {"div", jLeft, 0},                      // a DIV breaks the line ...
        {"span", jLeft, 0},                     // ... and without ALIGN keeps the alignment
        {"end ", jLeft, 0},                     // BR CLEAR breaks as BR does
        {"c", jCenter, (400 - 8) / 2},          // P ALIGN=CENTER
        {"d", jCenter, (400 - 8) / 2},          // BR CLEAR=LEFT and RIGHT break as BR, keeping the alignment
        {"e ", jCenter, (400 - 8) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TSection* s = page.SectionWith(c.text);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Justify, c.justify);
        ASSERT_EQ(s->Lines.size(), 1u);
        EXPECT_EQ(s->Lines[0].LineIndent, c.lineIndent);
    }
}

TEST(BlockAlignment, DivisionsAddNoParagraphGap) {
    Page page("blocks.htm");
    const TSection* div = page.SectionWith("div");
    const TSection* span = page.SectionWith("span");
    ASSERT_NE(div, nullptr);
    ASSERT_NE(span, nullptr);
    EXPECT_EQ(span->DrawY, div->DrawY + 20);  // the next line, one line height down
}

TEST(BlockAlignment, RuleSizeWidthAndPlace) {
    Page page("blocks.htm");
    const auto rules = page.Rules();
    ASSERT_EQ(rules.size(), 5u);
    struct Case {
        int height, left, length;
    };
    // The room between the rule margins is 400 − 2 × 10 = 380.
    const Case cases[] = {
        {20 + (6 - 2), 10, 380 * 50 / 100},                   // SIZE=6 adds 4 to the plain 20; 50 % at the left
        {20, 10 + 380 - 100, 100},                            // 100 pixels at the right
        {20, 10, 380},                                        // a WIDTH wider than the room is cut to it
        {20, 10, 380},                                        // the plain rule
        {20 + (4 - 2), 10 + (380 - 95) / 2, 380 * 25 / 100},  // an unquoted 25% is a percentage; centred
    };
    for (std::size_t i = 0; i < rules.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rules[i]->SectionHeight, cases[i].height);
        EXPECT_EQ(rules[i]->RuleLeft, cases[i].left);
        EXPECT_EQ(rules[i]->RuleLength, cases[i].length);
    }
    EXPECT_TRUE(rules[0]->NoShade);
    EXPECT_FALSE(rules[3]->HasAttributes());
    EXPECT_EQ(rules[4]->WidthPx, 0);
}

TEST(BlockAlignment, RulesPaint) {
    Page page("blocks.htm");
    const auto rules = page.Rules();
    ASSERT_EQ(rules.size(), 5u);
    // NOSHADE: a bar in the text colour, 6 thick, around the middle of its 24-pixel block:
    // top = 24 div 2 − (6 − 2) div 2 = 10.
    page.canvas.Clear();
    rules[0]->Paint(page.canvas, platform::Rect{0, 0, 1000, 1000}, 400, 0, 0);
    auto fills = page.canvas.RecordsOf(platform::DrawRecord::Kind::FillRect);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].rect, (platform::Rect{10, 10, 10 + 190, 16}));
    EXPECT_EQ(fills[0].brushColor, platform::clBtnText);
    // The 100-pixel rule is engraved on the button face from x 290 to 390 (left 10 + 380 − 100):
    // its last line runs back along the bottom edge, y 20 div 2 + 2.
    page.canvas.Clear();
    rules[1]->Paint(page.canvas, platform::Rect{0, 0, 1000, 1000}, 400, 0, 0);
    auto lines = page.canvas.RecordsOf(platform::DrawRecord::Kind::LineTo);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].fromX, 290);
    EXPECT_EQ(lines[1].x, 390);
    EXPECT_EQ(lines[3].y, 12);
    EXPECT_EQ(lines[3].x, 290);
}

TEST(BlockAlignment, HeadingAttributesFollowTheLevel) {
    const std::string html = "<H3 ALIGN=right>x";
    THtmlTokenizer tok(html.data(), static_cast<std::uint32_t>(html.size()));
    tok.NextChar();
    tok.NextSymbol();
    EXPECT_EQ(tok.Symbol(), HeadingSym);
    EXPECT_EQ(tok.HeadingLevel(), 3);
    EXPECT_EQ(tok.AlignAttribute(), jRight);
}

TEST(BlockAlignment, DivisionInsideACellEndsWithTheCell) {
    // An unclosed DIV in a cell does not swallow the </DIV> of the division around the table.
    const std::string html = "<DIV ALIGN=RIGHT><TABLE><TR><TD><DIV ALIGN=CENTER>c</TABLE>r</DIV>l";
    TSectionList doc(nullptr);
    doc.SetFonts("Times New Roman", 12, platform::clBtnText, platform::clBlue, platform::clBtnFace);
    TNameList names;
    std::string title, base;
    ParseBuffer(doc, names, html.data(), html.size(), title, base);
    std::vector<std::pair<std::string, int>> seen;
    for (int i = 0; i < doc.Count(); ++i)
        if (const auto* s = dynamic_cast<const TSection*>(doc[i]); s && !s->Buff.empty())
            seen.emplace_back(testsupport::A(s->Buff), s->Justify);
    const std::vector<std::pair<std::string, int>> expected{{"r", jRight}, {"l", jLeft}};
    EXPECT_EQ(seen, expected);
}

}  // namespace

namespace {

// Lists whose items begin with a paragraph keep the items' markers.
TEST(ListItemParagraphs, AnItemThatStartsWithAParagraphKeepsItsMarker) {
    const std::string html = "<OL><LI><P>one<LI>\n<P><P>two<P>more</OL><UL><LI><P>b</UL>";
    TSectionList doc(nullptr);
    doc.SetFonts("Times New Roman", 12, platform::clBtnText, platform::clBlue, platform::clBtnFace);
    TNameList names;
    std::string title, base;
    ParseBuffer(doc, names, html.data(), html.size(), title, base);
    std::vector<std::string> seen;
    for (int i = 0; i < doc.Count(); ++i) {
        const auto* s = dynamic_cast<const TSection*>(doc[i]);
        if (s == nullptr) {
            seen.push_back("gap");
        } else if (!s->Buff.empty()) {
            const std::string kind = s->ListType == ltNumbered ? "ol" + std::to_string(s->ListNumber)
                                     : s->ListType == ltBullet ? "ul"
                                                               : "s";
            seen.push_back(kind + ":" + testsupport::A(s->Buff));
        }
    }
    // A P later in the item still makes its gap and a plain section.
    const std::vector<std::string> expected{"ol1:one", "ol2:two", "gap", "s:more", "ul:b"};
    EXPECT_EQ(seen, expected);
}

}  // namespace
