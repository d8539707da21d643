// The parser's document structures, as tables of pages and the block outline they must give.
//
// Outline notation: blocks joined by " | ". A text section is S<level>, a bulleted item U<level>,
// a numbered item O<level>#<number>, a definition item D<level>, a preformatted line P; then
// the marker style in brackets when a TYPE gave one ([square], [a]), "^" for an item without
// text that keeps a line for its marker, "=<justify>" when it is not left, then the text in
// quotes (a picture character as '*').
// "gap" is a paragraph space, "H<n>" a heading space, "HR" a rule. A table is T[rows], rows
// joined by "/", cells by ";", each cell's blocks in parentheses; a caption with content follows
// as cap(...) (cap_v(...) below the body) without its leading level-6 gap.
#include <gtest/gtest.h>

#include "support/text16.h"
#include <pthread.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "htmlengine/document.h"
#include "htmlengine/htmlparser.h"
#include "htmlengine/sections.h"
#include "htmlengine/tables.h"
#include "platform/errors.h"
#include "platform/fixed_canvas.h"

namespace {

using namespace htmlengine;

struct Parsed {
    std::unique_ptr<TSectionList> doc = std::make_unique<TSectionList>(nullptr);
    TNameList names;
    std::string title;
    std::string base;
    std::string error;  // the message of a parse error, if any
};

Parsed Parse(const std::string& html) {
    Parsed p;
    p.doc->SetFonts("Times New Roman", 12, platform::clBtnText, platform::clBlue, platform::clBtnFace);
    try {
        ParseBuffer(*p.doc, p.names, html.data(), html.size(), p.title, p.base);
    } catch (const platform::EParseError& e) {
        p.error = e.Message();
    }
    return p;
}

std::string Outline(const TCell& cell);

std::string SectionOutline(const TSection& s) {
    std::string o;
    if (dynamic_cast<const TPreFormated*>(&s)) {
        o = "P";
    } else if (dynamic_cast<const TOListItem*>(&s)) {
        o = "O" + std::to_string(s.ListLevel) + "#" + std::to_string(s.ListNumber);
    } else if (dynamic_cast<const TDListItem*>(&s)) {
        o = "D" + std::to_string(s.ListLevel);
    } else if (dynamic_cast<const TUListItem*>(&s)) {
        o = "U" + std::to_string(s.ListLevel);
    } else {
        o = "S" + std::to_string(s.ListLevel);
    }
    if (s.ListStyle != lsDefault) o += std::string("[") + ListStyleName(s.ListStyle) + "]";
    if (s.KeepsMarkerLine) o += "^";
    if (s.Justify != jLeft) o += "=" + std::to_string(s.Justify);
    std::string text = testsupport::A(s.Buff);
    for (char& c : text)
        if (c == '\xff') c = '*';
    return o + ":\"" + text + "\"";
}

std::string TableOutline(const ThtmlTable& t) {
    std::string o = "T[";
    for (std::size_t r = 0; r < t.Rows.size(); ++r) {
        if (r > 0) o += "/";
        for (int c = 0; c < t.Rows[r]->Count(); ++c) {
            if (c > 0) o += ";";
            o += "(" + Outline(*(*t.Rows[r])[c]->Cell) + ")";
        }
    }
    o += "]";
    const TCell& caption = *t.Caption->Cell;
    if (caption.Count() > 1) {
        // The caption's blocks after its own level-6 gap.
        const std::string all = Outline(caption);
        const std::string inner = all.substr(all.find(" | ") + 3);
        o += (t.CaptionOnTop ? "cap(" : "cap_v(") + inner + ")";
    }
    return o;
}

std::string BlockOutline(const TSectionBase& b) {
    if (const auto* s = dynamic_cast<const TSection*>(&b)) return SectionOutline(*s);
    if (const auto* t = dynamic_cast<const ThtmlTable*>(&b)) return TableOutline(*t);
    if (const auto* h = dynamic_cast<const THeadingSpace*>(&b)) return "H" + std::to_string(h->HeadingLevel);
    if (dynamic_cast<const THorzLine*>(&b)) return "HR";
    if (dynamic_cast<const TParagraphSpace*>(&b)) return "gap";
    return "?";
}

std::string Outline(const TCell& cell) {
    std::string o;
    for (int i = 0; i < cell.Count(); ++i) {
        if (i > 0) o += " | ";
        o += BlockOutline(*cell[i]);
    }
    return o;
}

// The runs of a section: position, then b/i/u for the style, f for a fixed font, /n for a normal
// size other than 12 twelfths, @url for a link; joined by spaces.
std::string Runs(const TSection& s) {
    std::string o;
    for (const auto& run : s.Fonts->Items) {
        if (!o.empty()) o += " ";
        const TMyFont& f = run->TheFont;
        o += std::to_string(run->Pos);
        if (f.bold) o += "b";
        if (f.italic) o += "i";
        if (f.underline) o += "u";
        if (f.FixedFace) o += "f";
        if (f.NormalSize != 12) o += "/" + std::to_string(f.NormalSize);
        if (run->UrlTarget) o += "@" + *run->UrlTarget;
    }
    return o;
}

// The first text section of the cell (tables searched too) whose text contains `text`.
const TSection* FindSection(const TCell& cell, const std::string& text) {
    for (int i = 0; i < cell.Count(); ++i) {
        if (const auto* s = dynamic_cast<const TSection*>(cell[i])) {
            if (testsupport::A(s->Buff).find(text) != std::string::npos) return s;
        } else if (const auto* t = dynamic_cast<const ThtmlTable*>(cell[i])) {
            for (const auto& row : t->Rows)
                for (const auto& c : row->Items)
                    if (const TSection* found = FindSection(*c->Cell, text)) return found;
            if (const TSection* found = FindSection(*t->Caption->Cell, text)) return found;
        }
    }
    return nullptr;
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

struct OutlineCase {
    const char* name;
    std::string html;
    std::string outline;
};

void ExpectOutlines(const std::vector<OutlineCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed p = Parse(c.html);
        EXPECT_EQ(p.error, "");
        EXPECT_EQ(Outline(*p.doc), c.outline) << c.html;
    }
}

// The initial section of every page is added when the first block comes, so a page that starts
// with a block starts with an empty section.
TEST(ParserBlocks, ParagraphsBreaksCentringHeadingsRules) {
    ExpectOutlines({
        {"plain text", "Hello   world", R"(S0:"Hello world")"},
        {"P makes a gap and a new section", "a<P>b", R"(S0:"a" | gap | S0:"b")"},
        {"a run of P counts once, spaces between skipped", "a<P> <p>\n<P>b", R"(S0:"a" | gap | S0:"b")"},
        {"BR starts a new section", "a<BR>b<br>c", R"(S0:"a" | S0:"b" | S0:"c")"},
        {"CENTER centres, /CENTER goes back to left", "a<CENTER>b</CENTER>c", R"(S0:"a" | S0=2:"b" | S0:"c")"},
        // /CENTER sets left, not the alignment before the inner CENTER.
        {"nested CENTER", "<CENTER>a<CENTER>b</CENTER>c", R"(S0:"" | S0=2:"a" | S0=2:"b" | S0:"c")"},
        {"heading gaps around the heading text", "x<H2>Title</H2>y", R"(S0:"x" | H2 | S0:"Title" | H2 | S0:"y")"},
        // /H closes the section, so the following text starts a new one.
        {"H7 is a heading of level 0", "<H7>t</H7>", R"(S0:"" | H0 | S0:"t" | H0)"},
        {"an unmatched /H does nothing", "a</H1>b", R"(S0:"ab")"},
        {"HR between texts", "a<HR>b", R"(S0:"a" | HR | S0:"b")"},
        {"ADDRESS is its own section", "a<ADDRESS>who</ADDRESS>b", R"(S0:"a" | S0:"who" | S0:"b")"},
        {"unknown tags and stray characters are dropped", "a<FOO x=1>b > c</P>", R"(S0:"ab c")"},
        {"end of BODY ends the page", "a</BODY>b<HR>", R"(S0:"a")"},
        {"IMG is a picture character", "a<IMG SRC=x.bmp>b", R"(S0:"a*b")"},
    });
}

TEST(ParserBlocks, HeadingFontsAndStyles) {
    struct Case {
        const char* name;
        std::string html;
        std::string text;  // finds the section
        std::string runs;
    };
    const Case cases[] = {
        {"H1 is 24 twelfths bold", "<H1>big</H1>", "big", "0b/24"},
        {"H6 is 8 twelfths bold", "<H6>small</H6>", "small", "0b/8"},
        // The heading font drops italic of the font it is copied from, but the style set of
        // the parser still adds to every run.
        {"H7 keeps the size and is not bold", "<H7>zero</H7>", "zero", "0"},
        {"bold, italic and underline on and off", "a<B>b</B><I>c</I><U>d</U>e", "ab", "0 1b 2i 3u 4"},
        {"STRONG, EM, CITE and VAR", "<STRONG>s</STRONG><EM>e</EM><CITE>c</CITE><VAR>v</VAR>", "secv", "0b 1i 2i 3i 4"},
        {"two style changes without text make one run", "a<B><I>b", "ab", "0 1bi"},
        {"ADDRESS is italic", "<ADDRESS>who</ADDRESS>", "who", "0i"},
        {"TT is a fixed font of 10 twelfths", "a<TT>b</TT>c", "abc", "0 1f/10 2"},
        {"style set carries into a new section", "<B>a<P>b", "b", "0b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed p = Parse(c.html);
        const TSection* s = FindSection(*p.doc, c.text);
        ASSERT_NE(s, nullptr) << Outline(*p.doc);
        EXPECT_EQ(Runs(*s), c.runs);
    }
}

TEST(ParserBlocks, FixedFontFaceAndSizes) {
    Parsed p = Parse("a<CODE>b</CODE><H1>c</H1>");
    const TSection* s = FindSection(*p.doc, "ab");
    ASSERT_NE(s, nullptr);
    const TMyFont& fixed = (*s->Fonts)[1]->TheFont;
    EXPECT_EQ(fixed.face, "Courier New");
    EXPECT_EQ(fixed.size, 10);  // 10 twelfths of 12 points
    const TSection* h = FindSection(*p.doc, "c");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ((*h->Fonts)[0]->TheFont.size, 24);  // 24 twelfths of 12 points
    EXPECT_EQ((*h->Fonts)[0]->TheFont.face, "Times New Roman");
}

// Position 1 holds the document font, so 24 of 30 pushes succeed; the pops after that find the
// document font sooner than 30 pushes would suggest.
TEST(ParserBlocks, FontStackRefusesPushesPast25) {
    std::string html;
    for (int i = 0; i < 30; ++i) html += "<TT>";
    html += "a";
    for (int i = 0; i < 23; ++i) html += "</TT>";
    html += "b</TT>c";
    for (int i = 0; i < 6; ++i) html += "</TT>";
    html += "d";
    Parsed p = Parse(html);
    const TSection* s = FindSection(*p.doc, "abcd");
    ASSERT_NE(s, nullptr) << Outline(*p.doc);
    EXPECT_EQ(Runs(*s), "0f/10 1f/10 2 3");

    // A heading with the stack full is ignored: no gap, no new section, no font; its end tag
    // still closes the section and pops the font on top.
    std::string full;
    for (int i = 0; i < 24; ++i) full += "<TT>";
    Parsed h = Parse(full + "x<H1>y</H1>z" + Repeat("</TT>", 23) + "w");
    EXPECT_EQ(Outline(*h.doc), R"(S0:"xy" | H1 | S0:"zw")");
    EXPECT_EQ(Runs(*FindSection(*h.doc, "zw")), "0f/10 1");
}

TEST(ParserLinks, LinksAndAnchors) {
    struct Case {
        const char* name;
        std::string html;
        std::string text;
        std::string runs;
    };
    const Case cases[] = {
        {"a link is an underlined run with its address", "a<A HREF=\"p1.htm\">b</A>c", "abc", "0 1u@p1.htm 2"},
        // After HR there is no section: the next section starts inside the link.
        {"a link opened without a section", "<HR><A HREF=\"x.htm\">l</A>m", "lm", "0u@x.htm 1"},
        // With no address open, /A pops nothing: the link font stays on top.
        {"an empty HREF still makes a link run", "a<A HREF=\"\">b</A>c", "abc", "0 1u@ 2u"},
        // HREF=12.htm is the number 12 and an empty text; the link address is "".
        {"a numeric HREF has no text", "a<A HREF=12.htm>b</A>", "a", "0 1u@ 2u"},
        // No link open: nothing is popped, the fixed font stays.
        {"an unmatched /A pops nothing", "<TT>a</A>b", "ab", "0f/10 1f/10"},
        {"a bold link", "<B><A HREF=\"u\">x</A></B>y", "xy", "0bu@u 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed p = Parse(c.html);
        const TSection* s = FindSection(*p.doc, c.text);
        ASSERT_NE(s, nullptr) << Outline(*p.doc);
        EXPECT_EQ(Runs(*s), c.runs);
    }

    Parsed colour = Parse("<BODY LINK=#FF0000><A HREF=x>l</A>");
    const TSection* s = FindSection(*colour.doc, "l");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ((*s->Fonts)[0]->TheFont.color, 0x0000FFu);  // FF0000 as 00BBGGRR
}

TEST(ParserLinks, AnchorNamesLastWinsCaseIgnored) {
    Parsed p = Parse("<A NAME=Found1>one</A><P><a name=\"found1\">two</a><P><A NAME=other>three");
    ASSERT_EQ(p.names.size(), 2u);
    ASSERT_EQ(p.names.count("FOUND1"), 1u);
    EXPECT_EQ(p.names.at("FOUND1"), FindSection(*p.doc, "two"));
    EXPECT_EQ(p.names.at("OTHER"), FindSection(*p.doc, "three"));

    // A name after a rule starts the section it stands in.
    Parsed after = Parse("<HR><A NAME=x></A>text");
    ASSERT_EQ(after.names.count("X"), 1u);
    EXPECT_EQ(after.names.at("X"), FindSection(*after.doc, "text"));

    // A name before BODY stood in the section BODY drops; it moves to the page's first section
    // instead of pointing at a destroyed one.
    Parsed body = Parse("<A NAME=top>lost<BODY>kept");
    EXPECT_EQ(Outline(*body.doc), R"(S0:"kept")");
    ASSERT_EQ(body.names.count("TOP"), 1u);
    EXPECT_EQ(body.names.at("TOP"), FindSection(*body.doc, "kept"));

    // Inside a table cell and in preformatted text.
    Parsed cell = Parse("<TABLE><TR><TD><A NAME=c>in cell</A></TABLE><PRE><A NAME=p>pre</PRE>");
    EXPECT_EQ(cell.names.at("C"), FindSection(*cell.doc, "in cell"));
    EXPECT_EQ(cell.names.at("P"), FindSection(*cell.doc, "pre"));
}

TEST(ParserBody, BodyColoursOnlyBeforeTheFirstBlock) {
    Parsed p = Parse("lost<BODY BGCOLOR=#FFFFCC TEXT=\"#000080\" LINK=#00FF00 BACKGROUND=\"wall.bmp\">kept");
    EXPECT_EQ(Outline(*p.doc), R"(S0:"kept")");
    EXPECT_EQ(p.doc->Background, 0xCCFFFFu);
    EXPECT_EQ(p.doc->FontColor, 0x800000u);
    EXPECT_EQ(p.doc->HotSpotColor, 0x00FF00u);
    ASSERT_TRUE(p.doc->BackgroundBitmapName.has_value());
    EXPECT_EQ(*p.doc->BackgroundBitmapName, "wall.bmp");
    EXPECT_EQ((*FindSection(*p.doc, "kept")->Fonts)[0]->TheFont.color, 0x800000u);

    // After the first block BODY has no effect.
    Parsed late = Parse("a<HR><BODY BGCOLOR=#FFFFCC>b");
    EXPECT_EQ(late.doc->Background, platform::clBtnFace);
    EXPECT_EQ(Outline(*late.doc), R"(S0:"a" | HR | S0:"b")");

    // BGCOLOR=000080 reads as the number 80 and is no colour; a name is no colour either.
    Parsed number = Parse("<BODY BGCOLOR=000080 TEXT=red>x");
    EXPECT_EQ(number.doc->Background, platform::clBtnFace);
    EXPECT_EQ(number.doc->FontColor, platform::clBtnText);
}

TEST(ParserBody, TitleAndBase) {
    struct Case {
        std::string html;
        std::string title;
        std::string base;
    };
    const Case cases[] = {
        {"<TITLE>My  page</TITLE>text", "My page", ""},
        {"<TITLE>A &amp; B</TITLE>", "A & B", ""},
        {"<TITLE>stops <B>here</B></TITLE>", "stops ", ""},
        {"<BASE HREF=\"book\\dir\\\"><BASE HREF=\"second\">", "", "second"},
        {"<BASE TARGET=x>", "", ""},
        {"no title at all", "", ""},
    };
    for (const auto& c : cases) {
        Parsed p = Parse(c.html);
        EXPECT_EQ(p.title, c.title) << c.html;
        EXPECT_EQ(p.base, c.base) << c.html;
    }
}

TEST(ParserLists, ItemsLevelsAndNumbers) {
    ExpectOutlines({
        {"bullets", "<UL><LI>a<LI>b</UL>c", R"(S0:"" | U1:"a" | U1:"b" | S0:"c")"},
        {"numbers from 1", "<OL><LI>a<LI>b</OL>", R"(S0:"" | O1#1:"a" | O1#2:"b")"},
        {"START=5", "<OL START=5><LI>a<LI>b</OL>", R"(S0:"" | O1#5:"a" | O1#6:"b")"},
        {"START=0 numbers from 0", "<OL START=0><LI>a</OL>", R"(S0:"" | O1#0:"a")"},
        {"START=-3 numbers from 1", "<OL START=-3><LI>a</OL>", R"(S0:"" | O1#1:"a")"},
        {"quoted START", "<OL START=\"7\"><LI>a</OL>", R"(S0:"" | O1#7:"a")"},
        {"START that is no number", "<OL START=abc><LI>a</OL>", R"(S0:"" | O1#1:"a")"},
        {"/UL also ends an OL", "<OL><LI>a</UL>b", R"(S0:"" | O1#1:"a" | S0:"b")"},
        {"an empty list", "<UL></UL>after", R"(S0:"" | S0:"after")"},
        {"nested levels", "<UL><LI>a<UL><LI>b<OL><LI>c</OL></UL><LI>d</UL>",
         R"(S0:"" | U1:"a" | U2:"b" | O3#1:"c" | U1:"d")"},
        {"DIR and MENU are bulleted", "<DIR><LI>a</DIR><MENU><LI>b</MENU>", R"(S0:"" | U1:"a" | U1:"b")"},
        // A term sits one level left of its definitions.
        {"DT and DD levels", "<DL><DT>t<DD>d<DT>u</DL>", R"(S0:"" | D0:"t" | D1:"d" | D0:"u")"},
        {"DT and DD in a nested list", "<UL><LI>a<DL><DT>t<DD>d</DL></UL>", R"(S0:"" | U1:"a" | D1:"t" | D2:"d")"},
        {"a break inside an item continues at its level", "<UL><LI>a<BR>b</UL>", R"(S0:"" | U1:"a" | S1:"b")"},
        {"a break after a term continues at the term's level", "<DL><DT>t<BR>u</DL>", R"(S0:"" | D0:"t" | S0:"u")"},
        // The list adds no section of its own before its first item.
        {"text before the first item", "<UL>lead<LI>a</UL>", R"(S0:"lead" | U1:"a")"},
        {"text before the first item after a rule", "<HR><UL>lead<LI>a</UL>", R"(S0:"" | HR | S1:"lead" | U1:"a")"},
        {"BLOCKQUOTE indents one level", "a<BLOCKQUOTE>q<P>r</BLOCKQUOTE>b",
         R"(S0:"a" | S1:"q" | gap | S1:"r" | S0:"b")"},
        {"BLOCKQUOTE items are bullets", "<BLOCKQUOTE><LI>x</BLOCKQUOTE>", R"(S0:"" | U1:"x")"},
        {"BLOCKQUOTE inside a list", "<UL><LI>a<BLOCKQUOTE>q</BLOCKQUOTE><LI>b</UL>",
         R"(S0:"" | U1:"a" | S2:"q" | U1:"b")"},
        // Inside a list a table's tags are skipped and its cell text flows into the item.
        {"TABLE inside a list", "<UL><LI>a <TABLE><TR><TD>cell</TD></TR></TABLE> b</UL>", R"(S0:"" | U1:"a cell b")"},
        {"HR inside a list is skipped", "<UL><LI>a<HR>b</UL>", R"(S0:"" | U1:"ab")"},
        {"a list left open at the end of the page", "<UL><LI>a", R"(S0:"" | U1:"a")"},
    });
}

TEST(ParserLists, MarkerStylesAndItemValues) {
    ExpectOutlines({
        {"UL TYPE, letter case ignored", "<UL TYPE=Circle><LI>a<LI>b</UL>",
         R"(S0:"" | U1[circle]:"a" | U1[circle]:"b")"},
        {"OL TYPE as written", "<OL TYPE=a><LI>a</OL><OL TYPE=\"I\"><LI>b</OL><OL TYPE=1><LI>c</OL>",
         R"(S0:"" | O1#1[a]:"a" | O1#1[I]:"b" | O1#1[1]:"c")"},
        {"a TYPE the list kind does not know", "<OL TYPE=square><LI>a</OL><UL TYPE=a><LI>b</UL><OL TYPE=x><LI>c</OL>",
         R"(S0:"" | O1#1:"a" | U1:"b" | O1#1:"c")"},
        // An item's TYPE and VALUE hold for it and the items after it.
        {"LI TYPE from there on", "<OL><LI>a<LI TYPE=i>b<LI>c</OL>", R"(S0:"" | O1#1:"a" | O1#2[i]:"b" | O1#3[i]:"c")"},
        {"LI TYPE in a bulleted list", "<UL TYPE=disc><LI>a<LI TYPE=square>b</UL>",
         R"(S0:"" | U1[disc]:"a" | U1[square]:"b")"},
        {"LI VALUE numbers on", "<OL START=3><LI>a<LI VALUE=10>b<LI>c<LI VALUE=\"2\">d</OL>",
         R"(S0:"" | O1#3:"a" | O1#10:"b" | O1#11:"c" | O1#2:"d")"},
        {"LI VALUE that is no number or negative", "<OL><LI VALUE=x>a<LI VALUE=-4>b</OL>",
         R"(S0:"" | O1#1:"a" | O1#2:"b")"},
        {"VALUE in a bulleted list", "<UL><LI VALUE=5>a</UL>", R"(S0:"" | U1:"a")"},
        {"numbers stop at the largest there is", "<OL><LI VALUE=2147483647>a<LI>b</OL>",
         R"(S0:"" | O1#2147483647:"a" | O1#2147483647:"b")"},
        {"a nested list has its own style", "<UL TYPE=square><LI>a<UL><LI>b</UL><LI>c</UL>",
         R"(S0:"" | U1[square]:"a" | U2:"b" | U1[square]:"c")"},
    });
}

// An item that holds only an anchor keeps its number: on a line of its own when the next item
// or the list's end follows, else on the line of the item's first text.
TEST(ParserLists, ItemsWithoutTextKeepTheirMarkers) {
    ExpectOutlines({
        {"an anchor, then text", "<OL><LI><A NAME=x></A>a<LI>b</OL>", R"(S0:"" | O1#1:"a" | O1#2:"b")"},
        {"only an anchor, then the next item", "<OL><LI><A NAME=x></A><LI>b</OL>", R"(S0:"" | O1#1^:"" | O1#2:"b")"},
        {"only an anchor at the list's end", "<OL><LI>a<LI><A NAME=x></A></OL>z",
         R"(S0:"" | O1#1:"a" | O1#2^:"" | S0:"z")"},
        {"an empty bulleted item", "<UL><LI><LI>b</UL>", R"(S0:"" | U1^:"" | U1:"b")"},
        {"an anchor, then a heading", "<OL><LI><A NAME=x></A><H3>Head</H3>text<LI>b</OL>",
         R"(S0:"" | O1#1:"" | H3 | O1#1:"Head" | H3 | S1:"text" | O1#2:"b")"},
        {"an anchor, then a division", "<OL TYPE=A><LI><A NAME=x></A><DIV ALIGN=CENTER>d</DIV><LI>b</OL>",
         R"(S0:"" | O1#1[A]:"" | O1#1[A]=2:"d" | S1:"" | O1#2[A]:"b")"},
        {"a break before the text", "<UL><LI><BR>a</UL>", R"(S0:"" | U1:"" | U1:"a")"},
        // A list right inside an item shows only its own markers, as before.
        {"a nested list first", "<UL><LI><UL><LI>a</UL></UL>", R"(S0:"" | U1:"" | U2:"a")"},
        {"a term without text stays as it was", "<DL><DT><DD>d</DL>", R"(S0:"" | D0:"" | D1:"d")"},
        {"a preformatted block takes no marker", "<OL><LI><PRE>p</PRE>a</OL>", R"(S0:"" | O1#1:"" | P:"p" | S1:"a")"},
    });
}

TEST(ParserPre, TabsMoveToTheNextMultipleOfEight) {
    ExpectOutlines({
        {"tab at column 0", "<PRE>\tx</PRE>", R"(S0:"" | P:"        x")"},
        {"tab at column 7", "<PRE>abcdefg\tx</PRE>", R"(S0:"" | P:"abcdefg x")"},
        {"tab at column 8", "<PRE>abcdefgh\tx</PRE>", R"(S0:"" | P:"abcdefgh        x")"},
        {"two tabs", "<PRE>a\t\tb</PRE>", R"(S0:"" | P:"a               b")"},
        // Columns count from each source line's start, across tags and runs.
        {"second line starts again", "<PRE>abc\tx\nd\te</PRE>", R"(S0:"" | P:"abc     x" | P:"d       e")"},
        {"after a style tag", "<PRE><B>abc</B>\tx</PRE>", R"(S0:"" | P:"abc     x")"},
        {"after a line break tag", "<PRE>abcdef<BR>\tx</PRE>", R"(S0:"" | P:"abcdef" | P:"        x")"},
        // A reference is the one character it gives; a picture is one character.
        {"after a reference", "<PRE>&amp;&mdash;\tx</PRE>", "S0:\"\" | P:\"&\x97      x\""},
        {"after a picture", "<PRE><IMG SRC=a.bmp>\tx</PRE>", R"(S0:"" | P:"*       x")"},
        // In a tag a tab is a space, as everywhere; after PRE a tab is one space again.
        {"tab in a tag", "<PRE><A\tHREF=\"a\tb\">x</A>\ty</PRE>", R"(S0:"" | P:"x       y")"},
        {"after PRE", "<PRE>a</PRE>\tb\tc", R"(S0:"" | P:"a" | S0:"b c")"},
        {"outside PRE", "a\t\tb", R"(S0:"a b")"},
    });
    // The link of the tab test keeps its address with the tab read as a space.
    Parsed p = Parse("<PRE><A HREF=\"a\tb\">x</A></PRE>");
    const TSection* s = FindSection(*p.doc, "x");
    ASSERT_NE(s, nullptr);
    ASSERT_GE(s->Fonts->Count(), 1);
    bool found = false;
    for (int i = 0; i < s->Fonts->Count(); ++i)
        if ((*s->Fonts)[i]->UrlTarget == std::optional<std::string>("a b")) found = true;
    EXPECT_TRUE(found);
}

TEST(ParserPre, LinesTabsEntitiesAndTags) {
    ExpectOutlines({
        // Spaces stay; every source line is its own section. A tab moves to the next multiple of
        // 8 characters from the line's start.
        {"lines, tabs and spaces", "<PRE>a\tb  c\nd</PRE>", R"(S0:"" | P:"a       b  c" | P:"d")"},
        {"entities", "<PRE>&lt;x&gt; &amp;&eacute;</PRE>", "S0:\"\" | P:\"<x> &\xe9\""},
        // A blank line keeps one space, so it keeps its height.
        {"blank line", "<PRE>a\n\nb</PRE>", R"(S0:"" | P:"a" | P:" " | P:"b")"},
        {"line end right after PRE", "<PRE>\nx</PRE>", R"(S0:"" | P:" " | P:"x")"},
        // At a tag an empty line text adds nothing, so the columns stay where they were.
        {"style tags keep the columns", "<PRE><B>ab</B>  c\n<I></I>d</PRE>", R"(S0:"" | P:"ab  c" | P:"d")"},
        {"BR and P are line ends, a line end after them is taken with them", "<PRE>a<BR>\nb<P>c</PRE>",
         R"(S0:"" | P:"a" | P:"b" | P:"c")"},
        {"other tags are ignored", "<PRE>a<HR><H1>b<TABLE>c</PRE>", R"(S0:"" | P:"abc")"},
        {"a picture inside PRE", "<PRE>a<IMG SRC=x.bmp>b</PRE>", R"(S0:"" | P:"a*b")"},
        {"text after PRE", "<PRE>x</PRE>after", R"(S0:"" | P:"x" | S0:"after")"},
        {"PRE left open at the end of the page", "<PRE>x\ny", R"(S0:"" | P:"x" | P:"y")"},
    });
}

TEST(ParserPre, FontsAndLinksInPre) {
    Parsed p = Parse("<PRE>a<B>b</B><A HREF=\"u.htm\">c</A>d</PRE>e");
    const TSection* s = FindSection(*p.doc, "abcd");
    ASSERT_NE(s, nullptr) << Outline(*p.doc);
    EXPECT_EQ(Runs(*s), "0f/10 1bf/10 2uf/10@u.htm 3f/10");
    EXPECT_EQ((*s->Fonts)[0]->TheFont.face, "Courier New");
    // The fixed font is popped at /PRE.
    EXPECT_EQ(Runs(*FindSection(*p.doc, "e")), "0");

    // A long line is handed over in pieces; nothing is lost.
    const std::string longLine(450, 'x');
    Parsed l = Parse("<PRE>" + longLine + "</PRE>");
    const TSection* ls = FindSection(*l.doc, "xxx");
    ASSERT_NE(ls, nullptr);
    EXPECT_EQ(testsupport::A(ls->Buff), longLine);
}

TEST(ParserTables, RowsCellsCaptionsAndText) {
    ExpectOutlines({
        {"rows and cells", "<TABLE><TR><TD>a<TD>b<TR><TD>c</TABLE>", R"(S0:"" | T[(S0:"a");(S0:"b")/(S0:"c")])"},
        {"end tags of cells", "<TABLE><TR><TD>a</TD><TD>b</TD></TR></TABLE>", R"(S0:"" | T[(S0:"a");(S0:"b")])"},
        {"cells without TR", "<TABLE><TD>a<TR><TD>b</TABLE>", R"(S0:"" | T[(S0:"a")/(S0:"b")])"},
        // A TR right before /TABLE leaves an empty last row.
        {"empty last row", "<TABLE><TR><TD>a<TR></TABLE>", R"(S0:"" | T[(S0:"a")/])"},
        {"an empty table has one empty row", "<TABLE></TABLE>", R"(S0:"" | T[])"},
        {"an empty cell", "<TABLE><TR><TD><TD>b</TABLE>", R"(S0:"" | T[();(S0:"b")])"},
        // Text between table tags lands in the flow before the table.
        {"text between table tags", "x<TABLE>before<TR>row<TD>a</TABLE>y",
         R"(S0:"x" | S0:"before" | S0:"row" | T[(S0:"a")] | S0:"y")"},
        {"TH is bold and centred, TD left", "<TABLE><TR><TH>h<TD>d</TABLE>", R"(S0:"" | T[(S0=2:"h");(S0:"d")])"},
        {"TR ALIGN applies to its cells, the cell's own ALIGN wins",
         "<TABLE><TR ALIGN=right><TD>a<TD ALIGN=center>b<TH>c<TR><TD>d</TABLE>",
         R"(S0:"" | T[(S0=3:"a");(S0=2:"b");(S0=3:"c")/(S0:"d")])"},
        {"caption on top", "<TABLE><CAPTION>cap</CAPTION><TR><TD>a</TABLE>", R"(S0:"" | T[(S0:"a")]cap(S0=2:"cap"))"},
        {"caption below", "<TABLE><TR><TD>a<CAPTION ALIGN=Bottom>cap</CAPTION></TABLE>",
         R"(S0:"" | T[(S0:"a")]cap_v(S0=2:"cap"))"},
        {"blocks inside a cell", "<TABLE><TR><TD>a<P>b<HR><UL><LI>c</UL></TABLE>",
         R"(S0:"" | T[(S0:"a" | gap | S0:"b" | HR | U1:"c")])"},
        {"a table inside a cell", "<TABLE><TR><TD>a<TABLE><TR><TD>in</TABLE>b<TD>c</TABLE>",
         R"(S0:"" | T[(S0:"a" | T[(S0:"in")] | S0:"b");(S0:"c")])"},
        // A list still open when its cell ends is closed with that cell, so the next cell's text
        // does not continue the item.
        {"a list open at the end of a cell", "<TABLE><TR><TD><UL><LI>x<UL><LI>y<TD>z</TABLE>",
         R"(S0:"" | T[(U1:"x" | U2:"y");(S0:"z")])"},
        {"a table left open at the end of the page", "<TABLE><TR><TD>a", R"(S0:"" | T[(S0:"a")])"},
        {"table after text in a centred block", "<CENTER>c<TABLE><TR><TD>a</TABLE>d",
         R"(S0:"" | S0=2:"c" | T[(S0:"a")] | S0=2:"d")"},
    });
}

TEST(ParserTables, CellAttributesStylesAndAlignment) {
    Parsed p = Parse(
        "<TABLE BORDER=0 CELLPADDING=\"5\" WIDTH=\"50%\" ALIGN=center><TR VALIGN=bottom><TD COLSPAN=\"2\">a"
        "<TD VALIGN=top ROWSPAN=3 WIDTH=30%>b<TR><TD>c</TABLE><B>x");
    ASSERT_EQ(p.doc->Count(), 3);
    const auto* t = dynamic_cast<const ThtmlTable*>((*p.doc)[1]);
    ASSERT_NE(t, nullptr) << Outline(*p.doc);
    EXPECT_TRUE(t->Border);
    EXPECT_EQ(t->CellPadding, 6);  // min(5 + 1, 50)
    EXPECT_EQ(t->WidthPercent, 50);
    EXPECT_EQ(t->Justify, jCenter);
    const TCellObj& a = *(*t->Rows[0])[0];
    const TCellObj& b = *(*t->Rows[0])[1];
    const TCellObj& c = *(*t->Rows[1])[0];
    EXPECT_EQ(a.ColSpan, 2);
    EXPECT_EQ(a.VAlign, vaBottom);  // from the row
    EXPECT_EQ(b.VAlign, vaTop);     // the cell's own
    EXPECT_EQ(b.RowSpan, 3);
    EXPECT_EQ(b.WidthPercent, 30);
    EXPECT_EQ(c.VAlign, vaMiddle);  // a row without VALIGN
    // Bold inside a TH does not leak out of the table; the style before it comes back.
    Parsed s = Parse("<I><TABLE><TR><TH>h</TABLE>x");
    EXPECT_EQ(Runs(*FindSection(*s.doc, "h")), "0bi");
    EXPECT_EQ(Runs(*FindSection(*s.doc, "x")), "0i");
}

// A page that ends inside a comment keeps everything read before it, tables included, and
// raises the parse error.
TEST(ParserErrors, OpenCommentKeepsTheDocumentSoFar) {
    struct Case {
        const char* name;
        std::string html;
        std::string outline;
    };
    const Case cases[] = {
        {"text right before the comment", "Text before<!-- never closed", R"(S0:"Text before")"},
        {"after a paragraph", "a<P>b<!-- x", R"(S0:"a" | gap | S0:"b")"},
        {"inside a table cell", "<TABLE><TR><TD>a<TD>b<!-- x", R"(S0:"" | T[(S0:"a");(S0:"b")])"},
        {"inside a nested table", "<TABLE><TR><TD>o<TABLE><TR><TD>in<!--", R"(S0:"" | T[(S0:"o" | T[(S0:"in")])])"},
        {"in text between table tags", "<TABLE>between<!--", R"(S0:"" | S0:"between" | T[])"},
        {"in a caption", "<TABLE><CAPTION>cap<!--", R"(S0:"" | T[]cap(S0=2:"cap"))"},
        {"inside a list", "<UL><LI>item<!--", R"(S0:"" | U1:"item")"},
        {"inside preformatted text", "<PRE>line\npart<!--", R"(S0:"" | P:"line" | P:"part")"},
        {"a paragraph right before the comment", "a<P><!--", R"(S0:"a" | gap)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed p = Parse(c.html);
        EXPECT_EQ(p.error, "Open Comment at End of HTML File");
        EXPECT_EQ(Outline(*p.doc), c.outline);
    }
    // The title read before the error is kept.
    Parsed t = Parse("<TITLE>T</TITLE>x<!--");
    EXPECT_EQ(t.title, "T");
}

TEST(ParserFiles, ParseFileReadsAPageAndReportsAMissingOne) {
    TSectionList doc(nullptr);
    TNameList names;
    std::string title, base;
    ParseFile(doc, names, std::string(PAGIVOX_FIXTURES) + "/pages/simple.htm", title, base);
    EXPECT_EQ(title, "Simple");
    EXPECT_EQ(Outline(doc),
              R"(S0:"" | H2 | S0:"Heading" | H2 | S0:"Hello world. " | gap | S0:"Second paragraph. End ")");
    EXPECT_EQ(names.count("END"), 1u);

    TSectionList missing(nullptr);
    EXPECT_THROW(ParseFile(missing, names, std::string(PAGIVOX_FIXTURES) + "/pages/no-such-page.htm", title, base),
                 platform::EInOutError);
    // A file that opens but cannot be read fails the same way instead of parsing as empty.
    if (std::filesystem::exists("/proc/self/mem")) {
        TSectionList unreadable(nullptr);
        EXPECT_THROW(ParseFile(unreadable, names, "/proc/self/mem", title, base), platform::EInOutError);
    }

    // The file and the same bytes from memory give the same document.
    std::ifstream in(std::string(PAGIVOX_FIXTURES) + "/pages/mixed.htm", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TSectionList fromFile(nullptr);
    TNameList n1;
    ParseFile(fromFile, n1, std::string(PAGIVOX_FIXTURES) + "/pages/mixed.htm", title, base);
    Parsed fromMemory = Parse(bytes);
    EXPECT_EQ(Outline(fromFile), Outline(*fromMemory.doc));
    EXPECT_EQ(title, "Mixed page");
    EXPECT_EQ(base, "book\\");

    // Memory buffers have no size limit: the text at the end of a 200 KB page is read.
    const std::string big = Repeat("<P>" + std::string(1000, 'x') + " ", 200) + "<P>the end";
    Parsed b = Parse(big);
    EXPECT_NE(FindSection(*b.doc, "the end"), nullptr);
    EXPECT_EQ(b.doc->Count(), 1 + 2 * 201);  // the first section, then a gap and a section per P
}

// A table that layout drops (too many columns) takes its sections with it; the names that stood
// in them go too, and the others stay.
TEST(ParserLinks, AnchorsOfADroppedTableAreRemoved) {
    Parsed p = Parse(
        "<A NAME=top>t</A><TABLE><TR><TD COLSPAN=1000>x<TD COLSPAN=2><A NAME=in>y</A></TABLE>"
        "<A NAME=after>z</A>");
    ASSERT_EQ(p.names.size(), 3u);
    platform::FixedMetricsCanvas canvas;
    int maxWidth = 0;
    p.doc->DoLayOut(canvas, 0, 600, maxWidth);
    ASSERT_EQ(Outline(*p.doc), R"(S0:"t" | S0:"z")");  // the table is gone
    EXPECT_EQ(p.doc->DroppedBlocks, 1u);               // which tells callers to run the pass
    RemoveStaleAnchors(*p.doc, p.names);
    EXPECT_EQ(p.names.count("IN"), 0u);
    EXPECT_EQ(p.names.at("TOP"), FindSection(*p.doc, "t"));
    EXPECT_EQ(p.names.at("AFTER"), FindSection(*p.doc, "z"));
    // A second layout has nothing left to drop: the count stays, and callers skip the pass.
    p.doc->DoLayOut(canvas, 0, 300, maxWidth);
    EXPECT_EQ(p.doc->DroppedBlocks, 1u);
}

// Callers run the stale-anchor pass only when DroppedBlocks moved. That is sound only if a layout
// that drops nothing leaves every name in the document, whatever the page: anchors in cells,
// nested tables, a caption, text before BODY, a page cut off by a parse error. A table dropped
// inside a cell counts too.
TEST(ParserLinks, WithoutADroppedBlockNoAnchorIsStale) {
    struct Case {
        const char* html;
        std::uint64_t dropped;
    };
    const Case cases[] = {
        {"<A NAME=a>x</A><P><A NAME=b>y</A>", 0},
        {"<A NAME=pre>x</A><BODY><A NAME=b>y</A>", 0},
        {"<TABLE><CAPTION><A NAME=c>cap</A></CAPTION><TR><TD><A NAME=a>x</A><TABLE><TR><TD><A NAME=b>y</A>"
         "</TABLE></TABLE><A NAME=z>z</A>",
         0},
        {"<A NAME=a>x</A><TABLE><TR><TD><A NAME=b>y", 0},
        {"<TABLE><TR><TD><A NAME=a>x</A><TABLE><TR><TD COLSPAN=1000>w<TD COLSPAN=2><A NAME=b>y</A></TABLE></TABLE>", 1},
    };
    for (const Case& c : cases) {
        Parsed p = Parse(c.html);
        platform::FixedMetricsCanvas canvas;
        int maxWidth = 0;
        p.doc->DoLayOut(canvas, 0, 600, maxWidth);
        EXPECT_EQ(p.doc->DroppedBlocks, c.dropped) << c.html;
        const std::size_t before = p.names.size();
        RemoveStaleAnchors(*p.doc, p.names);
        if (c.dropped == 0)
            EXPECT_EQ(p.names.size(), before) << c.html;
        else
            EXPECT_LT(p.names.size(), before) << c.html;
    }
}

// --- Deep nesting ------------------------------------------------------------------------------

struct DeepResult {
    std::string error;
    int blocks = 0;
    int deepestList = 0;
    int deepestTable = 0;
};

int TableDepth(const TCell& cell) {
    int deepest = 0;
    for (int i = 0; i < cell.Count(); ++i)
        if (const auto* t = dynamic_cast<const ThtmlTable*>(cell[i]))
            for (const auto& row : t->Rows)
                for (const auto& c : row->Items) deepest = std::max(deepest, 1 + TableDepth(*c->Cell));
    return deepest;
}

int ListDepth(const TCell& cell) {
    int deepest = 0;
    for (int i = 0; i < cell.Count(); ++i) {
        if (const auto* s = dynamic_cast<const TSection*>(cell[i])) deepest = std::max(deepest, s->ListLevel);
        if (const auto* t = dynamic_cast<const ThtmlTable*>(cell[i]))
            for (const auto& row : t->Rows)
                for (const auto& c : row->Items) deepest = std::max(deepest, ListDepth(*c->Cell));
    }
    return deepest;
}

struct DeepJob {
    std::string html;
    DeepResult result;
};

void* RunDeep(void* arg) {
    auto* job = static_cast<DeepJob*>(arg);
    Parsed p = Parse(job->html);
    job->result.error = p.error;
    job->result.blocks = p.doc->Count();
    job->result.deepestList = ListDepth(*p.doc);
    job->result.deepestTable = TableDepth(*p.doc);
    return nullptr;
}

// Parses on a thread with a 1 MiB stack: no page may nest deeper than the parser allows.
DeepResult ParseOnSmallStack(const std::string& html) {
    DeepJob job{html, {}};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 1 << 20);
    pthread_t thread;
    EXPECT_EQ(pthread_create(&thread, &attr, &RunDeep, &job), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    return job.result;
}

TEST(ParserNesting, DeepNestingIsCutAt64LevelsOnASmallStack) {
    struct Case {
        const char* name;
        std::string html;
        int deepestList;
        int deepestTable;
    };
    const Case cases[] = {
        {"10,000 nested lists", Repeat("<UL><LI>x", 10000), 64, 0},
        {"10,000 nested quotations", Repeat("<BLOCKQUOTE>q", 10000), 64, 0},
        {"10,000 nested tables", Repeat("<TABLE><TR><TD>x", 10000), 0, 64},
        {"lists and quotations mixed", Repeat("<OL><LI>a<BLOCKQUOTE>q", 5000), 64, 0},
        // Lists and tables share one limit.
        {"lists in deep tables", Repeat("<TABLE><TR><TD>x", 60) + Repeat("<UL><LI>y", 10), 4, 60},
        {"64 lists are still read", Repeat("<UL><LI>x", 64) + Repeat("</UL>", 64) + "after", 64, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DeepResult r = ParseOnSmallStack(c.html);
        EXPECT_EQ(r.error, "");
        EXPECT_GT(r.blocks, 0);
        EXPECT_EQ(r.deepestList, c.deepestList);
        EXPECT_EQ(r.deepestTable, c.deepestTable);
    }
}

// Pages the engine fuzzer found faults with (fixtures/pages/fuzz-*.htm): each is parsed, laid
// out at the fuzzer's widths, painted and probed for links, and must finish.
//   fuzz-fits-hang.htm  line breaking at width 0 looped in the search for the characters that fit
TEST(ParserFuzzFinds, FixturePagesParseLayOutAndPaint) {
    std::vector<std::filesystem::path> pages;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(PAGIVOX_FIXTURES) + "/pages"))
        if (entry.path().filename().string().rfind("fuzz-", 0) == 0) pages.push_back(entry.path());
    std::sort(pages.begin(), pages.end());
    ASSERT_FALSE(pages.empty());
    for (const auto& page : pages) {
        SCOPED_TRACE(page.filename().string());
        std::ifstream in(page, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Parsed p = Parse(bytes);
        platform::FixedMetricsCanvas canvas;
        for (int width : {0, 37, 600}) {
            int maxWidth = 0;
            const int height = p.doc->DoLayOut(canvas, 0, width, maxWidth);
            EXPECT_GE(height, 0);
            p.doc->Paint(canvas, platform::Rect{10, 0, width + 10, height}, 1000, 10, 0);
            std::string url;
            for (int y = 0; y <= height; y += std::max(1, height / 8))
                for (int x = 0; x <= maxWidth; x += std::max(1, maxWidth / 8)) p.doc->UrlAt(canvas, x, y, url);
            canvas.Clear();
        }
    }
}

}  // namespace
