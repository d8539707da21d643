#pragma once
// The named character references a page may use: the HTML 4.01 table (252 names) and "apos".
// Names are compared with their exact letter case.
#include <string_view>

namespace htmlengine {

// The character `name` stands for; 0 when it names none.
char32_t FindNamedReference(std::u16string_view name);

// The longest name of the table.
constexpr std::size_t MaxReferenceName = 8;

}  // namespace htmlengine
