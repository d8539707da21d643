#include "book/entities.h"

namespace pagivox::shell {
namespace {

struct Entity {
    unsigned char code;
    const char* text;
};
// 139 and 155 are the single angle quotation marks, written in sources as the brackets.
constexpr Entity kNamedEntries[] = {
    {34, "&quot;"}, {38, "&amp;"},   {60, "&lt;"},     {62, "&gt;"},    {139, "&lt;"},
    {155, "&gt;"},  {208, "&#208;"}, {222, "&THORN;"}, {247, "&#247;"},
};
constexpr int kFirstNumeric = 160;  // no-break space ...
constexpr int kLastNumeric = 191;   // ... to the inverted question mark: "&#" + code + ";"

TEntityTable BuildTable() {
    TEntityTable table;
    for (int c = 0; c < 256; ++c) table[c] = std::string(1, static_cast<char>(c));
    for (int c = kFirstNumeric; c <= kLastNumeric; ++c) table[c] = "&#" + std::to_string(c) + ";";
    for (const Entity& e : kNamedEntries) table[e.code] = e.text;
    return table;
}

}  // namespace

const TEntityTable& EntityTable() {
    static const TEntityTable table = BuildTable();
    return table;
}

std::string EscapeMarkup(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string convierteCarExtendidos(std::string_view s) {
    const TEntityTable& table = EntityTable();
    std::string result;
    // Nothing is cut: the typed word is what is limited (the search box holds 80 characters), and
    // a cut here would leave half a reference that no page holds.
    for (unsigned char c : s) result += table[c];
    return result;
}

}  // namespace pagivox::shell
