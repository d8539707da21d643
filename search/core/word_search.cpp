#include <charconv>
#include "search/core/word_search.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <cstring>
#include <filesystem>

#include "htmlengine/references.h"
#include "platform/files.h"
#include "platform/unicode_text.h"
#include "platform/services.h"
#include "platform/text1252.h"
#include "book/descriptor.h"
#include "book/entities.h"
#include "book/strings.h"
#include "book/text_ids.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PAGIVOX_AVX2_PAIRS 1
#endif

using namespace pagivox::texts;

namespace pagivox::search {
namespace {

std::array<bool, 256> BuildDelimiters() {
    std::array<bool, 256> d{};
    for (int c = 0; c < 256; ++c) {
        bool wordChar =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == 209 || c == 241;
        d[c] = !wordChar;
    }
    return d;
}

bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char32_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// The offset of the ";" that closes a reference the tokenizer converts, starting at the "&" at
// `amp`; none for an "&" that stays text ("&#;", too many digits, an unknown name, no ";"). The
// rules are the tokenizer's: "&#" and 1-7 digits, "&#x" and 1-6 hex digits, or a name of its
// table (a letter, then letters and digits, at most 8), each ended by ";". Works on bytes and on
// code points alike.
template <typename Text>
std::optional<std::size_t> ConvertedReferenceEnd(const Text& page, std::size_t amp) {
    auto at = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<std::make_unsigned_t<typename Text::value_type>>(page[i]));
    };
    std::size_t i = amp + 1;
    if (i < page.size() && at(i) == '#') {
        ++i;
        const bool hex = i < page.size() && (at(i) == 'x' || at(i) == 'X');
        if (hex) ++i;
        const std::size_t first = i, max = hex ? 6 : 7;
        while (i < page.size() && i - first <= max && (hex ? IsHexDigit(at(i)) : IsDigit(at(i)))) ++i;
        const std::size_t digits = i - first;
        if (digits >= 1 && digits <= max && i < page.size() && at(i) == ';') return i;
        return std::nullopt;
    }
    if (i >= page.size() || !(at(i) < 0x80 && IsAsciiLetter(static_cast<unsigned char>(at(i))))) return std::nullopt;
    const std::size_t first = i;
    std::u16string name;
    while (i < page.size() && i - first <= htmlengine::MaxReferenceName && at(i) < 0x80 &&
           (IsAsciiLetter(static_cast<unsigned char>(at(i))) || IsDigit(static_cast<unsigned char>(at(i)))))
        name += static_cast<char16_t>(at(i++));
    if (name.size() <= htmlengine::MaxReferenceName && i < page.size() && at(i) == ';' &&
        htmlengine::FindNamedReference(name) != 0)
        return i;
    return std::nullopt;
}

// The longest converted reference is "&#" + seven digits + ";", so an occurrence can begin inside
// one only when an "&" stands at most 9 characters before it.
constexpr std::size_t kLongestReference = 9;

template <typename Text>
bool InsideReference(const Text& page, std::size_t m) {
    std::size_t from = m > kLongestReference ? m - kLongestReference : 0;
    for (std::size_t a = m; a-- > from;) {
        if (page[a] != '&') continue;
        auto end = ConvertedReferenceEnd(page, a);
        return end && *end >= m;
    }
    return false;
}

// memchr for one or two possible first bytes of the word.
const char* FindByte2(const char* p, const char* end, unsigned char a, unsigned char b) {
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(static_cast<char>(a));
    const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
    while (end - p >= 16) {
        __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, va), _mm_cmpeq_epi8(chunk, vb)));
        if (mask) return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    for (; p < end; ++p)
        if (static_cast<unsigned char>(*p) == a || static_cast<unsigned char>(*p) == b) return p;
    return nullptr;
}

