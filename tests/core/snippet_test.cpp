// The snippet of a hit: the page's shown text around it (markup out, references decoded, white
// space folded), cut at about 80 characters, with the hit located in characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/core/snippet.h"

namespace {

using pagivox::search::MakeSnippet;
using pagivox::search::ShownTextOfPage;
using pagivox::search::Snippet;

// The snippet of the occurrence of `word` found at its `nth` place in `page`'s bytes.
Snippet SnippetOf(const std::string& page, const std::string& word, int nth = 0) {
    std::size_t at = page.find(word);
    for (int i = 0; i < nth; ++i) at = page.find(word, at + 1);
    return MakeSnippet(ShownTextOfPage(page), at, word.size());
}

std::string Marked(const Snippet& s) {
    // The hit between brackets, counted in characters of the UTF-8 text.
    std::u32string chars;
    for (std::size_t i = 0; i < s.text.size();) {
        unsigned char c = static_cast<unsigned char>(s.text[i]);
        std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        chars.push_back(c < 0x80 ? c : U'\u00B7');  // every non-ASCII character as one mark
        i += len;
    }
    std::string out;
    for (std::size_t i = 0; i <= chars.size(); ++i) {
        if (i == s.at) out += '[';
        if (i == s.at + s.length) out += ']';
        if (i < chars.size()) out += chars[i] < 0x80 ? static_cast<char>(chars[i]) : '*';
    }
    return out;
}

TEST(Snippet, ShownTextRules) {
    struct Case {
        const char* name;
        std::string page;
        std::string word;
        int nth;
        std::string marked;
    };
    const std::vector<Case> cases{
        {"markup left out", "<B>la</B> <A HREF=\"casa.htm\">casa</A> grande", "casa", 1, "la [casa] grande"},
        {"references decoded", "a &amp; b &lt;casa&gt; &eacute;l", "casa", 0, "a & b <[casa]> *l"},
        {"reference in the hit", "Tom &amp; Jerry", "&amp;", 0, "Tom [&] Jerry"},
        {"unknown reference kept", "x &nope; casa", "casa", 0, "x &nope; [casa]"},
        {"line ends and runs folded", "una\r\n\r\n   casa\t\tgrande\n", "casa", 0, "una [casa] grande"},
        {"block tags part words", "uno<P>casa<BR>dos<B>tres</B>", "casa", 0, "uno [casa] dostres"},
        {"hit at page start", "casa es", "casa", 0, "[casa] es"},
        {"hit at page end", "es la casa", "casa", 0, "es la [casa]"},
        {"comment left out", "a<!-- casa -->b casa", "casa", 1, "ab [casa]"},
        {"title is the snippet", "<TITLE>Mi casa</TITLE><BODY>otra casa</BODY>", "casa", 0, "Mi [casa]"},
        {"title not in the body", "<TITLE>Mi casa</TITLE><BODY>otra casa</BODY>", "casa", 1, "otra [casa]"},
        {"overlapping first", "xx aaa yy", "aa", 0, "xx [aa]a yy"},
        {"overlapping second", "xx aaa yy", "aa", 1, "xx a[aa] yy"},
    };
    for (const Case& c : cases) EXPECT_EQ(Marked(SnippetOf(c.page, c.word, c.nth)), c.marked) << c.name;
}

TEST(Snippet, LongTextIsCutAtSpacesAroundTheHit) {
    std::string before, after;
    for (int i = 0; i < 30; ++i) before += "word" + std::to_string(i) + " ";
    for (int i = 0; i < 30; ++i) after += " next" + std::to_string(i);
    const std::string page = "<P>" + before + "casa" + after;
    const Snippet s = SnippetOf(page, "casa");
    const std::string m = Marked(s);
    // An ellipsis each side, no word cut in part, about 80 characters, the hit near the middle.
    EXPECT_EQ(m.rfind("*", 0), 0u) << m;
    EXPECT_EQ(m.back(), '*') << m;
    EXPECT_NE(m.find("[casa]"), std::string::npos);
    EXPECT_EQ(m.find("* "), std::string::npos) << m;
    EXPECT_EQ(m.find(" *"), std::string::npos) << m;
    EXPECT_NE(m.find("*word"), std::string::npos) << m;
    EXPECT_LE(s.text.size(), 86u);
    EXPECT_GE(s.text.size(), 66u);
    EXPECT_GT(s.at, 25u);
    EXPECT_LT(s.at, 45u);
    // Near the start the window holds the start, only the end is cut.
    const Snippet first = SnippetOf(page, "word1 ");
    EXPECT_EQ(Marked(first).rfind("word0 [word1 ]", 0), 0u) << Marked(first);
}

TEST(Snippet, CountsCharactersNotBytes) {
    // "é" is two bytes of UTF-8 in the snippet, but one character for at and length.
    const Snippet s = SnippetOf("caf&eacute; &eacute;t&eacute;", "&eacute;t&eacute;");
    EXPECT_EQ(s.text, "caf\xC3\xA9 \xC3\xA9t\xC3\xA9");
    EXPECT_EQ(s.at, 5u);
    EXPECT_EQ(s.length, 3u);
    // Windows-1252 bytes are decoded ("\xE9" is é, "\x80" the euro sign).
    const Snippet w = SnippetOf("10\x80 caf\xE9", "caf\xE9");
    EXPECT_EQ(w.text, "10\xE2\x82\xAC caf\xC3\xA9");
    EXPECT_EQ(w.at, 4u);
    EXPECT_EQ(w.length, 4u);
}

}  // namespace
