// pagivox-tool's output read as raw bytes: the order of keys in every object of a dump, text
// given on the command line and file names in messages as UTF-8.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <cctype>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/run_program.h"

namespace {

using pagivox::test::ProgramRun;

ProgramRun Tool(const QStringList& args) { return pagivox::test::RunTool(args); }

QString Fixture(const char* name) { return QString(PAGIVOX_FIXTURES) + "/cli/" + name; }

// A JSON value kept as written: objects keep their keys in the order they came, which Qt's own
// reader does not (it sorts them).
struct Value {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    std::string text;  // the number as written, or the string unescaped
    std::vector<Value> items;
    std::vector<std::pair<std::string, Value>> members;

    const Value& operator[](const std::string& key) const {
        for (const auto& [k, v] : members)
            if (k == key) return v;
        static const Value none;
        return none;
    }
    std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        for (const auto& m : members) keys.push_back(m.first);
        return keys;
    }
};

// Reads compact JSON only: any space between tokens is an error, as the tool writes none.
class CompactReader {
public:
    explicit CompactReader(std::string s) : s_(std::move(s)) {}
    bool Read(Value& v) { return ReadValue(v) && p_ == s_.size(); }
    std::string error;

private:
    bool Fail(const char* why) {
        error = std::string(why) + " at byte " + std::to_string(p_);
        return false;
    }
    bool ReadValue(Value& v) {
        if (p_ >= s_.size()) return Fail("end of text");
        const char c = s_[p_];
        if (c == '{') return ReadObject(v);
        if (c == '[') return ReadArray(v);
        if (c == '"') {
            v.kind = Value::String;
            return ReadString(v.text);
        }
        for (const char* word : {"null", "true", "false"}) {
            if (s_.compare(p_, std::char_traits<char>::length(word), word) == 0) {
                v.kind = word[0] == 'n' ? Value::Null : Value::Bool;
                v.text = word;
                p_ += std::char_traits<char>::length(word);
                return true;
            }
        }
        const std::size_t start = p_;
        if (s_[p_] == '-') ++p_;
        while (p_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p_]))) ++p_;
        if (p_ == start || (p_ == start + 1 && s_[start] == '-')) return Fail("no value");
        v.kind = Value::Number;
        v.text = s_.substr(start, p_ - start);
        return true;
    }
    bool ReadString(std::string& out) {
        ++p_;
        while (p_ < s_.size() && s_[p_] != '"') {
            const auto c = static_cast<unsigned char>(s_[p_]);
            if (c < 0x20) return Fail("raw control character");
            if (c != '\\') {
                out += s_[p_++];
                continue;
            }
            if (++p_ >= s_.size()) return Fail("end in escape");
            const char e = s_[p_++];
            static const std::map<char, char> simple = {{'"', '"'},  {'\\', '\\'}, {'n', '\n'}, {'r', '\r'},
                                                        {'t', '\t'}, {'b', '\b'},  {'f', '\f'}};
            if (auto it = simple.find(e); it != simple.end()) {
                out += it->second;
            } else if (e == 'u' && s_.compare(p_, 2, "00") == 0 && p_ + 4 <= s_.size()) {
                out += static_cast<char>(std::stoi(s_.substr(p_ + 2, 2), nullptr, 16));
                p_ += 4;
            } else {
                return Fail("escape the tool never writes");
            }
        }
        if (p_ >= s_.size()) return Fail("open string");
        ++p_;
        return true;
    }
    bool ReadArray(Value& v) {
        v.kind = Value::Array;
        ++p_;
        if (p_ < s_.size() && s_[p_] == ']') return ++p_, true;
        for (;;) {
            v.items.emplace_back();
            if (!ReadValue(v.items.back())) return false;
            if (p_ < s_.size() && s_[p_] == ',') {
                ++p_;
            } else if (p_ < s_.size() && s_[p_] == ']') {
                return ++p_, true;
            } else {
                return Fail("expected , or ]");
            }
        }
    }
    bool ReadObject(Value& v) {
        v.kind = Value::Object;
        ++p_;
        if (p_ < s_.size() && s_[p_] == '}') return ++p_, true;
        for (;;) {
            std::string key;
            if (p_ >= s_.size() || s_[p_] != '"' || !ReadString(key)) return Fail("expected a key");
            if (p_ >= s_.size() || s_[p_] != ':') return Fail("expected :");
            ++p_;
            v.members.emplace_back(key, Value{});
            if (!ReadValue(v.members.back().second)) return false;
            if (p_ < s_.size() && s_[p_] == ',') {
                ++p_;
            } else if (p_ < s_.size() && s_[p_] == '}') {
                return ++p_, true;
            } else {
                return Fail("expected , or }");
            }
        }
    }

    const std::string s_;
    std::size_t p_ = 0;
};