#if defined(PAGIVOX_AVX2_PAIRS)
// FindPair 32 bytes at a time, on processors that have AVX2 (asked once, at run time); answers
// where the rest, fewer than 32 bytes, begins when nothing was found before it.
__attribute__((target("avx2"))) const char* FindPairWide(const char* p, const char* end, unsigned char a1,
                                                         unsigned char a2, unsigned char b1, unsigned char b2,
                                                         bool& found) {
    const __m256i va1 = _mm256_set1_epi8(static_cast<char>(a1));
    const __m256i va2 = _mm256_set1_epi8(static_cast<char>(a2));
    const __m256i vb1 = _mm256_set1_epi8(static_cast<char>(b1));
    const __m256i vb2 = _mm256_set1_epi8(static_cast<char>(b2));
    while (end - p >= 32) {
        const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
        const __m256i hitFirst = _mm256_or_si256(_mm256_cmpeq_epi8(first, va1), _mm256_cmpeq_epi8(first, va2));
        const __m256i hitSecond = _mm256_or_si256(_mm256_cmpeq_epi8(second, vb1), _mm256_cmpeq_epi8(second, vb2));
        const auto mask = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(hitFirst, hitSecond)));
        if (mask) {
            found = true;
            return p + __builtin_ctz(mask);
        }
        p += 32;
    }
    found = false;
    return p;
}

bool HasAvx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif

// The first position in [p, end) whose byte is a1 or a2 and whose next byte is b1 or b2; the byte
// after `end - 1` must be readable.
const char* FindPair(const char* p, const char* end, unsigned char a1, unsigned char a2, unsigned char b1,
                     unsigned char b2) {
#if defined(PAGIVOX_AVX2_PAIRS)
    if (HasAvx2()) {
        bool found = false;
        p = FindPairWide(p, end, a1, a2, b1, b2, found);
        if (found) return p;
    }
#endif
#if defined(__SSE2__)
    const __m128i va1 = _mm_set1_epi8(static_cast<char>(a1));
    const __m128i va2 = _mm_set1_epi8(static_cast<char>(a2));
    const __m128i vb1 = _mm_set1_epi8(static_cast<char>(b1));
    const __m128i vb2 = _mm_set1_epi8(static_cast<char>(b2));
    while (end - p >= 16) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        const __m128i hitFirst = _mm_or_si128(_mm_cmpeq_epi8(first, va1), _mm_cmpeq_epi8(first, va2));
        const __m128i hitSecond = _mm_or_si128(_mm_cmpeq_epi8(second, vb1), _mm_cmpeq_epi8(second, vb2));
        int mask = _mm_movemask_epi8(_mm_and_si128(hitFirst, hitSecond));
        if (mask) return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        const auto c = static_cast<unsigned char>(p[0]), d = static_cast<unsigned char>(p[1]);
        if ((c == a1 || c == a2) && (d == b1 || d == b2)) return p;
    }
    return nullptr;
}

// The last byte in [p, end) that is a or b, looked for from the end backwards.
const char* FindLastByte2(const char* p, const char* end, unsigned char a, unsigned char b) {
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(static_cast<char>(a));
    const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
    while (end - p >= 16) {
        __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
        int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, va), _mm_cmpeq_epi8(chunk, vb)));
        if (mask) return end - 16 + (31 - __builtin_clz(static_cast<unsigned>(mask)));
        end -= 16;
    }
#endif
    while (end > p) {
        --end;
        if (static_cast<unsigned char>(*end) == a || static_cast<unsigned char>(*end) == b) return end;
    }
    return nullptr;
}

// Tells for increasing offsets whether they lie inside a tag: the nearest "<" or ">" before the
// offset decides, looking back to the page start if it must. Each byte is looked at once.
class MarkupState {
public:
    explicit MarkupState(std::string_view page) : page_(page) {}
    bool InsideTag(std::size_t m) {
        const char* found = FindLastByte2(page_.data() + known_, page_.data() + m, '<', '>');
        const char nearest = found ? *found : lastBefore_;
        known_ = m;
        lastBefore_ = nearest;
        return nearest == '<';
    }

private:
    std::string_view page_;
    std::size_t known_ = 0;  // the delimiter nearest before this offset is lastBefore_
    char lastBefore_ = 0;
};

}  // namespace

std::string recortaEspacios(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return std::string(s.substr(b, e - b));
}

std::int32_t tamanoArchivo(const std::string& nativePath) {
    std::error_code ec;
    auto size = std::filesystem::file_size(std::filesystem::path(nativePath), ec);
    if (ec) return -1;
    return size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(size);
}

const std::array<bool, 256>& separadores() {
    static const std::array<bool, 256> delimiters = BuildDelimiters();
    return delimiters;
}

