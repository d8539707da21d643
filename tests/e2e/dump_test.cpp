// pagivox-tool dump on fixture pages, with the fixed metrics: every number below is worked out
// by hand from the layout rules.
//
// Fixed metrics, 12 points Times New Roman: height 20, descent 4, advance 8 (bold 9); 10 points
// Courier New: height 16, descent 3, advance 8.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>
#include <array>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/run_program.h"

namespace {

// The output as bytes, for Qt's JSON reader.
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

ToolRun RunTool(const QStringList& args) {
    const pagivox::test::ProgramRun r = pagivox::test::RunTool(args);
    return {r.exitCode, QByteArray::fromStdString(r.out), QByteArray::fromStdString(r.err)};
}

QString Page(const char* name) { return QString(PAGIVOX_FIXTURES) + "/pages/" + name; }

// The parsed output, and the raw text for what depends on the order of keys (Qt's objects
// sort their keys).
QJsonObject Dump(const char* page, QStringList extra = {}, QByteArray* raw = nullptr) {
    ToolRun r = RunTool(QStringList{"dump", Page(page), "--fixed-metrics"} + extra);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(r.out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << r.out.left(200).toStdString();
    // One compact line.
    EXPECT_TRUE(r.out.endsWith("}\n"));
    EXPECT_EQ(r.out.count('\n'), 1);
    EXPECT_FALSE(r.out.contains("\": ")) << "not compact";
    if (raw) *raw = r.out;
    return doc.object();
}

std::string Kinds(const QJsonArray& blocks) {
    std::string o;
    for (const auto& b : blocks) o += b.toObject()["kind"].toString().toStdString() + " ";
    return o;
}

// blocks.htm at width 400: the rules' room is 400 − 2 × 10 = 380. A rule with attributes adds its
// keys after the plain rule's, in this order; the plain rule keeps only its own.
TEST(DumpTool, RulesWithAttributesShowTheirPlace) {
    QByteArray raw;
    const QJsonObject d = Dump("blocks.htm", {"--width", "400"}, &raw);
    std::vector<QJsonObject> rules;
    for (const auto& b : d["blocks"].toArray())
        if (b.toObject()["kind"] == "rule") rules.push_back(b.toObject());
    ASSERT_EQ(rules.size(), 5u);
    EXPECT_EQ(rules[0]["height"].toInt(), 24);       // 20 + SIZE 6 − 2
    EXPECT_EQ(rules[0]["ruleLength"].toInt(), 190);  // 50 % of 380
    EXPECT_EQ(rules[1]["ruleLeft"].toInt(), 290);    // right: 10 + 380 − 100
    EXPECT_FALSE(rules[3].contains("ruleLeft"));
    EXPECT_TRUE(
        raw.contains("{\"kind\":\"rule\",\"height\":24,\"lineWidth\":400,\"size\":6,\"noShade\":true,\"ruleLeft\":10,"
                     "\"ruleLength\":190}"));
}

// blocks.htm at width 400, block by block. Lines 20 high, 8 pixels a character; a paragraph
// gap 14; an H2 is 18 points bold (pixel size 24: height 30, advance 13) with gaps of 12 above
// and below. A right-aligned line starts at 400 − its width, a centred one at half the room left
// (a line's trailing space does not count). A rule block is 20 high plus what SIZE adds beyond
// 2; its room is 400 − 2 × 10 = 380 from x 10.
TEST(DumpTool, BlocksPageNumbersWorkedOutByHand) {
    QByteArray raw;
    const QJsonObject d = Dump("blocks.htm", {"--width", "400"}, &raw);
    struct Row {
        const char* kind;
        int height;
        int y;  // sections only
        const char* text;
        int justify;
        int lineIndent;  // the first line's; −1: no line
    };
    const Row rows[] = {
        {"section", 0, 0, "", 1, -1},
        {"paragraphSpace", 14, 0, nullptr, 0, 0},
        {"section", 20, 14, "right", 3, 400 - 5 * 8},   // P ALIGN=RIGHT
        {"section", 20, 34, "still ", 3, 400 - 5 * 8},  // after its BR, still right
        {"paragraphSpace", 14, 0, nullptr, 0, 0},
        {"section", 20, 68, "left ", 1, 0},                  // 34 + 20 + 14
        {"section", 20, 88, "mid", 2, (400 - 3 * 8) / 2},    // a DIV breaks without a gap
        {"section", 20, 108, "in", 3, 400 - 2 * 8},          // the inner DIV
        {"section", 20, 128, "back", 2, (400 - 4 * 8) / 2},  // the outer one again
        {"section", 20, 148, "after ", 1, 0},                // the page's alignment
        {"headingSpace", 12, 0, nullptr, 0, 0},
        {"section", 30, 180, "Head", 2, (400 - 4 * 13) / 2},  // 148 + 20 + 12
        {"headingSpace", 12, 0, nullptr, 0, 0},
        {"section", 20, 222, "plain ", 1, 0},    // 180 + 30 + 12
        {"rule", 20 + 6 - 2, 0, nullptr, 0, 0},  // SIZE=6
        {"section", 0, 222 + 20 + 24, "", 1, -1},
        {"rule", 20, 0, nullptr, 0, 0},
        {"section", 0, 286, "", 1, -1},
        {"rule", 20, 0, nullptr, 0, 0},
        {"section", 0, 306, "", 1, -1},
        {"rule", 20, 0, nullptr, 0, 0},
        {"section", 20, 326, "div", 1, 0},
        {"section", 20, 346, "span", 1, 0},  // the DIV without ALIGN breaks the line only
        {"section", 0, 366, "", 1, -1},      // after </DIV>; the BR CLEAR=ALL in it adds no line
        {"section", 20, 366, "end ", 1, 0},
        {"rule", 20 + 4 - 2, 0, nullptr, 0, 0},  // SIZE=4, 25 %
        {"section", 0, 366 + 20 + 22, "", 1, -1},
        {"paragraphSpace", 14, 0, nullptr, 0, 0},
        {"section", 20, 422, "c", 2, (400 - 8) / 2},   // P ALIGN=CENTER
        {"section", 20, 442, "d", 2, (400 - 8) / 2},   // BR CLEAR=LEFT breaks as BR
        {"section", 20, 462, "e ", 2, (400 - 8) / 2},  // BR CLEAR=RIGHT too
    };
    const QJsonArray blocks = d["blocks"].toArray();
    ASSERT_EQ(blocks.size(), static_cast<int>(std::size(rows)));
    for (int i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(i);
        const Row& r = rows[i];
        const QJsonObject b = blocks[i].toObject();
        EXPECT_EQ(b["kind"].toString().toStdString(), r.kind);
        EXPECT_EQ(b["height"].toInt(), r.height);
        if (std::string(r.kind) != "section") continue;
        EXPECT_EQ(b["y"].toInt(), r.y);
        EXPECT_EQ(b["text"].toString().toStdString(), r.text);
        EXPECT_EQ(b["justify"].toInt(), r.justify);
        const QJsonArray lines = b["lines"].toArray();
        if (r.lineIndent < 0) {
            EXPECT_TRUE(lines.isEmpty());
        } else {
            ASSERT_EQ(lines.size(), 1);
            EXPECT_EQ(lines[0].toObject()["indent"].toInt(), r.lineIndent);
        }
    }
    EXPECT_EQ(d["height"].toInt(), 462 + 20);
    // The rules' look, in the order of their keys: 50 % at the left; 100 pixels at the right
    // (10 + 380 − 100); 1000 pixels cut to the room; 25 % (written without quotes) centred:
    // 380 × 25 / 100 = 95 from 10 + (380 − 95) div 2 = 152. The plain rule has no such keys.
    EXPECT_TRUE(raw.contains(R"({"kind":"rule","height":24,"lineWidth":400,"size":6,"noShade":true,"ruleLeft":10,)"
                             R"("ruleLength":190})"));
    EXPECT_TRUE(raw.contains(R"({"kind":"rule","height":20,"lineWidth":400,"size":0,"noShade":false,"ruleLeft":290,)"
                             R"("ruleLength":100})"));
    EXPECT_TRUE(raw.contains(R"({"kind":"rule","height":20,"lineWidth":400,"size":0,"noShade":false,"ruleLeft":10,)"
                             R"("ruleLength":380})"));
    EXPECT_TRUE(raw.contains(R"({"kind":"rule","height":22,"lineWidth":400,"size":4,"noShade":false,"ruleLeft":152,)"
                             R"("ruleLength":95})"));
    EXPECT_TRUE(raw.contains(R"({"kind":"rule","height":20,"lineWidth":400},)"));
}

// tables.htm at width 400. Padding 2 and spacing 3 give each cell Pad = 2 × 2 + 3 = 7; an
// empty caption is a gap of 4; a row of one line is 20 + 7 = 27.
//   Table 1, WIDTH=300 (pixels): Avail 297. Minimums = maxima: TH "head" 4 × 9 + 7 = 43; "b"
//   with WIDTH=50 is 50 + 3 = 53 (a pixel column); NOWRAP "one two " (its line end a space)
//   8 × 8 + 7 = 71 over "z" at 25 % in column 2. Need1 = 71 × 100 / 25 = 284,
//   Need2 = (43 + 53) × 100 / 75 = 128, so Need 284 ≤ 297 and the table takes 297: column 2 gets
//   297 × 25 / 100 = 74; the share 297 × 75 / 100 = 222 leaves the pixel column 53 and column 0
//   169; the pixel rounding lost goes to column 0: [170, 53, 74], 3 + 297 = 300 wide; height
//   4 + 3 + 2 × 27 + 3 = 64. Backgrounds: the table's #FFFFCC (00BBGGRR 0xCCFFFF), the first
//   row's #C0C0C0, the cell's #800000 (0x000080), the TH's "#008000"; "red" gives none.
//   Table 2, WIDTH=50%, CELLSPACING=0 (spacing 1, Pad 5): Avail 400 × 50 % − 1 = 199; "left"
//   with WIDTH=100 is 101, "right" 45: the pixel column keeps 101, the other gets 98; body
//   1 + 199 = 200; height 4 + 1 + 25 + 1 = 31, at y 64.
//   Table 3, WIDTH="60": Avail 57 is below the minimums, NOWRAP "no wrap here" 12 × 8 + 7 = 103
//   and "a b" 8 + 7 = 15, which it takes: 3 + 118 = 121 wide. "a b" wraps into two lines (row
//   40 + 7 = 47); the NOWRAP cell keeps one, centred: (47 − 20 − 7) div 2 = 10 down. Height
//   4 + 3 + 47 + 3 = 57, at y 95.
TEST(DumpTool, TablesPageNumbersWorkedOutByHand) {
    QByteArray raw;
    const QJsonObject d = Dump("tables.htm", {"--width", "400"}, &raw);
    EXPECT_EQ(d["height"].toInt(), 95 + 57);
    std::vector<QJsonObject> tables;
    for (const auto& b : d["blocks"].toArray())
        if (b.toObject()["kind"] == "table") tables.push_back(b.toObject());
    ASSERT_EQ(tables.size(), 3u);
    auto widths = [](const QJsonObject& t) {
        return QJsonDocument(t["colWidths"].toArray()).toJson(QJsonDocument::Compact).toStdString();
    };
    auto cell = [](const QJsonObject& t, int row, int col) {
        return t["rows"].toArray()[row].toObject()["cells"].toArray()[col].toObject();
    };

    const QJsonObject& t1 = tables[0];
    EXPECT_EQ(t1["y"].toInt(), 0);
    EXPECT_EQ(widths(t1), "[170,53,74]");
    EXPECT_EQ(t1["totalWidth"].toInt(), 300);
    EXPECT_EQ(t1["height"].toInt(), 64);
    EXPECT_EQ(t1["widthPercent"].toInt(), 0);
    EXPECT_EQ(t1["widthPx"].toInt(), 300);
    EXPECT_EQ(t1["bgColor"].toInteger(), 0xCCFFFF);
    EXPECT_EQ(t1["rows"].toArray()[0].toObject()["bgColor"].toInteger(), 0xC0C0C0);
    EXPECT_FALSE(t1["rows"].toArray()[1].toObject().contains("bgColor"));
    EXPECT_EQ(cell(t1, 0, 1)["bgColor"].toInteger(), 0x000080);
    EXPECT_EQ(cell(t1, 0, 1)["widthPx"].toInt(), 50);
    EXPECT_TRUE(cell(t1, 0, 2)["noWrap"].toBool());
    EXPECT_EQ(cell(t1, 1, 0)["bgColor"].toInteger(), 0x008000);
    EXPECT_FALSE(cell(t1, 1, 1).contains("bgColor"));  // BGCOLOR=red
    EXPECT_EQ(cell(t1, 1, 2)["widthPercent"].toInt(), 25);
    EXPECT_FALSE(cell(t1, 1, 2).contains("widthPx"));
    // The keys a tag adds come after the keys every cell, row and table has, in this order.
    EXPECT_TRUE(raw.contains(R"("widthPercent":0,"blocks":[{"kind":"section","height":20,"y":9,"text":"b",)"));
    EXPECT_TRUE(raw.contains(R"("indent":0}]}],"widthPx":50,"bgColor":128},)"));
    EXPECT_TRUE(raw.contains(R"("noWrap":true}],"bgColor":12632256},{"rowHeight":27,"cells":[)"));
    EXPECT_TRUE(raw.contains(R"("indent":0}]}]}]}],"widthPx":300,"bgColor":13434879},)"));

    const QJsonObject& t2 = tables[1];
    EXPECT_EQ(t2["y"].toInt(), 64);
    EXPECT_EQ(widths(t2), "[101,98]");
    EXPECT_EQ(t2["totalWidth"].toInt(), 200);
    EXPECT_EQ(t2["height"].toInt(), 31);
    EXPECT_EQ(t2["widthPercent"].toInt(), 50);
    EXPECT_FALSE(t2.contains("widthPx"));
    EXPECT_FALSE(t2.contains("bgColor"));

    const QJsonObject& t3 = tables[2];
    EXPECT_EQ(t3["y"].toInt(), 95);
    EXPECT_EQ(widths(t3), "[103,15]");
    EXPECT_EQ(t3["totalWidth"].toInt(), 121);
    EXPECT_EQ(t3["height"].toInt(), 57);
    EXPECT_EQ(t3["widthPx"].toInt(), 60);
    EXPECT_EQ(cell(t3, 0, 0)["yIndent"].toInt(), 10);
    EXPECT_EQ(cell(t3, 0, 0)["blocks"].toArray()[0].toObject()["lines"].toArray().size(), 1);
    EXPECT_EQ(cell(t3, 0, 1)["blocks"].toArray()[0].toObject()["lines"].toArray().size(), 2);
}

// dump.htm at width 200:
//   0 section "Hello bold "  y 0, one line of 6×8 + 4×9 + 8 = 92 px, height 20
//   1 paragraphSpace          14 × 12 / 12 = 14
//   2 section "code "        y 34: a Courier run (16 high) and a Times run (20): line 20, descent 4
//   3 ulitem "item"          y 54, level 1, indent 35
//   4 section ""             y 74, the line end after </UL>: no text, height 0
//   5 table                  y 74: cell pad 7 (2 × 2 + 3); columns 8 + 7 = 15 and 16 + 7 = 23;
//                            total 3 + 38 = 41; row 20 + 7 = 27; caption gap 4; height
//                            4 + 3 + 27 + 3 = 37; body 33; cell text at 74 + 4 + 3 + 2 = 83
//   6 rule                   20 × 12 / 12 = 20, line width 200
//   7 section ""             y 131 (74 + 37 + 20)
TEST(DumpTool, FixturePageNumbersWorkedOutByHand) {
    QByteArray raw;
    const QJsonObject d = Dump("dump.htm", {"--width", "200"}, &raw);
    EXPECT_TRUE(raw.startsWith(R"({"title":"Dump page","base":"","encoding":"windows-1252",)"
                               R"("background":16777215,"fontColor":-2147483630,)"
                               R"("hotSpotColor":16711680,"backgroundBitmap":null,"height":131,"maxWidth":200,)"
                               R"("anchors":[{"name":"CELL","y":83},{"name":"TOP","y":0}],"errors":[],"blocks":[)"))
        << raw.left(300).toStdString();
    EXPECT_EQ(d.keys().size(), 12);
    EXPECT_EQ(d["title"].toString(), "Dump page");
    EXPECT_EQ(d["base"].toString(), "");
    EXPECT_EQ(d["background"].toInteger(), 0xFFFFFF);
    EXPECT_EQ(d["fontColor"].toInteger(), -2147483630);  // clBtnText, the viewer's default
    EXPECT_EQ(d["hotSpotColor"].toInteger(), 0xFF0000);  // clBlue as 00BBGGRR
    EXPECT_TRUE(d["backgroundBitmap"].isNull());
    EXPECT_EQ(d["height"].toInt(), 131);
    EXPECT_EQ(d["maxWidth"].toInt(), 200);
    EXPECT_EQ(QJsonDocument(d["anchors"].toArray()).toJson(QJsonDocument::Compact),
              R"([{"name":"CELL","y":83},{"name":"TOP","y":0}])");
    EXPECT_TRUE(d["errors"].toArray().isEmpty());

    const QJsonArray blocks = d["blocks"].toArray();
    EXPECT_EQ(Kinds(blocks), "section paragraphSpace section ulitem section table rule section ");
    ASSERT_EQ(blocks.size(), 8);

    const QJsonObject first = blocks[0].toObject();
    EXPECT_EQ(first["text"].toString(), "Hello bold ");
    EXPECT_EQ(first["height"].toInt(), 20);
    const QJsonArray runs = first["runs"].toArray();
    ASSERT_EQ(runs.size(), 4);  // the text, after </A>, bold, after </B>
    EXPECT_EQ(runs[1].toObject()["pos"].toInt(), 5);
    EXPECT_TRUE(runs[2].toObject()["bold"].toBool());
    EXPECT_EQ(runs[2].toObject()["pos"].toInt(), 6);
    EXPECT_TRUE(raw.contains(R"("text":"Hello bold ","level":0,"indent":0,"justify":1,"runs":[)"));
    EXPECT_TRUE(raw.contains(
        R"("lines":[{"start":0,"len":11,"lineHt":20,"spaceBefore":0,"spaceAfter":0,"descent":4,"indent":0}]})"));

    EXPECT_EQ(blocks[1].toObject()["height"].toInt(), 14);

    const QJsonObject code = blocks[2].toObject();
    EXPECT_EQ(code["y"].toInt(), 34);
    const QJsonObject courier = code["runs"].toArray()[0].toObject();
    EXPECT_EQ(courier["fontHeight"].toInt(), 16);
    EXPECT_TRUE(raw.contains(R"({"kind":"section","height":20,"y":34,"text":"code ",)"));
    EXPECT_TRUE(
        raw.contains(R"({"pos":0,"face":"Courier New","size":10,"twelfths":10,"bold":false,"italic":false,)"
                     R"("underline":false,"fixed":true,"color":-2147483630,"url":null,"fontHeight":16,"descent":3})"));
    EXPECT_EQ(code["lines"].toArray()[0].toObject()["lineHt"].toInt(), 20);

    const QJsonObject item = blocks[3].toObject();
    EXPECT_EQ(item["y"].toInt(), 54);
    EXPECT_EQ(item["level"].toInt(), 1);
    EXPECT_EQ(item["indent"].toInt(), 35);
    EXPECT_EQ(item["lines"].toArray()[0].toObject()["indent"].toInt(), 35);
    EXPECT_FALSE(item.contains("listNumber"));

    EXPECT_TRUE(
        raw.contains(R"({"kind":"table","height":37,"y":74,"border":true,"captionOnTop":true,"justify":1,)"
                     R"("cellPadding":2,"cellSpacing":3,"widthPercent":0,"numCols":2,"colWidths":[15,23],)"
                     R"("totalWidth":41,"tableWidth":41,"tableHeight":33,"captionHeight":4,"bodyX":0,"indent":0,)"
                     R"("caption":{"blocks":[{"kind":"headingSpace","height":4,"level":6}]},"rows":[{"rowHeight":27,)"
                     R"("cells":[{"colSpan":1,"rowSpan":1,"wd":15,"ht":27,"vSize":20,"yIndent":0,"vAlign":1,)"
                     R"("widthPercent":0,"blocks":[{"kind":"section","height":20,"y":83,)"));
    EXPECT_TRUE(raw.contains(R"({"kind":"rule","height":20,"lineWidth":200})"));
    EXPECT_TRUE(raw.contains(R"({"kind":"paragraphSpace","height":14})"));
    const QJsonObject table = blocks[5].toObject();
    EXPECT_EQ(table["y"].toInt(), 74);
    EXPECT_EQ(table["height"].toInt(), 37);
    EXPECT_TRUE(table["border"].toBool());
    EXPECT_EQ(table["numCols"].toInt(), 2);
    EXPECT_EQ(QJsonDocument(table["colWidths"].toArray()).toJson(QJsonDocument::Compact), "[15,23]");
    EXPECT_EQ(table["totalWidth"].toInt(), 41);
    EXPECT_EQ(table["tableWidth"].toInt(), 41);
    EXPECT_EQ(table["tableHeight"].toInt(), 33);
    EXPECT_EQ(table["captionHeight"].toInt(), 4);
    const QJsonObject row = table["rows"].toArray()[0].toObject();
    EXPECT_EQ(row["rowHeight"].toInt(), 27);
    const QJsonObject cellA = row["cells"].toArray()[0].toObject();
    EXPECT_EQ(cellA["wd"].toInt(), 15);
    EXPECT_EQ(cellA["ht"].toInt(), 27);
    EXPECT_EQ(cellA["vSize"].toInt(), 20);
    EXPECT_EQ(cellA["vAlign"].toInt(), 1);
    EXPECT_EQ(cellA["blocks"].toArray()[0].toObject()["y"].toInt(), 83);
    EXPECT_EQ(Kinds(table["caption"].toObject()["blocks"].toArray()), "headingSpace ");

    const QJsonObject rule = blocks[6].toObject();
    EXPECT_EQ(rule["height"].toInt(), 20);
    EXPECT_EQ(rule["lineWidth"].toInt(), 200);
    EXPECT_EQ(blocks[7].toObject()["y"].toInt(), 131);
}

// The sections of a dump with text, in order (the empty ones between blocks left out).
std::vector<QJsonObject> TextBlocks(const QJsonObject& d) {
    std::vector<QJsonObject> out;
    for (const auto& b : d["blocks"].toArray())
        if (!b.toObject()["text"].toString().isEmpty()) out.push_back(b.toObject());
    return out;
}

// textstyles.htm at width 600. Fixed metrics: 12 points is 16 pixels (height 20, descent 4, ascent
// 16); one step smaller, 10 points, 13 pixels (height 16, descent 3, ascent 13); 8 points 11
// pixels (height 13, descent 2); FONT SIZE=5, 18 points, 24 pixels (height 30, descent 6, ascent 24).
// Lowered and raised text moves by a third of the line's ascent.
//   section 1, y 14 (after the paragraph gap of 14): ascent 16, shift 5; the raised 2 reaches
//     5 + 13 = 18, 2 above 16; the lowered 2 reaches 5 + 3 = 8, 4 below the descent 4: height
//     2 + 20 + 4 = 26
//   section 2, y 14 + 26 + 14 = 54: S, STRIKE and DEL struck out, INS underlined; height 20
//   section 3, y 54 + 20 + 14 = 88: the 18-point run sets the line (30, descent 6); the raised 8
//     points reach 24 div 3 + 11 = 19, inside the ascent 24: no room added; height 30
//   section 4, y 88 + 30 + 14 = 132, height 20; the page 152
TEST(DumpTool, TextStylesPageNumbersWorkedOutByHand) {
    QByteArray raw;
    const QJsonObject d = Dump("textstyles.htm", {}, &raw);
    EXPECT_EQ(d["height"].toInt(), 152);
    const std::vector<QJsonObject> s = TextBlocks(d);
    ASSERT_EQ(s.size(), 4u);
    const int ys[] = {14, 54, 88, 132};
    const int heights[] = {26, 20, 30, 20};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(s[i]["y"].toInt(), ys[i]) << i;
        EXPECT_EQ(s[i]["height"].toInt(), heights[i]) << i;
    }
    EXPECT_EQ(s[0]["text"].toString(), "H2O and E = mc2; xi2 ");
    EXPECT_TRUE(raw.contains(
        R"("lines":[{"start":0,"len":21,"lineHt":20,"spaceBefore":2,"spaceAfter":4,"descent":4,"indent":0}]})"));
    // The new keys come last, only where they are set: the lowered "2" at 1, the raised one at 14.
    EXPECT_TRUE(raw.contains(R"({"pos":1,"face":"Times New Roman","size":10,"twelfths":10,"bold":false,)"
                             R"("italic":false,"underline":false,"fixed":false,"color":-2147483630,"url":null,)"
                             R"("fontHeight":16,"descent":3,"sub":true})"));
    EXPECT_TRUE(raw.contains(R"("fontHeight":16,"descent":3,"sup":true},{"pos":15,)"));

    // "gone old cut new ": struck out from 0, 5 and 9, each up to the space after it.
    struct Run {
        int pos;
        bool strike;
        bool underline;
    };
    const Run runs[] = {{0, true, false}, {4, false, false},  {5, true, false},  {8, false, false},
                        {9, true, false}, {12, false, false}, {13, false, true}, {16, false, false}};
    const QJsonArray second = s[1]["runs"].toArray();
    ASSERT_EQ(second.size(), static_cast<qsizetype>(std::size(runs)));
    for (std::size_t i = 0; i < std::size(runs); ++i) {
        const QJsonObject run = second[static_cast<qsizetype>(i)].toObject();
        EXPECT_EQ(run["pos"].toInt(), runs[i].pos);
        EXPECT_EQ(run["strike"].toBool(), runs[i].strike) << runs[i].pos;
        EXPECT_EQ(run.contains("strike"), runs[i].strike) << "only when set";
        EXPECT_EQ(run["underline"].toBool(), runs[i].underline) << runs[i].pos;
    }
    EXPECT_TRUE(raw.contains(R"("url":null,"fontHeight":20,"descent":4,"strike":true},{"pos":4,)"));

    const QJsonArray third = s[2]["runs"].toArray();
    ASSERT_GE(third.size(), 6);
    EXPECT_EQ(third[0].toObject()["size"].toInt(), 18);
    EXPECT_EQ(third[0].toObject()["color"].toInteger(), 0x008000);
    EXPECT_EQ(third[2].toObject()["size"].toInt(), 10);  // SMALL
    const QJsonObject raised = third[5].toObject();      // SUP inside FONT SIZE=2: one more step down
    EXPECT_EQ(raised["pos"].toInt(), 11);
    EXPECT_EQ(raised["size"].toInt(), 8);
    EXPECT_EQ(raised["fontHeight"].toInt(), 13);
    EXPECT_TRUE(raised["sup"].toBool());
    const QJsonObject line = s[2]["lines"].toArray()[0].toObject();
    EXPECT_EQ(line["lineHt"].toInt(), 30);
    EXPECT_EQ(line["spaceBefore"].toInt(), 0);
    EXPECT_EQ(line["spaceAfter"].toInt(), 0);

    EXPECT_EQ(s[3]["text"].toString(), QString::fromUtf8("term \u201Cquote\u201D face "));
}

// lists.htm at width 600: every item one line of 20 at indent 35 × level; the empty sections
// after each list are 0 high.
//   y 0 … 60   square, circle, circle too (LI TYPE holds on), disc (level 2, its own TYPE)
//   y 80 … 120 C. Z. AA.: START=3 in capitals, VALUE=26, then 27
//   y 140 … 200 i. II. c. 4.: each LI TYPE from there on, the numbers counting on
//   y 220       "1." on a line of its own for the item that holds only an anchor
//   y 240       2. two
//   y 260       the third item's anchor, 0 high; the H4 gap 8 × 12 / 12 = 8; y 268 "3." on the
//               heading's line, then its gap 8 and "text" at y 296; the page 316
TEST(DumpTool, ListsPageNumbersWorkedOutByHand) {
    QByteArray raw;
    const QJsonObject d = Dump("lists.htm", {}, &raw);
    EXPECT_EQ(d["height"].toInt(), 316);
    EXPECT_EQ(QJsonDocument(d["anchors"].toArray()).toJson(QJsonDocument::Compact),
              R"([{"name":"FIRST","y":220},{"name":"THIRD","y":260}])");
    struct Item {
        const char* kind;
        int y;
        const char* text;
        int number;          // 0: no listNumber
        const char* marker;  // "": no marker key
        int level;
    };
    const Item items[] = {
        {"ulitem", 0, "square", 0, "square", 1},
        {"ulitem", 20, "circle", 0, "circle", 1},
        {"ulitem", 40, "circle too", 0, "circle", 1},
        {"ulitem", 60, "disc", 0, "disc", 2},
        {"olitem", 80, "C", 3, "A", 1},
        {"olitem", 100, "Z", 26, "A", 1},
        {"olitem", 120, "AA", 27, "A", 1},
        {"olitem", 140, "i", 1, "i", 1},
        {"olitem", 160, "II", 2, "I", 1},
        {"olitem", 180, "c", 3, "a", 1},
        {"olitem", 200, "4", 4, "1", 1},
        {"olitem", 220, "", 1, "", 1},
        {"olitem", 240, "two", 2, "", 1},
        {"olitem", 260, "", 3, "", 1},
        {"olitem", 268, "three", 3, "", 1},
    };
    std::vector<QJsonObject> found;
    for (const auto& b : d["blocks"].toArray())
        if (b.toObject()["kind"].toString().endsWith("item")) found.push_back(b.toObject());
    ASSERT_EQ(found.size(), std::size(items));
    for (std::size_t i = 0; i < found.size(); ++i) {
        const Item& want = items[i];
        const QJsonObject& got = found[i];
        SCOPED_TRACE(want.y);
        EXPECT_EQ(got["kind"].toString(), want.kind);
        EXPECT_EQ(got["y"].toInt(), want.y);
        EXPECT_EQ(got["text"].toString(), want.text);
        EXPECT_EQ(got["level"].toInt(), want.level);
        EXPECT_EQ(got["listNumber"].toInt(), want.number);
        EXPECT_EQ(got.contains("listNumber"), want.number != 0);
        EXPECT_EQ(got["marker"].toString(), want.marker);
        EXPECT_EQ(got.contains("marker"), *want.marker != '\0');
    }
    // The anchor-only item keeps an empty line for its number; the one before the heading none.
    EXPECT_EQ(found[11]["height"].toInt(), 20);
    EXPECT_TRUE(raw.contains(R"("lines":[{"start":0,"len":0,"lineHt":20,"spaceBefore":0,"spaceAfter":0,"descent":4,)"
                             R"("indent":35}]})"));
    EXPECT_EQ(found[13]["height"].toInt(), 0);
    EXPECT_TRUE(raw.contains(R"({"kind":"olitem","height":20,"y":80,"text":"C","level":1,"indent":35,"justify":1,)"
                             R"("listNumber":3,"marker":"A","runs":[)"));
    EXPECT_TRUE(raw.contains(R"({"kind":"ulitem","height":20,"y":0,"text":"square","level":1,"indent":35,)"
                             R"("justify":1,"marker":"square","runs":[)"));
    EXPECT_TRUE(raw.contains(R"({"kind":"section","height":20,"y":296,"text":"text",)"));
}

TEST(DumpTool, ErrorsAndPlaceholders) {
    // A page broken off inside a comment keeps the text and the table read before it.
    const QJsonObject broken = Dump("opencomment.htm");
    EXPECT_EQ(QJsonDocument(broken["errors"].toArray()).toJson(QJsonDocument::Compact),
              R"(["Open Comment at End of HTML File"])");
    EXPECT_EQ(broken["title"].toString(), "Broken");
    const QJsonArray blocks = broken["blocks"].toArray();
    EXPECT_EQ(Kinds(blocks), "section table ");
    EXPECT_EQ(blocks[0].toObject()["text"].toString(), "Text before the comment");

    // Two cells of 1000 columns make a table that layout drops with its message; the second
    // table's spanning cell gets one placeholder (colSpan 0, its rowSpan, no blocks).
    QByteArray raw;
    const QJsonObject spans = Dump("spans.htm", {}, &raw);
    EXPECT_EQ(QJsonDocument(spans["errors"].toArray()).toJson(QJsonDocument::Compact),
              R"(["Table has too many Columns"])");
    const QJsonArray sb = spans["blocks"].toArray();
    EXPECT_EQ(Kinds(sb), "section section table section ");
    EXPECT_EQ(sb[1].toObject()["text"].toString(), "after ");
    const QJsonArray cells = sb[2].toObject()["rows"].toArray()[0].toObject()["cells"].toArray();
    ASSERT_EQ(cells.size(), 2);
    EXPECT_TRUE(raw.contains(
        R"({"colSpan":0,"rowSpan":1,"wd":0,"ht":0,"vSize":0,"yIndent":0,"vAlign":0,"widthPercent":0,"blocks":[]})"));
    EXPECT_EQ(cells[1].toObject()["colSpan"].toInt(), 0);
}

// pictures.htm: pictures load from names relative to the page, letter case ignored.
//   Images on:  bits24.bmp is 5 × 3: width 5, height 3 + 2 = 5. missing.bmp shows the 27 × 30
//               error picture with its ALT "gone": width 27 + 4 × 8 + 4 = 63, height 32; it
//               stands on the baseline, so the line gets 32 − (20 − 4) = 16 above the text.
//   Images off: the 32 × 32 placeholder everywhere, with the ALT texts: "found" 32 + 44 = 76,
//               "gone" 32 + 36 = 68, no ALT 32; height 34.
TEST(DumpTool, PicturesRelativeToThePage) {
    QByteArray on;
    const QJsonObject shown = Dump("pictures.htm", {}, &on);
    EXPECT_EQ(shown["backgroundBitmap"].toString(), "../engine/red4x3.bmp");
    EXPECT_TRUE(
        on.contains(R"("images":[{"pos":0,"src":"../IMAGES/Bits24.BMP","alt":"found","align":2,"noBorder":false,)"
                    R"("width":5,"height":5},{"pos":1,"src":"missing.bmp","alt":"gone","align":2,"noBorder":false,)"
                    R"("width":63,"height":32},{"pos":2,"src":"../images/bits24.bmp","alt":null,"align":1,)"
                    R"("noBorder":true,"width":5,"height":5}])"))
        << on.toStdString();
    EXPECT_TRUE(on.contains(R"("lines":[{"start":0,"len":4,"lineHt":20,"spaceBefore":16,"spaceAfter":0,)"));

    QByteArray off;
    Dump("pictures.htm", {"--images", "off"}, &off);
    EXPECT_TRUE(off.contains(R"("width":76,"height":34})"));
    EXPECT_TRUE(off.contains(R"("width":68,"height":34})"));
    EXPECT_TRUE(off.contains(R"("noBorder":true,"width":32,"height":34})"));
}

// floats.htm at width 400 (50 characters a line; "abcdefg " is 8 characters, 64 pixels;
// bits24.bmp is 5 × 3, its room is its size + 2 high + 2 × VSPACE and + 2 × HSPACE wide):
//   y 0    two pictures: WIDTH=50 → 50 × 30 (3 × 50 / 5), room 50 × 32; HEIGHT=12 HSPACE=4
//          VSPACE=2 → 20 × 12 (5 × 12 / 3), room 28 × 18; 32 − 16 = 16 above the text: 36 high
//   y 50   (after the paragraph's 14) a left float WIDTH=100 HEIGHT=60 HSPACE=5 VSPACE=5, room
//          110 × 72 at (0, 50): lines from 50 to 110 start at 110 and hold 290 / 8 = 36
//          characters, 4 words (the first line the float's character too: 33); the line at 130
//          is past 50 + 72 = 122 and takes the whole width: 100 high
//   y 164  a linked right float WIDTH=40 HEIGHT=20 met inside the first line (16 characters,
//          the float's, 4 words: 49) goes below it, at (360, 184); the lines at 184 and 204
//          (< 206) hold 360 / 8 = 45 characters, 5 words; the last 2 words at 224: 80 high
//   y 258  a left float 30 × 42 beside "short" (indent 30); BR CLEAR=LEFT: "below" starts at
//          258 + 42 = 300, 22 below the section's top 278: 42 high
//   y 334  a missing picture WIDTH=60 HEIGHT=20 with ALT: room 60 × 22 (6 above the text); an
//          ALIGN=TOP picture WIDTH=10 → 10 × 6
//   y 360  a table whose cell holds a float 20 × 22 at the cell's edge, its text at 20
//   y 399  "end" beside a right float 20 × 82 at 380: the page is 399 + 82 = 481 high.
TEST(DumpTool, PicturesSizedAndFloating) {
    QByteArray raw;
    const QJsonObject d = Dump("floats.htm", {"--width", "400"}, &raw);
    EXPECT_EQ(d["height"].toInt(), 481);
    struct Expect {
        int y, height;
        std::vector<std::array<int, 3>> lines;   // indent, len, spaceBefore
        std::vector<std::array<int, 6>> floats;  // width, height, drawWidth, drawHeight, floatX, floatY
    };
    std::vector<QJsonObject> sections;
    for (const auto& b : d["blocks"].toArray())
        if (b.toObject()["kind"] == "section") sections.push_back(b.toObject());
    const Expect expected[] = {
        {0, 36, {{0, 3, 16}}, {}},
        {50, 100, {{110, 33, 0}, {110, 32, 0}, {110, 32, 0}, {110, 32, 0}, {0, 32, 0}}, {{110, 72, 100, 60, 0, 50}}},
        {164, 80, {{0, 49, 0}, {0, 40, 0}, {0, 40, 0}, {0, 16, 0}}, {{40, 22, 40, 20, 360, 184}}},
        {258, 20, {{30, 6, 0}}, {{30, 42, 30, 40, 0, 258}}},
        {278, 42, {{0, 6, 22}}, {}},
        {334, 26, {{0, 4, 6}}, {}},
        {399, 20, {{0, 5, 0}}, {{20, 82, 20, 80, 380, 399}}},
    };
    ASSERT_EQ(sections.size(), std::size(expected));
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const QJsonObject& s = sections[i];
        const Expect& e = expected[i];
        EXPECT_EQ(s["y"].toInt(), e.y) << i;
        EXPECT_EQ(s["height"].toInt(), e.height) << i;
        const QJsonArray lines = s["lines"].toArray();
        ASSERT_EQ(lines.size(), static_cast<qsizetype>(e.lines.size())) << i;
        for (std::size_t l = 0; l < e.lines.size(); ++l) {
            const QJsonObject line = lines[static_cast<qsizetype>(l)].toObject();
            EXPECT_EQ(line["indent"].toInt(), e.lines[l][0]) << i << " line " << l;
            EXPECT_EQ(line["len"].toInt(), e.lines[l][1]) << i << " line " << l;
            EXPECT_EQ(line["spaceBefore"].toInt(), e.lines[l][2]) << i << " line " << l;
        }
        std::vector<QJsonObject> floats;
        for (const auto& im : s["images"].toArray())
            if (im.toObject()["float"].toString() != "none" && im.toObject().contains("float"))
                floats.push_back(im.toObject());
        ASSERT_EQ(floats.size(), e.floats.size()) << i;
        for (std::size_t f = 0; f < floats.size(); ++f) {
            const char* keys[] = {"width", "height", "drawWidth", "drawHeight", "floatX", "floatY"};
            for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(floats[f][keys[k]].toInt(), e.floats[f][k]) << i << keys[k];
        }
    }
    // The scaled inline pictures and the missing one: their sizes, no float keys.
    const QJsonArray first = sections[0]["images"].toArray();
    EXPECT_EQ(first[0].toObject()["drawHeight"].toInt(), 30);
    EXPECT_EQ(first[1].toObject()["drawWidth"].toInt(), 20);
    EXPECT_EQ(first[1].toObject()["width"].toInt(), 28);
    EXPECT_EQ(first[1].toObject()["height"].toInt(), 18);
    const QJsonArray missing = sections[5]["images"].toArray();
    EXPECT_EQ(missing[0].toObject()["width"].toInt(), 60);
    EXPECT_EQ(missing[0].toObject()["height"].toInt(), 22);
    EXPECT_EQ(missing[1].toObject()["drawHeight"].toInt(), 6);  // 3 × 10 / 5
    EXPECT_FALSE(missing[1].toObject().contains("floatX"));
    // The added keys come after a picture's own, in this order.
    EXPECT_TRUE(raw.contains(R"("noBorder":false,"width":110,"height":72,"drawWidth":100,"drawHeight":60,)"
                             R"("hspace":5,"vspace":5,"float":"left","floatX":0,"floatY":50})"))
        << raw.toStdString();
    // The table's cell holds its float, its text beside it.
    const QJsonArray cellBlocks = d["blocks"]
                                      .toArray()[d["blocks"].toArray().size() - 2]
                                      .toObject()["rows"]
                                      .toArray()[0]
                                      .toObject()["cells"]
                                      .toArray()[0]
                                      .toObject()["blocks"]
                                      .toArray();
    const QJsonObject cellSection = cellBlocks[0].toObject();
    EXPECT_EQ(cellSection["images"].toArray()[0].toObject()["floatX"].toInt(), 0);
    EXPECT_EQ(cellSection["lines"].toArray()[0].toObject()["indent"].toInt(), 20);
}