using Keys = std::vector<std::string>;
const Keys kTextKeys = {"kind", "height", "y", "text", "level", "indent", "justify", "runs", "images", "lines"};
const Keys kOlItemKeys = {"kind",    "height",     "y",    "text",   "level", "indent",
                          "justify", "listNumber", "runs", "images", "lines"};
const Keys kTableKeys = {"kind",      "height",      "y",           "border",       "captionOnTop",
                         "justify",   "cellPadding", "cellSpacing", "widthPercent", "numCols",
                         "colWidths", "totalWidth",  "tableWidth",  "tableHeight",  "captionHeight",
                         "bodyX",     "indent",      "caption",     "rows"};
const Keys kRunKeys = {"pos",       "face",  "size",  "twelfths", "bold",       "italic",
                       "underline", "fixed", "color", "url",      "fontHeight", "descent"};
const Keys kImageKeys = {"pos", "src", "alt", "align", "noBorder", "width", "height"};
const Keys kLineKeys = {"start", "len", "lineHt", "spaceBefore", "spaceAfter", "descent", "indent"};
const Keys kCellKeys = {"colSpan", "rowSpan", "wd", "ht", "vSize", "yIndent", "vAlign", "widthPercent", "blocks"};

// Checks the keys of every block below `blocks`, nested tables included; counts the kinds met.
void CheckBlocks(const Value& blocks, std::map<std::string, int>& kinds) {
    ASSERT_EQ(blocks.kind, Value::Array);
    for (const Value& b : blocks.items) {
        const std::string kind = b["kind"].text;
        ++kinds[kind];
        if (kind == "section" || kind == "pre" || kind == "ulitem" || kind == "dlitem" || kind == "olitem") {
            EXPECT_EQ(b.Keys(), kind == "olitem" ? kOlItemKeys : kTextKeys) << kind;
            for (const Value& run : b["runs"].items) EXPECT_EQ(run.Keys(), kRunKeys);
            for (const Value& image : b["images"].items) EXPECT_EQ(image.Keys(), kImageKeys);
            for (const Value& line : b["lines"].items) EXPECT_EQ(line.Keys(), kLineKeys);
        } else if (kind == "paragraphSpace") {
            EXPECT_EQ(b.Keys(), (Keys{"kind", "height"}));
        } else if (kind == "headingSpace") {
            EXPECT_EQ(b.Keys(), (Keys{"kind", "height", "level"}));
        } else if (kind == "rule") {
            EXPECT_EQ(b.Keys(), (Keys{"kind", "height", "lineWidth"}));
        } else if (kind == "table") {
            EXPECT_EQ(b.Keys(), kTableKeys);
            EXPECT_EQ(b["caption"].Keys(), Keys{"blocks"});
            CheckBlocks(b["caption"]["blocks"], kinds);
            for (const Value& row : b["rows"].items) {
                EXPECT_EQ(row.Keys(), (Keys{"rowHeight", "cells"}));
                for (const Value& cell : row["cells"].items) {
                    EXPECT_EQ(cell.Keys(), kCellKeys);
                    CheckBlocks(cell["blocks"], kinds);
                }
            }
        } else {
            ADD_FAILURE() << "unknown kind " << kind;
        }
    }
}

const Keys kDocumentKeys = {"title",     "base",         "encoding",         "background",
                            "fontColor", "hotSpotColor", "backgroundBitmap", "height",
                            "maxWidth",  "anchors",      "errors",           "blocks"};