std::size_t inicioPalabra(std::string_view buffer, std::size_t p) {
    if (p == 0 || p >= buffer.size()) return p > buffer.size() ? buffer.size() : p;
    while (p < buffer.size() && !IsDelimiter(static_cast<unsigned char>(buffer[p - 1]))) ++p;
    return p;
}

unsigned char WithoutAccent1252(unsigned char c) {
    // 0xC0 to 0xFF: the Latin-1 letters; 0 where the letter has no accent to take off.
    static constexpr char kLatin1[65] = "AAAAAA\0CEEEEIIII\0NOOOOO\0\0UUUUY\0\0aaaaaa\0ceeeeiiii\0nooooo\0\0uuuuy\0y";
    if (c >= 0xC0) return kLatin1[c - 0xC0] ? static_cast<unsigned char>(kLatin1[c - 0xC0]) : c;
    switch (c) {
        case 0x8A: return 'S';  // Š
        case 0x8E: return 'Z';  // Ž
        case 0x9A: return 's';  // š
        case 0x9E: return 'z';  // ž
        case 0x9F: return 'Y';  // Ÿ
        default: return c;
    }
}

TextMatcher::TextMatcher(std::string_view word, SearchOptions options) : word_(word), options_(options) {
    for (int c = 0; c < 256; ++c) {
        const auto letter =
            options.ignoreAccents ? WithoutAccent1252(static_cast<unsigned char>(c)) : static_cast<unsigned char>(c);
        map_[c] = options.matchCase ? letter : platform::AnsiUpper(letter);
        delimiter_[c] = IsDelimiter(letter);
    }
    for (char& c : word_) c = static_cast<char>(map_[static_cast<unsigned char>(c)]);
    if (word_.empty()) return;
    for (int c = 0; c < 256; ++c) {
        if (map_[c] != static_cast<unsigned char>(word_[0])) continue;
        startsWord_[c] = true;
        if (startCount_ == 0)
            start1_ = static_cast<unsigned char>(c);
        else
            start2_ = static_cast<unsigned char>(c);
        ++startCount_;
    }
    if (startCount_ == 1) start2_ = start1_;
    if (word_.size() < 2) return;
    for (int c = 0; c < 256; ++c) {
        if (map_[c] != static_cast<unsigned char>(word_[1])) continue;
        if (secondCount_ == 0)
            second1_ = static_cast<unsigned char>(c);
        else
            second2_ = static_cast<unsigned char>(c);
        ++secondCount_;
    }
    if (secondCount_ == 1) second2_ = second1_;
}

bool TextMatcher::MatchesAt(std::string_view buffer, std::size_t p) const {
    const auto* b = reinterpret_cast<const unsigned char*>(buffer.data()) + p;
    for (std::size_t i = 1; i < word_.size(); ++i)
        if (map_[b[i]] != static_cast<unsigned char>(word_[i])) return false;
    return true;
}

std::optional<std::size_t> TextMatcher::NextCandidate(std::string_view buffer, std::size_t p,
                                                      std::size_t lastStart) const {
    const char* base = buffer.data();
    const char* end = base + lastStart + 1;
    if (startCount_ <= 2 && secondCount_ >= 1 && secondCount_ <= 2) {
        const char* hit = FindPair(base + p, end, start1_, start2_, second1_, second2_);
        if (!hit) return std::nullopt;
        return static_cast<std::size_t>(hit - base);
    }
    if (startCount_ <= 2) {
        const char* hit = FindByte2(base + p, end, start1_, start2_);
        if (!hit) return std::nullopt;
        return static_cast<std::size_t>(hit - base);
    }
    for (; p <= lastStart; ++p)
        if (startsWord_[static_cast<unsigned char>(base[p])]) return p;
    return std::nullopt;
}

std::optional<std::size_t> TextMatcher::Find(std::string_view buffer, std::size_t start) const {
    if (word_.empty() || buffer.size() < word_.size() || start > buffer.size() - word_.size()) return std::nullopt;
    const std::size_t lastStart = buffer.size() - word_.size();
    std::size_t p = start;
    if (options_.wholeWord && p > 0)
        while (p < buffer.size() && !delimiter_[static_cast<unsigned char>(buffer[p - 1])]) ++p;
    while (p <= lastStart) {
        auto candidate = NextCandidate(buffer, p, lastStart);
        if (!candidate) return std::nullopt;
        p = *candidate;
        if (MatchesAt(buffer, p)) {
            if (!options_.wholeWord) return p;
            bool startsWord = p == 0 || delimiter_[static_cast<unsigned char>(buffer[p - 1])];
            std::size_t after = p + word_.size();
            bool endsWord = after == buffer.size() || delimiter_[static_cast<unsigned char>(buffer[after])];
            if (startsWord && endsWord) return p;
        }
        ++p;
    }
    return std::nullopt;
}

