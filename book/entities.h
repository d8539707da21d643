#pragma once
// The source form of the characters of a search word: page sources write some characters as
// character references, so the word is converted to that form before it is looked for.
#include <array>
#include <string>
#include <string_view>

namespace pagivox::shell {

// Entry c is the text that stands for character c (Windows-1252) in a page source: a reference
// for the quotation mark, ampersand, angle brackets, 160–191, 208, 222 and 247, the character
// itself for every other code.
using TEntityTable = std::array<std::string, 256>;
const TEntityTable& EntityTable();

// The entries of the characters of s, in order, whole whatever their length.
std::string convierteCarExtendidos(std::string_view s);

// s with "&", "<", ">" and '"' written as the references a page source or an XML file uses for
// them; every other byte as it stands (so UTF-8 stays UTF-8).
std::string EscapeMarkup(std::string_view s);

}  // namespace pagivox::shell
