// The conversion of a search word to the form page sources write it in.
#include <gtest/gtest.h>

#include <string>

#include "book/entities.h"

namespace {

TEST(Entities, ConvertCharactersToTheirSourceForm) {
    struct Case {
        std::string input;
        std::string expected;
    } cases[] = {
        {"casa123", "casa123"},
        {"<", "&lt;"},
        {">", "&gt;"},
        {"\"&", "&quot;&amp;"},
        {"\x8B\x9B", "&lt;&gt;"},  // the single angle quotation marks
        {"\xA0", "&#160;"},        // no-break space
        {"\xBF", "&#191;"},        // inverted question mark
        {"\xC0", "\xC0"},          // 192 passes unchanged
        {"ni\xF1o", "ni\xF1o"},    // ñ is searched for literally
        {"\xD0\xDE\xF7", "&#208;&THORN;&#247;"},
        {"\xD1\xDF\xFF", "\xD1\xDF\xFF"},
        {"<b>", "&lt;b&gt;"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(pagivox::shell::convierteCarExtendidos(c.input), c.expected) << c.input;
}

TEST(Entities, ResultIsNeverCut) {
    struct Case {
        std::size_t count;  // no-break spaces typed
        std::size_t size;   // characters after conversion: six a space ("&#160;")
    } cases[] = {
        {42, 252},
        {43, 258},  // once cut to 255, which left "&#1" of the last one
        {80, 480},  // as many as the search box holds
    };
    for (const auto& c : cases) {
        std::string full;
        for (std::size_t i = 0; i < c.count; ++i) full += "&#160;";
        const std::string converted = pagivox::shell::convierteCarExtendidos(std::string(c.count, '\xA0'));
        EXPECT_EQ(converted.size(), c.size);
        EXPECT_EQ(converted, full);
    }
    EXPECT_EQ(pagivox::shell::convierteCarExtendidos(std::string(300, 'a')), std::string(300, 'a'));
}

TEST(Entities, TableEntries) {
    const auto& table = pagivox::shell::EntityTable();
    for (int c = 1; c < 256; ++c) {
        bool reference = c == 34 || c == 38 || c == 60 || c == 62 || c == 139 || c == 155 || (c >= 160 && c <= 191) ||
                         c == 208 || c == 222 || c == 247;
        if (reference)
            EXPECT_EQ(table[c].front(), '&') << c;
        else
            EXPECT_EQ(table[c], std::string(1, static_cast<char>(c))) << c;
        EXPECT_LE(table[c].size(), 8u) << c;
    }
}

}  // namespace