std::optional<std::size_t> buscaEnTexto(std::string_view buffer, std::size_t start, std::string_view word,
                                        bool matchCase, bool wholeWord) {
    return TextMatcher(word, {matchCase, wholeWord}).Find(buffer, start);
}

std::vector<std::size_t> HitsInPage(std::string_view page, const TextMatcher& matcher) {
    std::vector<std::size_t> hits;
    MarkupState markup(page);
    std::size_t start = 0;
    while (auto m = matcher.Find(page, start)) {
        if (!markup.InsideTag(*m) && !InsideReference(page, *m)) hits.push_back(*m);
        start = *m + 1;  // occurrences may overlap
    }
    return hits;
}

bool ReadWholeFile(const std::string& nativePath, std::string& buffer) {
    return platform::files::ReadBookFile(nativePath, buffer);
}

bool ReadPageFile(const std::string& folder, int j, std::string& buffer) {
    buffer.clear();
    auto path = platform::files::FindInFolder(folder, shell::PageFileName(j));
    return path && ReadWholeFile(*path, buffer);
}

PageFolder::PageFolder(const std::string& folder) {
    auto resolved = platform::files::Resolve(folder);
    if (!resolved) return;
    folder_ = *resolved;
    if (folder_.empty() || folder_.back() != '/') folder_ += '/';
    std::vector<std::string> names = platform::files::FolderNames(folder_);
    names_.reserve(names.size());
    for (std::string& name : names) {
        std::string lower = platform::AsciiLowerCase(name);
        names_.emplace_back(std::move(lower), std::move(name));
    }
    // The name written exactly as the system builds it comes first among names that differ in
    // letter case only, as the single look-up prefers it.
    std::sort(names_.begin(), names_.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        bool aExact = a.first == a.second, bExact = b.first == b.second;
        if (aExact != bExact) return aExact;
        return a.second < b.second;
    });
}

std::optional<std::string> PageFolder::PathOf(int j) const {
    const std::string name = shell::PageFileName(j);
    auto it = std::lower_bound(names_.begin(), names_.end(), name,
                               [](const auto& entry, const std::string& key) { return entry.first < key; });
    if (it == names_.end() || it->first != name) return std::nullopt;
    return folder_ + it->second;
}

bool buscaEnPagina(const TextMatcher& matcher, const std::string& path, int j, std::vector<Hit>& hits,
                   std::string& buffer) {
    if (!ReadWholeFile(path, buffer)) return false;
    for (std::size_t offset : HitsInPage(buffer, matcher)) hits.push_back({j, offset});
    return true;
}

std::string UnicodeSourceForm(std::string_view utf8Word) { return shell::EscapeMarkup(utf8Word); }

namespace {
// A character as the comparison sees it: without accents when they are ignored, then folded
// unless case must match.
char32_t Comparable(char32_t cp, SearchOptions options) {
    if (options.ignoreAccents) cp = platform::WithoutAccent(cp);
    return options.matchCase ? cp : platform::FoldCase(cp);
}
}  // namespace

UnicodeMatcher::UnicodeMatcher(std::string_view utf8Word, SearchOptions options) : options_(options) {
    for (std::size_t i = 0; i < utf8Word.size();) {
        std::size_t len;
        const char32_t cp = platform::DecodeUtf8At(utf8Word, i, len);
        i += len;
        if (options.ignoreAccents && platform::IsCombiningMark(cp)) continue;
        word_ += Comparable(cp, options);
    }
}

