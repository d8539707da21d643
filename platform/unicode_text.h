#pragma once
// Letter case and word characters of Unicode text, for the word search on UTF-8 and UTF-16
// pages (utf8proc's character data, no Qt).
//
// Below U+0100 the rules of Windows-1252 books hold, so such a page and a Windows-1252 page of
// the same text are searched alike: the platform's ANSI upper case (á/Á and ÿ/Ÿ meet, µ and ß
// stay) and the delimiter set of the search (every character but 0-9, A-Z, a-z, Ñ and ñ). From
// U+0100 up: Unicode simple case folding, and letters and digits are word characters.
namespace platform {

// The form two characters share when they differ only in letter case.
char32_t FoldCase(char32_t cp);

// True when the character ends a word for the search.
bool IsWordDelimiter(char32_t cp);

// The letter without its accents, by Unicode's canonical decomposition: "á" (U+00E1) gives "a",
// "Š" "S", "ǖ" "u"; a character that does not decompose into a base and combining marks only
// (Ø, ß, Hangul syllables …) stays itself.
char32_t WithoutAccent(char32_t cp);
// True for a combining mark that takes no room of its own (an accent written apart, U+0301 …).
bool IsCombiningMark(char32_t cp);

}  // namespace platform