// Runs dump and reads its one line of compact JSON into `d`.
void ReadDump(const QStringList& args, Value& d) {
    const ProgramRun r = Tool(QStringList{"dump"} + args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_FALSE(r.out.empty());
    ASSERT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line, ended by a line end";
    CompactReader reader(r.out.substr(0, r.out.size() - 1));
    ASSERT_TRUE(reader.Read(d)) << reader.error;
}

// The demo book's pages, measured with real fonts: every object in the order of the contract.
TEST(CliContract, DemoPagesDumpInContractOrder) {
    for (const char* page : {"p0.htm", "p1.htm", "p2.htm", "p3.htm", "p4.htm"}) {
        SCOPED_TRACE(page);
        Value d;
        ReadDump({QString(PAGIVOX_SOURCE_DIR) + "/samples/demo/" + page}, d);
        EXPECT_EQ(d.Keys(), kDocumentKeys);
        for (const Value& anchor : d["anchors"].items) EXPECT_EQ(anchor.Keys(), (Keys{"name", "y"}));
        std::map<std::string, int> kinds;
        CheckBlocks(d["blocks"], kinds);
    }
}

// kinds.htm holds one block of every kind: a link and a picture, a paragraph, a heading, a rule,
// preformatted text, the three kinds of list item and a table with a caption, spans and a nested
// table.
TEST(CliContract, EveryObjectOfADumpHasItsKeysInOrder) {
    Value d;
    ReadDump({Fixture("kinds.htm"), "--fixed-metrics"}, d);
    EXPECT_EQ(d.Keys(), kDocumentKeys);
    EXPECT_EQ(d["title"].text, "Every kind");
    EXPECT_EQ(d["backgroundBitmap"].text, "tile.bmp");
    ASSERT_EQ(d["anchors"].items.size(), 1u);
    EXPECT_EQ(d["anchors"].items[0].Keys(), (Keys{"name", "y"}));
    std::map<std::string, int> kinds;
    CheckBlocks(d["blocks"], kinds);
    for (const char* kind :
         {"section", "pre", "ulitem", "olitem", "dlitem", "paragraphSpace", "headingSpace", "rule", "table"})
        EXPECT_GT(kinds[kind], 0) << kind << " missing from the fixture's dump";

    // The link run has its url; the list item numbered from START=3 has listNumber 3.
    ASSERT_FALSE(d["blocks"].items.empty());
    const Value& first = d["blocks"].items[0];
    ASSERT_GE(first["runs"].items.size(), 2u);
    ASSERT_EQ(first["images"].items.size(), 1u);
    EXPECT_EQ(first["runs"].items[0]["url"].text, "p1.htm");
    EXPECT_EQ(first["runs"].items[1]["url"].kind, Value::Null);
    EXPECT_EQ(first["images"].items[0]["alt"].text, "a picture");
    for (const Value& b : d["blocks"].items) {
        if (b["kind"].text == "olitem") {
            EXPECT_EQ(b["listNumber"].text, "3");
        }
    }
}

// The table of kinds.htm, 3 columns:
//   row 1: a (COLSPAN=2 ROWSPAN=2), its column placeholder, b
//   row 2: two row placeholders under a, c
//   row 3: d, e, the cell holding the nested table
// A column placeholder takes the spanning cell's RowSpan, a row placeholder RowSpan 0; both have
// ColSpan 0, every other number 0 and no blocks.
TEST(CliContract, PlaceholderCellsOfSpans) {
    Value d;
    ReadDump({Fixture("kinds.htm"), "--fixed-metrics"}, d);
    const Value* table = nullptr;
    for (const Value& b : d["blocks"].items)
        if (b["kind"].text == "table") table = &b;
    ASSERT_NE(table, nullptr);
    const auto& rows = (*table)["rows"].items;
    ASSERT_EQ(rows.size(), 3u);

    struct Row {
        std::size_t row, cell;
        const char* colSpan;
        const char* rowSpan;
        bool placeholder;
    };
    const Row cases[] = {
        {0, 0, "2", "2", false}, {0, 1, "0", "2", true},  {0, 2, "1", "1", false},
        {1, 0, "0", "0", true},  {1, 1, "0", "0", true},  {1, 2, "1", "1", false},
        {2, 0, "1", "1", false}, {2, 1, "1", "1", false}, {2, 2, "1", "1", false},
    };
    for (const Row& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " cell " + std::to_string(c.cell));
        const auto& cells = rows[c.row]["cells"].items;
        ASSERT_EQ(cells.size(), 3u);
        const Value& cell = cells[c.cell];
        EXPECT_EQ(cell["colSpan"].text, c.colSpan);
        EXPECT_EQ(cell["rowSpan"].text, c.rowSpan);
        if (c.placeholder) {
            for (const char* key : {"wd", "ht", "vSize", "yIndent", "vAlign", "widthPercent"})
                EXPECT_EQ(cell[key].text, "0") << key;
            EXPECT_TRUE(cell["blocks"].items.empty());
        } else {
            EXPECT_FALSE(cell["blocks"].items.empty());
        }
    }
}

// A font name comes from the command line in UTF-8 and goes into the page's runs as the viewer
// takes it: converted to the engine's Windows-1252 and cut to 31 characters.
TEST(CliContract, FontNameFromTheCommandLine) {
    struct Case {
        const char* font;
        const char* face;  // UTF-8, as the runs show it
    };
    const Case cases[] = {
        {"Caf\xC3\xA8 Sans", "\"face\":\"Caf\xC3\xA8 Sans\""},
        // 40 letters: the first 31 stay.
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn", "\"face\":\"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde\""},
        // 30 letters and an accented one: the cut counts characters, not UTF-8 bytes.
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcd\xC3\xA9xyz", "\"face\":\"ABCDEFGHIJKLMNOPQRSTUVWXYZabcd\xC3\xA9\""},
    };
    for (const Case& c : cases) {
        const ProgramRun r =
            Tool({"dump", Fixture("kinds.htm"), "--fixed-metrics", "--font", QString::fromUtf8(c.font)});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find(c.face), std::string::npos) << c.font << "\n" << r.out.substr(0, 600);
    }
}