std::vector<UnicodeMatcher::Occurrence> UnicodeMatcher::HitsIn(std::string_view page,
                                                               const platform::EncodingInfo& encoding) const {
    std::vector<Occurrence> hits;
    if (word_.empty()) return hits;
    std::u32string text;
    std::vector<std::size_t> offsets;
    platform::DecodeWithOffsets(page, encoding, text, offsets);
    if (options_.ignoreAccents) {
        // Accents written apart (a letter and its combining marks) are left out of the text
        // compared; `from` keeps where each character compared stands in the page, and a hit
        // takes the marks after its last letter too.
        std::u32string letters;
        std::vector<std::size_t> from;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (platform::IsCombiningMark(text[i]) && !letters.empty()) continue;
            letters += text[i];
            from.push_back(i);
        }
        from.push_back(text.size());
        const std::size_t n = letters.size(), len = word_.size();
        if (n < len) return hits;
        std::u32string t(n, 0);
        for (std::size_t i = 0; i < n; ++i) t[i] = Comparable(letters[i], options_);
        std::size_t scanned = 0;
        char32_t nearest = 0;
        for (std::size_t p = 0; p + len <= n; ++p) {
            if (t[p] != word_[0] || t.compare(p, len, word_) != 0) continue;
            if (options_.wholeWord) {
                const bool startsWord = p == 0 || platform::IsWordDelimiter(t[p - 1]);
                const bool endsWord = p + len == n || platform::IsWordDelimiter(t[p + len]);
                if (!startsWord || !endsWord) continue;
            }
            const std::size_t first = from[p], end = from[p + len];
            for (; scanned < first; ++scanned)
                if (text[scanned] == '<' || text[scanned] == '>') nearest = text[scanned];
            if (nearest == '<' || InsideReference(text, first)) continue;
            hits.push_back({offsets[first], offsets[end] - offsets[first]});
        }
        return hits;
    }
    const std::size_t n = text.size(), len = word_.size();
    if (n < len) return hits;
    std::u32string folded;
    const std::u32string* view = &text;
    if (!options_.matchCase) {
        folded.resize(n);
        for (std::size_t i = 0; i < n; ++i) folded[i] = platform::FoldCase(text[i]);
        view = &folded;
    }
    const std::u32string& t = *view;
    // The markup test: the nearest "<" or ">" before an occurrence, found once for increasing
    // offsets.
    std::size_t scanned = 0;
    char32_t nearest = 0;
    for (std::size_t p = 0; p + len <= n; ++p) {
        if (t[p] != word_[0] || t.compare(p, len, word_) != 0) continue;
        if (options_.wholeWord) {
            const bool startsWord = p == 0 || platform::IsWordDelimiter(text[p - 1]);
            const bool endsWord = p + len == n || platform::IsWordDelimiter(text[p + len]);
            if (!startsWord || !endsWord) continue;
        }
        for (; scanned < p; ++scanned)
            if (text[scanned] == '<' || text[scanned] == '>') nearest = text[scanned];
        if (nearest == '<' || InsideReference(text, p)) continue;
        hits.push_back({offsets[p], offsets[p + len] - offsets[p]});
    }
    return hits;
}

namespace {

// A typed word as UTF-8: bytes that are not UTF-8 are taken as the Windows-1252 they are.
std::string TypedUtf8(std::string_view word) {
    return platform::IsValidUtf8(word) ? std::string(word) : platform::ToUtf8(word);
}

// The Windows-1252 form of a word, none when a character has none.
std::optional<std::string> Word1252(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t len;
        const char32_t cp = platform::DecodeUtf8At(utf8, i, len);
        const std::string one = platform::FromUtf8(utf8.substr(i, len));
        if (one.size() != 1 || (one == "?" && cp != '?')) return std::nullopt;
        out += one;
        i += len;
    }
    return out;
}

}  // namespace

namespace {
// The word without its accents, when they are ignored: a letter Windows-1252 lacks ("č") may then
// still be looked for in Windows-1252 pages ("c").
std::string WithoutAccents(std::string_view utf8Word, SearchOptions options) {
    if (!options.ignoreAccents) return std::string(utf8Word);
    std::string out;
    for (std::size_t i = 0; i < utf8Word.size();) {
        std::size_t len;
        const char32_t cp = platform::DecodeUtf8At(utf8Word, i, len);
        i += len;
        if (!platform::IsCombiningMark(cp)) platform::AppendUtf8(out, platform::WithoutAccent(cp));
    }
    return out;
}
}  // namespace

