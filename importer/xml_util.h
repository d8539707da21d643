#pragma once
// libxml2 documents read safely (no network, no external entities, no messages on stderr), and the
// path rules of links inside a package.
#include <libxml/tree.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pagivox::importer {

struct XmlDocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocFree>;

// A well-formed XML document, or none with `error` saying why ("line 3: ...").
XmlDocPtr ParseXml(std::string_view bytes, std::string* error);
// An HTML document read by libxml2's forgiving HTML parser (always a tree, for any text).
XmlDocPtr ParseHtml(std::string_view bytes, const char* encoding = nullptr);
// Whether bytes that are not well-formed XML are still an HTML document: text without NUL
// bytes that has at least one tag of HTML's usual vocabulary.
bool LooksLikeHtml(std::string_view bytes);

// "%20" and the like decoded.
std::string PercentDecode(std::string_view s);
// Whether a link names a scheme ("http:", "mailto:") and so leaves the book.
bool HasScheme(std::string_view href);
struct SplitHref {
    std::string path;      // decoded, the query left out
    std::string fragment;  // decoded, without "#"
    bool hasFragment = false;
};
SplitHref Split(std::string_view href);
// `relative` (already decoded) taken from the folder `baseDir` ("" or "OEBPS/"): "." and ".."
// parts resolved; none when the name leaves the top.
std::optional<std::string> Resolve(std::string_view baseDir, std::string_view relative);
// The folder part of a name, with its "/" ("OEBPS/text/" of "OEBPS/text/ch1.xhtml").
std::string FolderOf(std::string_view name);
// The extension in lower case, with its "." ("" when there is none).
std::string LowerExtension(std::string_view name);

// The child elements of a node by local name.
xmlNode* FirstChild(xmlNode* node, std::string_view localName);

}  // namespace pagivox::importer
