#include "htmlengine/tokenizer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/text16.h"
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "htmlengine/json.h"
#include "platform/encoding.h"
#include "platform/errors.h"

using namespace htmlengine;

namespace {

// Printable form of a token: bytes outside 0x20..0x7E as \xNN.
std::string Show(const std::string& s) {
    std::string out;
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7F) {
            out += ch;
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        }
    }
    return out;
}

// One symbol as a short word: text as "..."; symbol 66 as 66'c'; headings as 14h2; start tags
// that keep attributes as 59{61=0:p1.htm,...}; every other symbol as its number.
std::string Describe(const THtmlTokenizer& tok) {
    const int s = tok.Symbol();
    if (s == TextSym) return "\"" + Show(testsupport::A(tok.Token())) + "\"";
    if (s == OtherCharSym) return "66'" + Show(testsupport::A(tok.Token())) + "'";
    if (s == HeadingSym || s == HeadingEndSym) return std::to_string(s) + "h" + std::to_string(tok.HeadingLevel());
    std::string out = std::to_string(s);
    if (KeepsAttributes(s)) {
        out += "{";
        bool first = true;
        for (const TAttribute& a : tok.Attributes()) {
            if (!first) out += ",";
            first = false;
            out += std::to_string(a.Which) + "=" + std::to_string(a.Value) + ":" + Show(a.Text);
        }
        out += "}";
    }
    return out;
}

// Every symbol up to and including 70, separated by spaces; an EParseError ends the list as
// "ERR(message)".
std::string Symbols(THtmlTokenizer& tok) {
    std::string out;
    tok.NextChar();
    for (int guard = 0; guard < 100000; ++guard) {
        try {
            tok.NextSymbol();
        } catch (const platform::EParseError& e) {
            return out + "ERR(" + e.Message() + ")";
        }
        out += Describe(tok);
        if (tok.Symbol() == EofSym) return out;
        out += " ";
    }
    return out + "...no end";
}

std::string Symbols(const std::string& html) {
    THtmlTokenizer tok(html.data(), static_cast<std::uint32_t>(html.size()));
    return Symbols(tok);
}

struct SymbolCase {
    const char* name;
    std::string html;
    std::string expected;
};

void PrintTo(const SymbolCase& c, std::ostream* os) { *os << c.name; }

class TokenizerSymbols : public ::testing::TestWithParam<SymbolCase> {};

TEST_P(TokenizerSymbols, GivesSymbols) {
    EXPECT_EQ(Symbols(GetParam().html), GetParam().expected) << "input: " << Show(GetParam().html);
}