WordMatchers::WordMatchers(std::string_view utf8Word, SearchOptions options)
    : unicode(UnicodeSourceForm(recortaEspacios(utf8Word)), options) {
    if (auto word = Word1252(WithoutAccents(utf8Word, options)))
        ansi.emplace(recortaEspacios(shell::convierteCarExtendidos(*word)), options);
}

bool buscaEnPagina(const WordMatchers& matchers, const std::string& path, int j, std::vector<Hit>& hits,
                   std::string& buffer) {
    if (!ReadWholeFile(path, buffer)) return false;
    const platform::EncodingInfo encoding = platform::DetectPageEncoding(buffer);
    if (encoding.encoding == platform::Encoding::Windows1252) {
        // Exactly as Windows-1252 books have always been searched.
        if (matchers.ansi) {
            const std::vector<std::size_t> offsets = HitsInPage(buffer, *matchers.ansi);
            hits.reserve(hits.size() + offsets.size());
            for (std::size_t offset : offsets) hits.push_back({j, offset, matchers.ansi->WordLength()});
        }
        return true;
    }
    for (const auto& o : matchers.unicode.HitsIn(buffer, encoding)) hits.push_back({j, o.offset, o.length});
    return true;
}

namespace {
// A page box holds digits only; the tool may hand a sign too. Very long numbers saturate, which
// the range check then corrects like any other number out of range.
long BoxNumber(const std::string& box) {
    std::size_t i = 0;
    bool negative = false;
    if (i < box.size() && (box[i] == '-' || box[i] == '+')) negative = box[i++] == '-';
    long value = 0;
    for (; i < box.size() && IsDigit(static_cast<unsigned char>(box[i])); ++i)
        if (value < 1000000000L) value = value * 10 + (box[i] - '0');
    return negative ? -value : value;
}
}  // namespace

std::string SearchWordOf(const std::string& typedWord) {
    // The word box holds 80 characters; the refusal counts what Windows-1252 books have always
    // counted: the characters of the word converted to its source form and trimmed.
    const std::string typed(platform::Utf8Prefix(TypedUtf8(typedWord), kMaxWordBox));
    return recortaEspacios(shell::convierteCarExtendidos(platform::FromUtf8(typed)));
}