TEST(DumpTool, OptionsAndArguments) {
    // --font-size 24 doubles every height of the first line: 32 + 8 = 40.
    const QJsonObject big = Dump("dump.htm", {"--font-size", "24", "--width", "400"});
    EXPECT_EQ(big["blocks"].toArray()[0].toObject()["height"].toInt(), 40);
    EXPECT_EQ(big["blocks"].toArray()[1].toObject()["height"].toInt(), 28);  // 14 × 24 / 12

    // Courier New as the page font: 8 px a character, 16 high.
    const QJsonObject courier = Dump("simple.htm", {"--font", "Courier New", "--images", "off"});
    const QJsonObject run = courier["blocks"].toArray()[4].toObject()["runs"].toArray()[0].toObject();
    EXPECT_EQ(run["face"].toString(), "Courier New");

    struct Case {
        QStringList args;
        int exitCode;
    };
    const Case cases[] = {
        {{"dump"}, 2},
        {{"dump", Page("dump.htm"), "--width"}, 2},
        {{"dump", Page("dump.htm"), "--width", "wide"}, 2},
        {{"dump", Page("dump.htm"), "--images", "maybe"}, 2},
        {{"dump", Page("dump.htm"), "--bogus"}, 2},
        {{"dump", Page("dump.htm"), Page("simple.htm")}, 2},
        {{"dump", Page("no-such-page.htm")}, 1},
    };
    for (const auto& c : cases) {
        const ToolRun r = RunTool(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        if (c.exitCode != 0) EXPECT_TRUE(r.out.isEmpty());
    }
    const ToolRun missing = RunTool({"dump", Page("no-such-page.htm")});
    EXPECT_TRUE(missing.err.contains("Can't locate file: ")) << missing.err.toStdString();
}

// A page that is a named pipe, as when a regular page was swapped for one between being looked up
// and being read: dump refuses it at once, with or without a writer holding the pipe open (with
// one, an open that only avoids waiting would succeed and the read would then wait).
TEST(DumpTool, APageThatIsANamedPipeFailsAtOnce) {
    QTemporaryDir dir;
    const std::string pipe = dir.path().toStdString() + "/P1.HTM";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const bool writer : {false, true}) {
        const int fd = writer ? ::open(pipe.c_str(), O_RDWR | O_NONBLOCK) : -1;
        const pagivox::test::ProgramRun r =
            pagivox::test::RunTool({"dump", QString::fromStdString(pipe), "--fixed-metrics"}, 10000);
        if (fd >= 0) ::close(fd);
        EXPECT_TRUE(r.finished) << "writer " << writer;
        EXPECT_EQ(r.exitCode, 1) << "writer " << writer;
        EXPECT_NE(r.err.find("Can't locate file: " + pipe), std::string::npos) << r.err;
    }
}