// Base font sizes up to the engine's largest lay out; a larger one is a bad argument, not a
// document whose height overflows.
TEST(CliContract, FontSizeIsBounded) {
    const ProgramRun largest = Tool({"dump", Fixture("kinds.htm"), "--fixed-metrics", "--font-size", "1000"});
    ASSERT_EQ(largest.exitCode, 0) << largest.err;
    EXPECT_EQ(largest.out.find("\"height\":-"), std::string::npos);
    for (const char* command : {"dump", "render"}) {
        SCOPED_TRACE(command);
        QStringList args{command};
        if (QString(command) == "dump")
            args << Fixture("kinds.htm");
        else
            args << "--file" << Fixture("kinds.htm") << "--png" << QDir::temp().filePath("pv_fontsize.png");
        args << "--font-size"
             << "2147483647";
        EXPECT_EQ(Tool(args).exitCode, 2);
    }
}

// A missing file whose name is not plain ASCII is named in the message as it was given.
TEST(CliContract, MissingFileNamedInUtf8) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.path() + QString::fromUtf8("/caf\xC3\xA9.htm");
    const QString book = dir.path() + QString::fromUtf8("/libro\xC3\xB1");  // no such folder
    const std::string file = "Can't locate file: " + missing.toStdString() + "\n";
    const std::string page = "Can't locate file: " + book.toStdString() + "/P1.HTM\n";
    struct Case {
        QStringList args;
        std::string err;
    };
    const Case cases[] = {
        {{"tokens", missing}, file},
        {{"dump", missing, "--fixed-metrics"}, file},
        {{"render", "--file", missing, "--png", dir.path() + "/x.png"}, file},
        {{"print", "--file", missing, "--pdf", dir.path() + "/x.pdf"}, file},
        {{"render", book, "--page", "2", "--png", dir.path() + "/x.png"}, page},
        {{"print", book, "--page", "2", "--pdf", dir.path() + "/x.pdf"}, page},
    };
    for (const Case& c : cases) {
        const ProgramRun r = Tool(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.out, "") << c.args.join(' ').toStdString();
        EXPECT_EQ(r.err, c.err) << c.args.join(' ').toStdString();
    }
}

// A print job that prints nothing leaves no PDF and says why on stderr; page 2 of the viewer
// book's second page prints over several sheets, so only an empty range can give nothing there.
TEST(CliContract, PrintOfNoPageSaysWhy) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString book = QString(PAGIVOX_FIXTURES) + "/viewer/book";
    struct Case {
        QStringList range;
        const char* err;
    };
    const Case cases[] = {
        {{"--from", "2", "--to", "1"}, "No page printed: the range 2 to 1 is empty\n"},
        {{"--from", "500", "--to", "600"}, "No page printed: the document has no page 500\n"},
    };
    for (const Case& c : cases) {
        const QString pdf = dir.path() + "/none.pdf";
        const ProgramRun r = Tool(QStringList{"print", book, "--page", "2", "--pdf", pdf} + c.range);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

// The search word is cut to the 80 characters the word box holds, counted as characters: an
// accented letter is two bytes on the command line and one in the page.
TEST(CliContract, SearchWordCutToEightyCharacters) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("PUB1.PUB", "Book\r\nOnly page\r\n");
    // "<p>" + 79 × "x" + é (0xE9) + "z": the page holds the first 80 characters of the word.
    write("P0.HTM", "<p>" + QByteArray(79, 'x') + "\xE9z");
    struct Case {
        QString word;
        const char* out;
    };
    const Case cases[] = {
        // 79 × "x", "é", "y": the "y" is the 81st character and is cut off.
        {QString(79, 'x') + QString::fromUtf8("\xC3\xA9y"), "Only page / Page N\xC2\xBA 1\n    3\nFounds: 1\n"},
        // 78 × "x", "é", "y": 80 characters, all of them looked for.
        {QString(78, 'x') + QString::fromUtf8("\xC3\xA9y"), "Not Found\n"},
    };
    for (const Case& c : cases) {
        const ProgramRun r = Tool({"search", dir.path(), c.word});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

}  // namespace