void SearchPagesAtOnce(long first, long last, std::vector<Hit>& hits, std::vector<int>& refused,
                       const std::function<bool(int, std::vector<Hit>&, std::string&)>& searchPage, unsigned threads) {
    if (first > last) return;
    const long count = last - first + 1;
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    threads = static_cast<unsigned>(std::min<long>(threads, (count + 3) / 4));
    if (threads <= 1) {
        std::string buffer;
        for (long j = first; j <= last; ++j)
            if (!searchPage(static_cast<int>(j), hits, buffer)) refused.push_back(static_cast<int>(j));
        return;
    }
    // Each thread takes the next few pages and keeps their hits apart; they are joined in page
    // order at the end, so the result is that of one thread.
    struct Done {
        std::vector<Hit> hits;
        bool refused = false;
    };
    std::vector<Done> done(static_cast<std::size_t>(count));
    std::atomic<long> next{0};
    constexpr long kPagesATurn = 4;
    auto work = [&] {
        std::string buffer;
        for (;;) {
            const long from = next.fetch_add(kPagesATurn);
            if (from >= count) return;
            for (long k = from; k < std::min(count, from + kPagesATurn); ++k) {
                Done& d = done[static_cast<std::size_t>(k)];
                d.refused = !searchPage(static_cast<int>(first + k), d.hits, buffer);
                d.hits.shrink_to_fit();  // kept until the join: no room to spare
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    std::size_t total = hits.size();
    for (const Done& d : done) total += d.hits.size();
    hits.reserve(total);
    for (long k = 0; k < count; ++k) {
        Done& d = done[static_cast<std::size_t>(k)];
        hits.insert(hits.end(), d.hits.begin(), d.hits.end());
        std::vector<Hit>().swap(d.hits);
        if (d.refused) refused.push_back(static_cast<int>(first + k));
    }
}

SearchOutcome BuscarClick(const SearchInput& input, const std::string& folder) {
    return BuscarClick(input, folder, {});
}

namespace {

// What BuscarClick and SearchInOrder do before the first page: the boxes, the word.
struct Prepared {
    SearchOutcome out;
    long first = 0, last = -1;
    std::string typed;
    bool search = false;  // false: `out` is the whole answer
};

Prepared Prepare(const SearchInput& input) {
    Prepared p;
    if (input.p1.empty()) {
        p.out.kind = SearchOutcome::Kind::FocusFirst;
        return p;
    }
    if (input.p2.empty()) {
        p.out.kind = SearchOutcome::Kind::FocusSecond;
        return p;
    }
    p.out.status = shell::LoadText(kTextFindText);
    p.first = BoxNumber(input.p1) - 1;
    p.last = BoxNumber(input.p2) - 1;
    p.typed = std::string(platform::Utf8Prefix(TypedUtf8(input.word), kMaxWordBox));
    const std::string word = SearchWordOf(input.word);
    if (word.size() < 2) {
        p.out.kind = SearchOutcome::Kind::WordRefused;
        return p;
    }
    p.out.word = Word1252(p.typed) ? platform::ToUtf8(word) : UnicodeSourceForm(recortaEspacios(p.typed));
    p.search = true;
    return p;
}

void Finish(SearchOutcome& out) {
    out.status =
        out.count == 0 ? shell::LoadText(kTextNotFound) : shell::LoadText(kTextFounds) + std::to_string(out.count);
}

}  // namespace

SearchOutcome BuscarClick(const SearchInput& input, const std::string& folder, const PageReport& report) {
    Prepared prepared = Prepare(input);
    SearchOutcome& out = prepared.out;
    if (!prepared.search) return out;
    long first = prepared.first;
    const long last = prepared.last;
    std::optional<platform::Hourglass> hourglass;
    if (!report) hourglass.emplace();
    WordMatchers matcher(prepared.typed, input.options);
    std::string buffer;
    PageFolder pages(folder);
    if (!report) {
        // Without a report the pages are searched on every core; the hits come out in page order.
        SearchPagesAtOnce(first, last, out.hits, out.refusedPages,
                          [&](int j, std::vector<Hit>& hits, std::string& pageBuffer) {
                              auto path = pages.PathOf(j);
                              return path && buscaEnPagina(matcher, *path, j, hits, pageBuffer);
                          });
        first = last + 1;
    }
    for (long j = first; j <= last; ++j) {
        const std::size_t before = out.hits.size();
        auto path = pages.PathOf(static_cast<int>(j));
        const bool refused = !path || !buscaEnPagina(matcher, *path, static_cast<int>(j), out.hits, buffer);
        if (refused) out.refusedPages.push_back(static_cast<int>(j));
        if (report && !report({static_cast<int>(j), j - first + 1, last - first + 1, &out.hits, before, refused})) {
            out.cancelled = true;
            break;
        }
    }
    out.count = out.hits.size();
    Finish(out);
    return out;
}

SearchOutcome SearchInOrder(const SearchInput& input, const std::string& folder, const PageResultFn& format,
                            const PageResultFn& take, unsigned threads) {
    Prepared prepared = Prepare(input);
    SearchOutcome& out = prepared.out;
    if (!prepared.search) return out;
    const long first = prepared.first;
    const long count = prepared.last - first + 1;
    const WordMatchers matcher(prepared.typed, input.options);
    const PageFolder pages(folder);
    auto searchPage = [&](long k, PageResult& r, std::string& buffer) {
        r.page = static_cast<int>(first + k);
        const auto path = pages.PathOf(r.page);
        r.refused = !path || !buscaEnPagina(matcher, *path, r.page, r.hits, buffer);
        r.count = r.hits.size();
        if (format) format(r);
    };
    auto takePage = [&](PageResult& r) {
        if (r.refused) out.refusedPages.push_back(r.page);
        out.count += r.count;
        if (take) take(r);
        // What was taken is not kept (a string moved over would keep its room).
        std::string().swap(r.text);
        std::vector<Hit>().swap(r.hits);
    };
    if (count > 0) {
        if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
        threads = static_cast<unsigned>(std::min<long>(threads, (count + 3) / 4));
    }
    if (count <= 0 || threads <= 1) {
        std::string buffer;
        PageResult r;
        for (long k = 0; k < count; ++k) {
            searchPage(k, r, buffer);
            takePage(r);
        }
        Finish(out);
        return out;
    }
    // The workers take the next few pages at a time and mark each page done; this thread hands
    // the pages on in order, waiting for the next one when it is not done yet.
    struct Slot {
        PageResult result;
        std::atomic<bool> done{false};
    };
    std::vector<Slot> slots(static_cast<std::size_t>(count));
    std::atomic<long> next{0};
    // The workers stay at most kAhead pages ahead of the pages handed on, so what waits to be
    // handed on is bounded however long the book and however slow `take`.
    std::atomic<long> handed{0};
    constexpr long kPagesATurn = 4;
    constexpr long kAhead = 512;
    auto work = [&] {
        std::string buffer;
        for (;;) {
            const long from = next.fetch_add(kPagesATurn);
            if (from >= count) return;
            for (long h = handed.load(std::memory_order_acquire); from >= h + kAhead;
                 h = handed.load(std::memory_order_acquire))
                handed.wait(h, std::memory_order_acquire);
            for (long k = from; k < std::min(count, from + kPagesATurn); ++k) {
                Slot& slot = slots[static_cast<std::size_t>(k)];
                searchPage(k, slot.result, buffer);
                slot.done.store(true, std::memory_order_release);
                slot.done.notify_one();
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t + 1 < threads; ++t) pool.emplace_back(work);
    try {
        for (long k = 0; k < count; ++k) {
            Slot& slot = slots[static_cast<std::size_t>(k)];
            slot.done.wait(false, std::memory_order_acquire);
            takePage(slot.result);
            handed.store(k + 1, std::memory_order_release);
            if ((k + 1) % kPagesATurn == 0) handed.notify_all();
        }
    } catch (...) {
        // The workers finish the pages they hold and take no more.
        next.store(count);
        handed.store(count);
        handed.notify_all();
        for (std::thread& t : pool) t.join();
        throw;
    }
    for (std::thread& t : pool) t.join();
    Finish(out);
    return out;
}

PageRange pagChange(PageRange boxes, int lastPageNumber) {
    boxes.focus = 0;
    long lastIndex = BoxNumber(boxes.p2) - 1;
    boxes.all = lastIndex == lastPageNumber && boxes.p1 == "1";
    if (lastIndex > lastPageNumber || lastIndex < 0) {
        boxes.p2 = std::to_string(lastPageNumber + 1);
        boxes.focus = 2;
        return boxes;
    }
    long firstNumber = BoxNumber(boxes.p1);
    if (firstNumber < 1 || firstNumber > lastPageNumber + 1) {
        boxes.p1 = "1";
        boxes.focus = 1;
    }
    return boxes;
}

PageRange CorrectRange(PageRange boxes, int lastPageNumber) {
    int focus = 0;
    // Each correction changes a box, and the change runs the check again; two rounds settle it.
    for (int round = 0; round < 4; ++round) {
        PageRange next = pagChange(boxes, lastPageNumber);
        if (next.focus) focus = next.focus;
        bool changed = next.p1 != boxes.p1 || next.p2 != boxes.p2;
        boxes = next;
        if (!changed) break;
    }
    boxes.focus = focus;
    return boxes;
}

void AppendHitList(std::string& out, const std::vector<Hit>& hits, const std::vector<std::string>& titles) {
    const std::string pageNo = shell::LoadText(kTextPageNo);
    out.reserve(out.size() + hits.size() * 12);
    char line[32] = {' ', ' ', ' ', ' '};
    for (std::size_t i = 0; i < hits.size(); ++i) {
        if (i == 0 || hits[i].page != hits[i - 1].page) {
            const std::size_t titleIndex = static_cast<std::size_t>(hits[i].page) + 1;
            if (titleIndex < titles.size()) out += titles[titleIndex];
            out += " / ";
            out += pageNo;
            out += std::to_string(hits[i].page + 1);
            out += '\n';
        }
        // "    " + the offset + "\n", appended at once.
        auto* end = std::to_chars(line + 4, line + sizeof line - 1, hits[i].offset).ptr;
        *end++ = '\n';
        out.append(line, end);
    }
}

std::vector<std::string> HitListLines(const std::vector<Hit>& hits, const std::vector<std::string>& titles) {
    std::string text;
    AppendHitList(text, hits, titles);
    std::vector<std::string> lines;
    lines.reserve(hits.size() + 1);
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        lines.emplace_back(text, start, end - start);
        start = end + 1;
    }
    return lines;
}

}  // namespace pagivox::search
