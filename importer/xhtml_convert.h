#pragma once
// Turns a parsed (X)HTML document into the HTML the engine reads: the elements it knows are kept
// (headings, paragraphs, lists, quotations, preformatted text, tables, pictures, links and the
// character styles), every other element gives way to its content or, where it marks a block, to
// a paragraph break; an `id` on any element becomes an `<A NAME>` anchor; style sheets,
// scripts, forms and media are left out and counted.
#include <libxml/tree.h>

#include <optional>
#include <string>

namespace pagivox::importer {

// What the converter asks of the book being made, for the page it converts.
class PageLinks {
public:
    virtual ~PageLinks() = default;
    // The HREF to write for a link as the page writes it; none drops the link and keeps its text.
    virtual std::optional<std::string> Link(const std::string& href) = 0;
    // The text of the note that the link `a` refers to, when it is a note reference.
    virtual std::optional<std::string> Note(xmlNode* a, const std::string& href) = 0;
    // The SRC to write for a picture; none leaves the picture out.
    virtual std::optional<std::string> Picture(const std::string& src) = 0;
    // The SRC of a picture drawn from an SVG element written inside the page; none leaves it out.
    virtual std::optional<std::string> InlineSvg(xmlNode* svg) = 0;
};

struct ConvertedPage {
    std::string body;          // what goes between <BODY> and </BODY>, UTF-8
    std::string title;         // the document's TITLE, white space collapsed
    std::string firstHeading;  // the text of its first H1…H6
    int notes = 0;             // note references made pop-up notes
    int styles = 0;            // style sheets and STYLE elements left out
    int inlineStyles = 0;      // of them, STYLE elements
    int scripts = 0;
    int forms = 0;  // forms and their controls
    int media = 0;  // audio, video, objects, frames, MathML
};

ConvertedPage ConvertPage(xmlDoc* doc, PageLinks& links);

// Text for the engine: "&", "<" and ">" written as references.
std::string EscapeText(const std::string& text);
// A value for a quoted attribute. The engine's tokenizer ends a quoted value at its quote or at
// ">" and decodes no reference there, so those characters are replaced by look-alikes.
std::string AttributeValue(const std::string& text);
// The text of a node and its descendants, white space collapsed and trimmed.
std::string CollapsedText(xmlNode* node);
// Collapses runs of white space to one space and trims both ends.
std::string CollapseSpace(const std::string& text);

// Helpers on libxml2 nodes (names compared in lower case, attributes in any namespace).
std::string LocalName(const xmlNode* node);
std::optional<std::string> Attribute(const xmlNode* node, const char* name);
// epub:type, whether the document was read as XML (namespaced) or as HTML ("epub:type").
std::string EpubType(const xmlNode* node);
// Whether a space-separated attribute value holds `word` (letter case ignored) as a word or as
// part of one ("footnotes" holds "footnote").
bool HoldsWord(const std::string& value, const std::string& word);

}  // namespace pagivox::importer