// clang-format off
const SymbolCase kSymbolCases[] = {
    // Comments and document type lines vanish; a comment ends at its first ">".
    {"CommentEndsAtFirstGt", "<!-- a > b -->x", "\" b --\" 66'>' \"x\" 70"},
    {"DoctypeVanishes", "<!DOCTYPE html><P>", "4{} 70"},
    {"EmptyComment", "a<!>b", "\"ab\" 70"},
    {"CommentBetweenTags", "<B><!-- x --></B>", "5 6 70"},
    // Text: white space runs (CR, LF, TAB, spaces) become one space.
    {"WhiteSpaceRunsMerge", "a \t \r\n\r\n  b", "\"a b\" 70"},
    {"GtIsDroppedAndSpacesMerge", "a > b", "\"a \" 66'>' \" b\" 70"},
    {"ControlAnd255AreSingleChars", "a\x01" "b\xff", "\"a\" 66'\\x01' \"b\" 66'\\xff' 70"},
    {"Char26EndsInput", std::string("ab\x1a" "cd", 5), "\"ab\" 70"},
    {"EmptyInput", "", "70"},
    {"NulByteAfterLineEndIsKept", std::string("a\r\0", 3), "\"a \" 66'\\x00' 70"},
    // Tags: letter case ignored; white space or a digit ends the name.
    {"LowerAndUpperCaseSame", "<b>x</B><i></I>", "5 \"x\" 6 7 8 70"},
    {"SpaceAfterLtIsUnknown", "< B>x</ B>", "68 \"x\" 68 70"},
    {"EndTagsWithoutEndCode", "</P></LI></TR></IMG></BR>", "68 68 68 68 68 70"},
    {"UnknownTag", "<SPAN CLASS=x>x</SPAN>", "68 \"x\" 68 70"},
    {"DigitEndsName", "<B2>", "5 70"},
    {"EveryTableRow",
     "<HTML><TITLE><BODY><HEAD><B><I><EM><STRONG><U><CITE><VAR><TT><CODE><KBD><SAMP><OL><UL><DIR><MENU>"
     "<DL><A><ADDRESS><BLOCKQUOTE><PRE><CENTER><TABLE><TD><TH><CAPTION><LI><P><BR><HR><DD><DT><IMG><BASE><TR><DIV>",
     "0 1 2{} 3 5 7 16 18 20 23 24 28 29 30 31 36{} 39{} 41 43 45 59{} 49 51 53 56 74{} 76{} 79{} 88{} 38{} 4{} 13{} 22{} 47 "
     "48 55{} 27{} 78{} 91{} 70"},
    {"EveryEndCode",
     "</HTML></TITLE></BODY></HEAD></B></I></EM></STRONG></U></CITE></VAR></TT></CODE></KBD></SAMP></OL></UL>"
     "</DIR></MENU></DL></A></ADDRESS></BLOCKQUOTE></PRE></CENTER></TABLE></TD></TH></CAPTION></DIV>",
     "9 10 11 12 6 8 17 19 21 25 26 32 33 34 35 37 40 42 44 46 60 50 52 54 57 75 77 80 89 92 70"},
    // Lowered, raised and struck-out text; S is a tag of its own, not the start of STRIKE.
    {"ShiftAndStrikeTags", "<SUB></SUB><SUP></SUP><S></S><STRIKE></STRIKE><DEL></DEL>",
     "106 107 108 109 110 111 112 113 114 115 70"},
    // Lists keep TYPE (as written: "a" and "A" differ) and items their VALUE.
    {"ListTypeAndValue", "<UL TYPE=Square><OL TYPE=1 START=3><LI TYPE=A VALUE=\"7\">",
     "39{120=0:Square} 36{120=1:,90=3:} 38{120=0:A,121=7:7} 70"},
    {"LtAfterLineEnd", "a\r<B>b", "\"a \" 5 \"b\" 70"},
    {"LtAtEnd", "a<", "\"a\" 68 70"},
    {"TagOpenAtEnd", "<A HREF=\"x", "59{61=0:x} 70"},
    // Headings: the level digit follows the name, the attributes follow the digit.
    {"HeadingLevelThenAlign", "<H2 ALIGN=center>T</H2>", "14h2 \"T\" 15h2 70"},
    {"HeadingLevels", "<h1><H6></h3>", "14h1 14h6 15h3 70"},
    {"HeadingWithoutLevel", "<H><H7><H0>", "14h0 14h0 14h0 70"},
    {"SpaceBeforeHeadingDigit", "<H 4>", "14h4 70"},
    // Attributes.
    {"QuotedValueEndedByGt", "<A HREF=\"x.htm>y\">", "59{61=0:x.htm} \"y\"\" 66'>' 70"},
    {"SingleQuotedAndPlain", "<a href='p1.htm' name=top>", "59{61=0:p1.htm,62=0:top} 70"},
    {"CrInQuotedValueDropped", "<IMG ALT=\"a\r\nb\">", "55{64=0:ab} 70"},
    {"NumberThenLetters", "<A HREF=12.htm>", "59{61=12:} 70"},
    {"NumberThenNameAttribute", "<A HREF=12htm>", "59{61=12:,58=0:} 70"},
    {"ColourAsNumber", "<BODY BGCOLOR=000080>", "2{72=80:} 70"},
    {"ColourWithHash", "<BODY BGCOLOR=#FFFFCC TEXT=red LINK=\"#0000FF\">", "2{72=0:#FFFFCC,69=0:red,71=0:#0000FF} 70"},
    {"Percentages", "<TD WIDTH=50%><TD WIDTH = 30 %><TD WIDTH=\"50%\">", "76{87=50:} 76{87=30:} 76{87=50:50%} 70"},
    {"QuotedNumbers", "<TD COLSPAN=\"2\" ROWSPAN='-3' WIDTH=\"5x\">", "76{81=2:2,82=-3:-3,87=0:5x} 70"},
    {"NegativeAndBadNumbers", "<TABLE BORDER=-2 CELLPADDING=- CELLSPACING=99999999999>", "74{83=-2:,84=0:,85=0:} 70"},
    {"AttributeWithoutValue", "<TD NOWRAP VALIGN=top>", "76{96=0:,86=0:top} 70"},
    {"UnknownAttributeKept", "<IMG FOO=bar SRC=a.bmp BORDER=0>", "55{58=0:bar,63=0:a.bmp,83=0:} 70"},
    {"EveryAttributeName",
     "<TD HREF NAME SRC ALT ALIGN TEXT BGCOLOR LINK BACKGROUND COLSPAN ROWSPAN BORDER CELLPADDING CELLSPACING "
     "VALIGN WIDTH START>",
     "76{61=0:,62=0:,63=0:,64=0:,65=0:,69=0:,72=0:,71=0:,73=0:,81=0:,82=0:,83=0:,84=0:,85=0:,86=0:,87=0:,90=0:} 70"},
    {"PlainValueEndsAtSpace", "<BASE HREF=a/b.htm TARGET=x>", "27{61=0:a/b.htm,58=0:x} 70"},
    {"LongValueKept", "<A HREF=\"" + std::string(300, 'v') + "\">", "59{61=0:" + std::string(300, 'v') + "} 70"},
    // Named references: exact case, at most 6 letters, ";" needed.
    {"NamedEntities", "&eacute;&Eacute;&EACUTE;&yuml;&THORN;", "\"\\xe9\" \"\\xc9\" \"&EACUTE;\" \"\\xff\" \"\\xde\" 70"},
    {"FixedEntities", "&lt;&gt;&quot;&amp;", "\"<\" \">\" \"\"\" \"&\" 70"},
    {"EntityWithoutSemicolon", "&amp x", "\"&amp\" \" x\" 70"},
    // HTML 4 names (times is one); an unknown name stays as written. Names hold up to 8 letters
    // and digits: a ninth ends the reference as written.
    {"UnknownEntity", "&times;&abcdef;", "\"\\xd7\" \"&abcdef;\" 70"},
    {"EightLetters", "&abcdefgh;", "\"&abcdefgh;\" 70"},
    {"NineLetters", "&abcdefghi;", "\"&abcdefghi\" \";\" 70"},
    {"AmpersandInWord", "AT&T", "\"AT\" \"&T\" 70"},
    {"LoneAmpersand", "a & b&", "\"a \" \"&\" \" b\" \"&\" 70"},
    // Numeric references: up to 3 digits and ";".
    {"NumericEntity", "&#233;&#65;&#9;&#10;&#32;&#255;", "\"\\xe9\" \"A\" \"\\x09\" \"\\x0a\" \" \" \"\\xff\" 70"},
    // 256 and up give their character, controls U+FFFD.
    {"NumericOutOfRange", "&#300;&#7;&#0;&#31;&#256;",
     "\"<U+012C>\" \"<U+FFFD>\" \"<U+FFFD>\" \"<U+FFFD>\" \"<U+0100>\" 70"},
    // Up to seven digits are a reference; an eighth ends it as written.
    {"FourDigitsStayAsWritten", "&#0233;&#12345;&#12345678;", "\"\\xe9\" \"<U+3039>\" \"&#12345678\" \";\" 70"},
    {"NumericUnterminated", "&#65 x&#x41;", "\"&#65\" \" x\" \"A\" 70"},
    {"NumericWithoutDigits", "a&#;b", "\"a\" \"&#;\" \"b\" 70"},
    // The end inside a comment: what was read before it is still returned.
    {"OpenCommentKeepsText", "abc <!-- open", "\"abc \" ERR(Open Comment at End of HTML File)"},
    {"OpenCommentAtStart", "<!-- open", "ERR(Open Comment at End of HTML File)"},
    {"OpenCommentInsideTag", "<A HREF=x <!-- y", "59{61=0:x} ERR(Open Comment at End of HTML File)"},
    {"Char26InsideComment", std::string("<B><!-- a") + '\x1a' + " -->", "5 ERR(Open Comment at End of HTML File)"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, TokenizerSymbols, ::testing::ValuesIn(kSymbolCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The characters NextChar gives, up to the end.
std::string Chars(const std::string& html) {
    THtmlTokenizer tok(html.data(), static_cast<std::uint32_t>(html.size()));
    std::string out;
    for (tok.NextChar(); tok.Ch() != EofChar && out.size() < 1000; tok.NextChar()) out += tok.Ch();
    return out;
}

TEST(TokenizerChars, FoldsLineEndsAndTabs) {
    struct {
        std::string in, out;
    } cases[] = {
        {"a\r\nb", "a\rb"},              // CR LF
        {"a\n\rb", "a\rb"},              // LF CR
        {"a\nb", "a\rb"},                // lone LF
        {"a\rb", "a\rb"},                // lone CR
        {"a\r\r\n\n\nb", "a\r\r\r\rb"},  // CR, CR LF, LF, LF: the partner is taken only once
        {"a\r\n\r\nb", "a\r\rb"},
        {"a\tb", "a b"},
        {"x\r<B", "x\r<B"},  // the character after a line end is given back, "<" included
        {"a<!-- c -->\nb", "a\rb"},
        {"a\r", "a\r"},
    };
    for (const auto& c : cases) EXPECT_EQ(Show(Chars(c.in)), Show(c.out)) << Show(c.in);
}

TEST(TokenizerChars, UChUpperCasesOnlyAsciiLetters) {
    std::string html = "a\xe9z";
    THtmlTokenizer tok(html.data(), static_cast<std::uint32_t>(html.size()));
    std::string upper;
    for (tok.NextChar(); tok.Ch() != EofChar; tok.NextChar()) upper += tok.UCh();
    EXPECT_EQ(Show(upper), "A\\xe9Z");
}

TEST(Tokenizer, LongTextComesInChunksOf100) {
    std::string text(250, 'x');
    EXPECT_EQ(Symbols(text), "\"" + std::string(100, 'x') + "\" \"" + std::string(100, 'x') + "\" \"" +
                                 std::string(50, 'x') + "\" 70");
}

TEST(Tokenizer, ParseErrorRepeatsOnEveryLaterRead) {
    std::string html = "x<!--";
    THtmlTokenizer tok(html.data(), static_cast<std::uint32_t>(html.size()));
    tok.NextChar();
    tok.NextSymbol();
    EXPECT_EQ(tok.Symbol(), TextSym);
    EXPECT_FALSE(tok.InComment());
    EXPECT_THROW(tok.NextSymbol(), platform::EParseError);
    EXPECT_THROW(tok.NextSymbol(), platform::EParseError);
}

TEST(Tokenizer, AttributesBelongToTheLastTagThatKeepsThem) {
    std::string html = "<A HREF=a.htm><B ALIGN=left></A><I ALIGN=right><DD NAME=x><TABLE BORDER=1>";
    THtmlTokenizer tok(html.data(), static_cast<std::uint32_t>(html.size()));
    tok.NextChar();
    const int expected[] = {ASym, BSym, AEndSym, ISym, DDSym};
    for (int symbol : expected) {
        tok.NextSymbol();
        ASSERT_EQ(tok.Symbol(), symbol);
        ASSERT_EQ(tok.Attributes().Count(), 1) << "after symbol " << symbol;
        EXPECT_EQ(tok.Attributes().Find(HrefSy)->Text, "a.htm");
    }
    tok.NextSymbol();
    ASSERT_EQ(tok.Symbol(), TableSym);
    EXPECT_EQ(tok.Attributes().Find(HrefSy), nullptr);
    TAttribute* border = nullptr;
    ASSERT_TRUE(tok.Attributes().Find(BorderSy, border));
    EXPECT_EQ(border->Value, 1);
}

// A number followed by "%" is marked as a percentage: an unquoted value does not keep the "%"
// in its text, so the mark is what tells WIDTH=50% from WIDTH=50.
TEST(Tokenizer, APercentSignAfterANumberMarksAPercentage) {
    struct Case {
        const char* tag;
        std::int32_t value;
        bool percent;
    };
    const Case cases[] = {
        {"<TD WIDTH=50%>", 50, true},     {"<TD WIDTH = 30 %>", 30, true}, {"<TD WIDTH=\"50%\">", 50, true},
        {"<TD WIDTH='-5%'>", -5, true},   {"<TD WIDTH=50>", 50, false},    {"<TD WIDTH=\"50\">", 50, false},
        {"<TD WIDTH=\"5x%\">", 0, false}, {"<TD WIDTH=%>", 0, false},      {"<TD WIDTH=\"50 %\">", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        THtmlTokenizer tok(c.tag, static_cast<std::uint32_t>(std::strlen(c.tag)));
        tok.NextChar();
        tok.NextSymbol();
        const TAttribute* width = tok.Attributes().Find(WidthSy);
        ASSERT_NE(width, nullptr);
        EXPECT_EQ(width->Value, c.value);
        EXPECT_EQ(width->Percent, c.percent);
    }
    // Copies keep the mark.
    THtmlTokenizer tok("<TD WIDTH=5%>", 13);
    tok.NextChar();
    tok.NextSymbol();
    const TAttributeList copy = tok.Attributes();
    EXPECT_TRUE(copy.Find(WidthSy)->Percent);
}

TEST(TAttributeList, FindGivesTheFirstInTagOrderAndCopiesAreDeep) {
    TAttributeList list;
    list.Add(AlignSy, 0, "left");
    list.Add(AlignSy, 0, "right");
    list.Add(WidthSy, 50, "");
    EXPECT_EQ(list.Find(AlignSy)->Text, "left");
    TAttribute* a = nullptr;
    EXPECT_FALSE(list.Find(SrcSy, a));
    EXPECT_EQ(a, nullptr);

    TAttributeList copy = list;
    copy.Find(AlignSy)->Text = "center";
    EXPECT_EQ(list.Find(AlignSy)->Text, "left");
    EXPECT_EQ(copy.Count(), 3);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(copy.Find(WidthSy)->Value, 50);
}

TEST(ParseColor, ReadsHexRrggbbIntoBbggrr) {
    struct {
        const char* text;
        bool ok;
        platform::TColor color;
        const char* textAfter;
    } cases[] = {
        {"#FFFFCC", true, 0xCCFFFF, "FFFFCC"},  // the "#" is deleted from the attribute
        {"FFFFCC", true, 0xCCFFFF, "FFFFCC"},
        {"#0000ff", true, 0xFF0000, "0000ff"},  // blue in RRGGBB is the high byte of the value
        {"#102030", true, 0x302010, "102030"},
        {"#8", true, 0x080000, "8"},
        {"red", false, 0, "red"},
        {"#12345G", false, 0, "12345G"},
        {"#", false, 0, ""},
        {"##FF", false, 0, "#FF"},  // only the first "#" goes
        {"", false, 0, ""},
        {"#1234567890", false, 0, "1234567890"},  // does not fit 32 bits
    };
    for (const auto& c : cases) {
        TAttribute a(BgColorSy, 0, c.text);
        platform::TColor color = 12345;
        EXPECT_EQ(ParseColor(a, color), c.ok) << c.text;
        EXPECT_EQ(color, c.ok ? c.color : 12345) << c.text;
        EXPECT_EQ(a.Text, c.textAfter) << c.text;
    }
}

TEST(ParseColor, UnquotedNumberGivesNoColour) {
    std::string html = "<BODY BGCOLOR=000080 TEXT=\"000080\">";
    THtmlTokenizer tok(html.data(), static_cast<std::uint32_t>(html.size()));
    tok.NextChar();
    tok.NextSymbol();
    platform::TColor color = platform::clNone;
    EXPECT_FALSE(ParseColor(*tok.Attributes().Find(BgColorSy), color));
    ASSERT_TRUE(ParseColor(*tok.Attributes().Find(TextSy), color));
    EXPECT_EQ(color, platform::clNavy);  // 000080 as RRGGBB is navy, 0x800000 as 00BBGGRR
}

TEST(AlignAttributes, ReadAlignAndVAlignOfTheTag) {
    struct {
        const char* tag;
        int align;
        int valign;  // with the default 7
    } cases[] = {
        {"<TD ALIGN=left VALIGN=top>", 1, 0},
        {"<TD ALIGN=CENTER VALIGN=MIDDLE>", 2, 1},
        {"<TD ALIGN=\"Right\" VALIGN='Bottom'>", 3, 2},
        {"<TD ALIGN=middle VALIGN=center>", 0, 7},
        {"<TD ALIGN=leftish VALIGN=baseline>", 0, 7},
        {"<TD ALIGN=1 VALIGN=2>", 0, 7},  // numbers have no text
        {"<TD>", 0, 7},
        {"<TD ALIGN=right ALIGN=left>", 3, 7},  // the first one counts
    };
    for (const auto& c : cases) {
        std::string html = c.tag;
        THtmlTokenizer tok(html.data(), static_cast<std::uint32_t>(html.size()));
        tok.NextChar();
        tok.NextSymbol();
        EXPECT_EQ(tok.AlignAttribute(), c.align) << c.tag;
        EXPECT_EQ(tok.VAlignAttribute(7), c.valign) << c.tag;
        EXPECT_EQ(AlignAttribute(tok.Attributes()), c.align) << c.tag;
    }
}

class TokenizerFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("pagivox_tokenizer_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::filesystem::path dir_;
};

TEST_F(TokenizerFile, FileAndMemoryGiveTheSameSymbols) {
    std::ifstream in(std::string(PAGIVOX_FIXTURES) + "/tokenizer/sample.htm", std::ios::binary);
    ASSERT_TRUE(in) << "fixture missing";
    std::string fixture((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    // A page larger than the file buffer, so line ends, tags, references and comments also
    // straddle its refills.
    std::string big;
    for (int i = 0; big.size() < 300000; ++i) {
        big += fixture;
        big += std::string(static_cast<std::size_t>(i % 7), 'y');
        big += (i % 2) ? "\r" : "\n";
    }
    for (const std::string* page : {&fixture, &big}) {
        std::string path = Write("page.htm", *page);
        THtmlTokenizer fromFile(path);
        std::string fileSymbols = Symbols(fromFile);
        EXPECT_EQ(fileSymbols, Symbols(*page));
        EXPECT_NE(fileSymbols.find("59{61=0:p1.htm}"), std::string::npos);
        EXPECT_EQ(fileSymbols.substr(fileSymbols.size() - 3), " 70");
    }
}

TEST_F(TokenizerFile, Char26InFileEndsIt) {
    std::string page = std::string(70000, 'a') + "\x1a<B>";
    std::string path = Write("p.htm", page);
    THtmlTokenizer tok(path);
    std::string symbols = Symbols(tok);
    EXPECT_EQ(symbols.find("5"), std::string::npos);
    EXPECT_EQ(symbols.substr(symbols.size() - 3), " 70");
}

TEST_F(TokenizerFile, MissingFileOrFolderCannotBeLocated) {
    // A named pipe without a writer would block the read for good; it is no page either.
    const std::string pipe = (dir_ / "pipe.htm").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (std::string path : {(dir_ / "missing.htm").string(), dir_.string(), pipe}) {
        try {
            THtmlTokenizer tok(path);
            ADD_FAILURE() << "no error for " << path;
        } catch (const platform::EInOutError& e) {
            EXPECT_EQ(e.Message(), "Can't locate file: " + path);
        }
    }
}

// A file that opens but cannot be read is an input/output error, not an empty page:
// /proc/self/mem opens as a regular file, and reading it from offset 0 fails with EIO.
TEST_F(TokenizerFile, ReadErrorIsAnInOutError) {
    const std::string path = "/proc/self/mem";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path;
    // The page is read whole before it is decoded, so the failed read is met at once.
    try {
        THtmlTokenizer tok(path);
        Symbols(tok);
        ADD_FAILURE() << "no error reading " << path;
    } catch (const platform::EInOutError& e) {
        EXPECT_EQ(e.Message(), "Can't locate file: " + path);
    }
}

// The JSON strings the tool prints: only quotes, backslashes and control characters are escaped.
TEST(JsonString, EscapesOnlyQuotesBackslashesAndControls) {
    struct {
        std::string in, out;
    } cases[] = {
        {"plain / text", "\"plain / text\""},
        {"\"\\", "\"\\\"\\\\\""},
        {"\n\r\t\b\f", "\"\\n\\r\\t\\b\\f\""},
        {std::string("\0\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},  // DEL stays as it is
        // Texts are UTF-8 and stay as they are: é € U+0081 Ÿ ÿ.
        {"\xC3\xA9\xE2\x82\xAC\xC2\x81\xC5\xB8\xC3\xBF", "\"\xC3\xA9\xE2\x82\xAC\xC2\x81\xC5\xB8\xC3\xBF\""},
        {"", "\"\""},
    };
    for (const auto& c : cases) EXPECT_EQ(json::Quote(c.in), c.out) << Show(c.in);
    EXPECT_EQ(json::QuoteUtf8("\xC3\xA9\n\""), "\"\xC3\xA9\\n\\\"\"");
}

}  // namespace

namespace {

// The text a page's symbols give, joined, as UTF-8 (every symbol is a text symbol here).
std::string TextOf(const std::string& html) {
    THtmlTokenizer tok(html.data(), static_cast<std::uint32_t>(html.size()));
    tok.NextChar();
    std::u16string text;
    for (tok.NextSymbol(); tok.Symbol() != EofSym; tok.NextSymbol()) text += tok.Token();
    return platform::Utf16ToUtf8(text);
}

}  // namespace

TEST(References, Html4NamesAndNumericValues) {
    struct Case {
        const char* html;
        const char* text;  // UTF-8
    } cases[] = {
        // New names of HTML 4.01 (and apos), letter case exact, digits allowed.
        {"&mdash;&ndash;&rsquo;&ldquo;&hellip;", "\xE2\x80\x94\xE2\x80\x93\xE2\x80\x99\xE2\x80\x9C\xE2\x80\xA6"},
        {"&nbsp;&copy;&reg;&euro;&trade;", "\xC2\xA0\xC2\xA9\xC2\xAE\xE2\x82\xAC\xE2\x84\xA2"},
        {"&frac12;&sup2;&there4;", "\xC2\xBD\xC2\xB2\xE2\x88\xB4"},
        {"&Omega;&omega;&sigmaf;&alefsym;&thetasym;", "\xCE\xA9\xCF\x89\xCF\x82\xE2\x84\xB5\xCF\x91"},
        {"&apos;&quot;&amp;&lt;&gt;", "'\"&<>"},
        {"&Dagger;&dagger;&OElig;&oelig;&Yuml;", "\xE2\x80\xA1\xE2\x80\xA0\xC5\x92\xC5\x93\xC5\xB8"},
        {"&lArr;&larr;", "\xE2\x87\x90\xE2\x86\x90"},
        // Exact case and known names only; a name is at most 8 letters and digits.
        {"&MDASH;&Mdash;&mdashx;", "&MDASH;&Mdash;&mdashx;"},
        {"&abcdefghi;", "&abcdefghi;"},
        {"&mdash", "&mdash"},
        {"&2mdash;", "&2mdash;"},
        // Decimal: 1-7 digits; hex: 1-6 digits, x or X.
        {"&#8212;&#x2014;&#X2014;&#x1F4A1;", "\xE2\x80\x94\xE2\x80\x94\xE2\x80\x94\xF0\x9F\x92\xA1"},
        {"&#0000065;&#x00041;", "AA"},
        {"&#9;&#10;&#32;&#126;&#160;", "\t\n ~\xC2\xA0"},
        // 128-159 are the Windows-1252 characters of those bytes.
        {"&#128;&#146;&#150;&#151;&#159;", "\xE2\x82\xAC\xE2\x80\x99\xE2\x80\x93\xE2\x80\x94\xC5\xB8"},
        {"&#129;&#x81;", "\xC2\x81\xC2\x81"},  // undefined in Windows-1252: the C1 character
        // Controls, DEL, surrogates and values above U+10FFFF: U+FFFD.
        {"&#0;&#8;&#11;&#31;&#127;", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"&#xD800;&#57343;&#x110000;&#1114112;", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"&#1114111;", "\xF4\x8F\xBF\xBF"},
        // Too many digits, none, or no ";": as written.
        {"&#12345678;", "&#12345678;"},
        {"&#x1234567;", "&#x1234567;"},
        {"&#;&#x;", "&#;&#x;"},
        {"&#xG1;", "&#xG1;"},
        {"&#233 x", "&#233 x"},
    };
    for (const auto& c : cases) EXPECT_EQ(TextOf(c.html), c.text) << c.html;
}

TEST(References, TheSixtyEightOldNamesKeepTheirCharacters) {
    // amp lt gt quot, then the Latin-1 names of 192-255 (215 and 247 have none).
    const char* names[] = {
        "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",
        "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
        "Ouml",   nullptr,  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave",
        "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",
        "igrave", "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",
        nullptr,  "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};
    for (int i = 0; i < 64; ++i) {
        if (!names[i]) continue;
        std::string expected;
        platform::AppendUtf8(expected, static_cast<char32_t>(192 + i));
        EXPECT_EQ(TextOf(std::string("&") + names[i] + ";"), expected) << names[i];
    }
    EXPECT_EQ(TextOf("&amp;&lt;&gt;&quot;"), "&<>\"");
    // 215 and 247 are named now too.
    EXPECT_EQ(TextOf("&times;&divide;"), "\xC3\x97\xC3\xB7");
}

TEST(TokenizerEncodings, TheSameTextInEveryEncoding) {
    // "é — Ω", decoded from each encoding, gives the same text symbols.
    const std::u16string expected = u"<p>\u00E9 \u2014 \u03A9";
    const std::string utf8 = "<p>\xC3\xA9 \xE2\x80\x94 \xCE\xA9";
    const std::string le = std::string("\xFF\xFE<\0p\0>\0\xE9\0 \0\x14\x20 \0\xA9\x03", 18);
    const std::string be = std::string("\xFE\xFF\0<\0p\0>\0\xE9\0 \x20\x14\0 \x03\xA9", 18);
    for (const std::string& page : {utf8, "\xEF\xBB\xBF" + utf8, le, be}) {
        EXPECT_EQ(TextOf(page), platform::Utf16ToUtf8(expected.substr(3)));
    }
    // The tokenizer says how it read the page; a caller may insist on an encoding.
    THtmlTokenizer tok(le.data(), static_cast<std::uint32_t>(le.size()));
    EXPECT_EQ(tok.EncodingUsed().encoding, platform::Encoding::Utf16LE);
    const std::string latin = "caf\xC3\xA9";
    THtmlTokenizer forced(latin.data(), static_cast<std::uint32_t>(latin.size()), platform::Encoding::Windows1252);
    forced.NextChar();
    forced.NextSymbol();
    EXPECT_EQ(forced.Token(), u"caf\u00C3\u00A9");
    // Attribute values are UTF-8 whatever the page's encoding.
    const std::string link = std::string("\xFF\xFE<\0a\0 \0h\0r\0e\0f\0=\0\xA9\x03.\0h\0t\0m\0>\0", 30);
    THtmlTokenizer a(link.data(), static_cast<std::uint32_t>(link.size()));
    a.NextChar();
    a.NextSymbol();
    ASSERT_EQ(a.Symbol(), ASym);
    EXPECT_EQ(a.Attributes().Find(HrefSy)->Text, "\xCE\xA9.htm");
}

// A text symbol is cut after 100 units, but never between the two halves of a pair (a crash the
// tokenizer fuzzer found, kept as a fixture).
TEST(TokenizerEncodings, NoSymbolEndsInsideASurrogatePair) {
    auto unpaired = [](const std::u16string& t) {
        for (std::size_t i = 0; i < t.size(); ++i) {
            const bool high = t[i] >= 0xD800 && t[i] <= 0xDBFF, low = t[i] >= 0xDC00 && t[i] <= 0xDFFF;
            if (low) return true;
            if (high && !(i + 1 < t.size() && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF)) return true;
            if (high) ++i;
        }
        return false;
    };
    const std::string page = std::string(99, 'x') +
                             "\xF0\x9F\x92\xA1"
                             "yz";  // the pair at units 99-100
    for (const std::string& file : {std::string(), std::string(PAGIVOX_FIXTURES) + "/tokenizer/split_pair_crash.htm"}) {
        std::unique_ptr<THtmlTokenizer> tok =
            file.empty() ? std::make_unique<THtmlTokenizer>(page.data(), static_cast<std::uint32_t>(page.size()))
                         : std::make_unique<THtmlTokenizer>(file);
        tok->NextChar();
        std::vector<std::u16string> texts;
        try {
            for (tok->NextSymbol(); tok->Symbol() != EofSym; tok->NextSymbol())
                if (tok->Symbol() == TextSym) texts.push_back(tok->Token());
        } catch (const platform::EParseError&) {
        }
        for (const auto& t : texts) EXPECT_FALSE(unpaired(t)) << file;
        if (file.empty()) {
            ASSERT_EQ(texts.size(), 2u);
            EXPECT_EQ(texts[0].size(), 101u);
            EXPECT_EQ(texts[1], u"yz");
        }
    }
}
