// The block-wise candidate scan and the backwards markup look-back against a plain byte-by-byte
// reading of the same rules, on pages whose lengths cross the 16-byte blocks on every side.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text1252.h"
#include "search/core/word_search.h"

namespace {

using pagivox::search::SearchOptions;
using pagivox::search::TextMatcher;
using Offsets = std::vector<std::size_t>;

// Every occurrence in one pass over the page: case through the ANSI upper-casing, whole words
// with a delimiter or the page edge on both sides, in text when the nearest "<" or ">" before it
// is not "<". The pages below hold no "&", so references play no part.
Offsets PlainHits(std::string_view page, std::string_view word, SearchOptions options) {
    auto fold = [&](char c) {
        auto u = static_cast<unsigned char>(c);
        return options.matchCase ? u : platform::AnsiUpper(u);
    };
    auto delimiter = [](char c) { return pagivox::search::IsDelimiter(static_cast<unsigned char>(c)); };
    Offsets hits;
    for (std::size_t p = 0; p + word.size() <= page.size(); ++p) {
        bool match = true;
        for (std::size_t i = 0; i < word.size() && match; ++i) match = fold(page[p + i]) == fold(word[i]);
        if (!match) continue;
        if (options.wholeWord) {
            std::size_t after = p + word.size();
            if (p > 0 && !delimiter(page[p - 1])) continue;
            if (after < page.size() && !delimiter(page[after])) continue;
        }
        char nearest = 0;
        for (std::size_t b = p; b-- > 0;)
            if (page[b] == '<' || page[b] == '>') {
                nearest = page[b];
                break;
            }
        if (nearest != '<') hits.push_back(p);
    }
    return hits;
}

TEST(CandidateScan, AgreesWithAPlainScan) {
    // Letters that fold onto each other (a/A, á/Á, ñ/Ñ, ÿ/Ÿ), a delimiter, and the brackets.
    const std::string alphabet = "aAb \xE1\xC1\xF1\xD1\xFF\x9F<>";
    const std::string wordLetters = "aAb\xE1\xC1\xF1\xD1\xFF\x9F ";
    const SearchOptions options[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    std::mt19937 random(20261222);
    for (int round = 0; round < 4000; ++round) {
        const std::size_t length = random() % 70;  // 0 and 1 byte pages included
        // The page is a view into a longer text whose tail repeats the word, so any look past
        // the page's last byte would show as an extra hit.
        std::string word;
        const std::size_t wordLength = 2 + random() % 3;
        for (std::size_t i = 0; i < wordLength; ++i) word += wordLetters[random() % wordLetters.size()];
        std::string text;
        for (std::size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
        const std::size_t pageLength = text.size();
        text += word + word;
        const std::string_view page(text.data(), pageLength);
        const SearchOptions opt = options[random() % 4];
        const Offsets expected = PlainHits(page, word, opt);
        ASSERT_EQ(pagivox::search::HitsInPage(page, TextMatcher(word, opt)), expected)
            << "page \"" << std::string(page) << "\" word \"" << word << "\" case " << opt.matchCase << " whole "
            << opt.wholeWord;
    }
}

TEST(CandidateScan, EdgesOfTheBlocks) {
    struct Case {
        const char* name;
        std::string page;
        std::string word;
        SearchOptions options;
        Offsets hits;
    } cases[] = {
        // 16 x then "ab": the pair starts in the second block; 17 x: the pair ends the page.
        {"two letters ending a page of 18", std::string(16, 'x') + "ab", "ab", {false, false}, {16}},
        {"two letters ending a page of 19", std::string(17, 'x') + "AB", "ab", {false, false}, {17}},
        // The first byte is the last of a block, its second byte the first of the next.
        {"pair across a block edge", std::string(15, 'x') + "ab" + std::string(20, 'x'), "ab", {false, false}, {15}},
        {"one byte page", "a", "ab", {false, false}, {}},
        {"page as long as the word", "\xC1\xD1", "\xE1\xF1", {false, true}, {0}},
        // "<" at 2 opens a tag that ">" at 20 closes: only the hit at 21 is text.
        {"bracket in the first block", "x <ab ab ab ab ab ab>ab", "ab", {false, false}, {21}},
        // ">" at 0 and the hit 17 bytes later, past one whole block of the look-back.
        {"closing bracket one block back", ">" + std::string(16, 'y') + "ab", "ab", {false, false}, {17}},
        // "<i>" and the hit within one block: the nearest bracket is the ">" at 2, not the "<" at 0.
        {"tag closed in the same block", "<i>" + std::string(13, 'y') + "ab", "ab", {false, false}, {16}},
        {"opening bracket one block back", "<" + std::string(16, 'y') + "ab", "ab", {false, false}, {}},
        // Accented first letters: á (E1) and Á (C1) fold together, à (E0) is another letter.
        {"accented first letter",
         std::string(20, ' ') + "\xC1rbol \xE0rbol \xE1RBOL",
         "\xE1rbol",
         {false, false},
         {20, 32}},
        {"accented first letter, case", std::string(20, ' ') + "\xC1rbol \xE1rbol", "\xE1rbol", {true, false}, {26}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pagivox::search::HitsInPage(c.page, TextMatcher(c.word, c.options)), c.hits) << c.name;
}

}  // namespace