// Without --fixed-metrics the real fonts measure; the structure stays the same.
TEST(DumpTool, RealMetricsKeepTheStructure) {
    ToolRun r = RunTool({"dump", Page("mixed.htm")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject d = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(d["title"].toString(), "Mixed page");
    EXPECT_EQ(d["base"].toString(), "book\\");
    EXPECT_GT(d["height"].toInt(), 0);
    EXPECT_NE(Kinds(d["blocks"].toArray()).find("table"), std::string::npos);
    // Output is UTF-8: &eacute; comes out as é.
    EXPECT_TRUE(r.out.contains("\xc3\xa9"));
}

}  // namespace

namespace {

// The same page in each encoding dumps the same document; only "encoding" tells them apart.
TEST(DumpUnicode, OneTextInEveryEncodingDumpsAlike) {
    const char* files[][2] = {{"same_1252.htm", "windows-1252"},
                              {"same_utf8.htm", "utf-8"},
                              {"same_utf8_bom.htm", "utf-8"},
                              {"same_utf16le.htm", "utf-16le"},
                              {"same_utf16be.htm", "utf-16be"}};
    QByteArray first;
    for (const auto& f : files) {
        const ToolRun r = RunTool({"dump", QString(PAGIVOX_FIXTURES) + "/unicode/" + f[0], "--fixed-metrics"});
        ASSERT_EQ(r.exitCode, 0) << f[0];
        const QByteArray key = QByteArray("\"encoding\":\"") + f[1] + "\",";
        ASSERT_TRUE(r.out.contains(key)) << f[0];
        QByteArray rest = r.out;
        rest.replace(key, "");
        if (first.isEmpty()) first = rest;
        EXPECT_EQ(rest, first) << f[0];
    }
    // Café — “Quoted”, the PRE tab moved to column 8.
    EXPECT_TRUE(first.contains("\"title\":\"Caf\xC3\xA9 \xE2\x80\x94 one text\""));
    EXPECT_TRUE(first.contains("\"text\":\"a       b       c\""));
}

// A UTF-8 page worked out by hand: 22 characters on one line of 23 UTF-16 units (the light bulb
// U+1F4A1 takes two), 8 pixels each.
TEST(DumpUnicode, Utf8FixturePage) {
    const ToolRun r = RunTool({"dump", QString(PAGIVOX_FIXTURES) + "/unicode/utf8.htm", "--fixed-metrics"});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_TRUE(
        r.out.startsWith("{\"title\":\"\xCE\xA6\xCE\xAC\xCF\x81\xCE\xBF\xCF\x82\",\"base\":\"\","
                         "\"encoding\":\"utf-8\",\"background\":"))
        << r.out.left(200).toStdString();
    const QJsonObject d = QJsonDocument::fromJson(r.out).object();
    const QJsonArray blocks = d["blocks"].toArray();
    ASSERT_EQ(blocks.size(), 5);
    const QJsonObject text = blocks[2].toObject();
    // "&mdash;" and "&#8212;" are the dash, "&nbsp;" U+00A0 (after the space before it), "&rsquo;" ’.
    EXPECT_EQ(
        text["text"].toString(),
        QString::fromUtf8("\xCE\xA6\xCE\xAC\xCF\x81\xCE\xBF\xCF\x82 \xE2\x80\x94 \xD0\x9C\xD0\xB0\xD1\x8F\xD0\xBA "
                          "\xC2\xA0\xE7\x81\xAF\xE5\x8F\xB0 \xF0\x9F\x92\xA1 \xE2\x80\x94\xE2\x80\x99 "));
    const QJsonObject line = text["lines"].toArray()[0].toObject();
    EXPECT_EQ(line["start"].toInt(), 0);
    EXPECT_EQ(line["len"].toInt(), 23);
    EXPECT_EQ(d["maxWidth"].toInt(), 600);
    const QJsonObject pre = blocks[3].toObject();
    EXPECT_EQ(pre["kind"].toString(), "pre");
    EXPECT_EQ(pre["text"].toString(), "x       y");
}

}  // namespace
