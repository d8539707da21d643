// Fuzzes the descriptor reader, the word search over one page and the marked copy of that page.
// Input: one flag byte (bit 0 match case, bit 1 whole words), one byte giving the word length
// (1–16), the word, then the page bytes. The whole input is also read as a descriptor.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "search/core/marked_page.h"
#include "search/core/word_search.h"
#include "book/descriptor.h"
#include "book/entities.h"
#include "platform/encoding.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// The nearest "<" or ">" before m, looked for the slow way.
bool NaiveInsideTag(std::string_view page, std::size_t m) {
    for (std::size_t i = m; i-- > 0;) {
        if (page[i] == '<') return true;
        if (page[i] == '>') return false;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view all(reinterpret_cast<const char*>(data), size);
    // Descriptor lines are UTF-8 of at most 255 characters.
    for (const std::string& line : pagivox::shell::ReadDescriptorLines(all))
        Check(platform::IsValidUtf8(line) && platform::Utf8Length(line) <= 255);

    if (size < 2) return 0;
    pagivox::search::SearchOptions options{(data[0] & 1) != 0, (data[0] & 2) != 0};
    std::size_t wordLength = 1 + data[1] % 16;
    if (size < 2 + wordLength) return 0;
    std::string typed(all.substr(2, wordLength));
    std::string_view page = all.substr(2 + wordLength);

    std::string word = pagivox::search::recortaEspacios(pagivox::shell::convierteCarExtendidos(typed));
    Check(word.size() <= 255);
    if (word.size() < 2) return 0;

    pagivox::search::TextMatcher matcher(word, options);
    std::vector<std::size_t> hits = pagivox::search::HitsInPage(page, matcher);
    for (std::size_t i = 0; i < hits.size(); ++i) {
        Check(hits[i] + word.size() <= page.size());
        Check(i == 0 || hits[i] > hits[i - 1]);
        Check(!NaiveInsideTag(page, hits[i]));
        Check(matcher.Find(page, hits[i]) == hits[i]);
    }

    // The same page read as UTF-8, UTF-16 LE and BE: hits lie inside it in increasing order and
    // the marked copy keeps every byte.
    for (platform::Encoding e : {platform::Encoding::Utf8, platform::Encoding::Utf16LE, platform::Encoding::Utf16BE}) {
        platform::EncodingInfo info;
        info.encoding = e;
        pagivox::search::UnicodeMatcher unicode(pagivox::search::UnicodeSourceForm(typed), options);
        std::vector<std::size_t> offsets, lengths;
        for (const auto& o : unicode.HitsIn(page, info)) {
            Check(o.length > 0 && o.offset + o.length <= page.size());
            Check(offsets.empty() || o.offset > offsets.back());
            offsets.push_back(o.offset);
            lengths.push_back(o.length);
        }
        const std::string marked = pagivox::search::marcaHallazgos(page, offsets, lengths, e);
        Check(marked.size() >= page.size());
        if (offsets.empty()) Check(marked == page);
    }

    std::string copy = pagivox::search::marcaHallazgos(page, hits, word.size());
    Check(copy.size() >= page.size());
    if (hits.empty()) {
        Check(copy == page);
    } else {
        // The text before the first hit and after the last occurrence is kept as it stands.
        Check(copy.compare(0, hits.front(), page, 0, hits.front()) == 0);
        std::size_t tail = page.size() - (hits.back() + word.size());
        Check(copy.compare(copy.size() - tail, tail, page, page.size() - tail, tail) == 0);
    }
    return 0;
}
