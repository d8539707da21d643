/*
 * Two groups of helpers that keep no state between calls. The parsers hand bytes to libxml2 and
 * return a tree that the caller owns through XmlDocPtr, or null. The link helpers work on text
 * alone: Split cuts a link up and decodes it, which is the form Resolve takes, and FolderOf yields
 * a base folder Resolve accepts. Nothing here checks that a resolved name exists.
 */
#include "importer/xml_util.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>

#include <climits>
#include <vector>

#include "importer/xhtml_convert.h"

namespace pagivox::importer {

XmlDocPtr ParseXml(std::string_view bytes, std::string* error) {
    // libxml2 takes the length as an int, so a larger size must be refused before the cast below.
    if (bytes.size() > INT_MAX) {
        if (error) *error = "too large";
        return nullptr;
    }
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        if (error) *error = "out of memory";
        return nullptr;
    }
    XmlDocPtr doc(xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    // A tree can exist although the text was not well-formed, so the flag is tested as well as the
    // pointer.
    if (!doc || !ctxt->wellFormed) {
        if (error) {
            // The error belongs to the parser context, so its text has to be copied before the
            // context is freed. The tree is separate and outlives the context.
            const xmlError* e = xmlCtxtGetLastError(ctxt);
            std::string message = e && e->message ? CollapseSpace(e->message) : "not well-formed";
            *error = e ? "line " + std::to_string(e->line) + ": " + message : message;
        }
        doc.reset();
    }
    xmlFreeParserCtxt(ctxt);
    return doc;
}

// A null `encoding` leaves libxml2 to work out the encoding from the bytes. Input over INT_MAX
// bytes gives null, so callers still have to test the result.
XmlDocPtr ParseHtml(std::string_view bytes, const char* encoding) {
    if (bytes.size() > INT_MAX) return nullptr;
    return XmlDocPtr(htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, encoding,
                                    HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_RECOVER));
}

// Only the start of the input is examined: 4096 bytes for NUL and 65536 for tags. A tag counts by
// its opening "<" and name, with no ">" needed. "</p>" does not count, because the "/" ends the
// name while it is still empty.
bool LooksLikeHtml(std::string_view bytes) {
    if (bytes.substr(0, 4096).find('\0') != std::string_view::npos) return false;
    static constexpr std::string_view tags[] = {"html", "body", "head", "title", "p",  "div", "h1",      "h2", "h3",
                                                "br",   "span", "a",    "table", "ul", "ol",  "section", "img"};
    const std::string_view head = bytes.substr(0, 65536);
    for (std::size_t i = head.find('<'); i != std::string_view::npos; i = head.find('<', i + 1)) {
        std::string name;
        // The cap of 8 is one more than the longest listed tag, "section". A longer name is
        // therefore cut to 8 characters and still matches nothing; raise the cap if a longer tag
        // is added.
        for (std::size_t j = i + 1; j < head.size() && name.size() < 8; ++j) {
            const char c = head[j];
            if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
                name += c;
            else if (c >= 'A' && c <= 'Z')
                name += static_cast<char>(c - 'A' + 'a');
            else
                break;
        }
        for (std::string_view t : tags)
            if (name == t) return true;
    }
    return false;
}

// Decodes in one pass, so "%2541" becomes "%41" and not "A". A "%" without two hex digits after
// it, as in "100%", is kept as it stands. The results are raw bytes, and "%00" gives a NUL.
std::string PercentDecode(std::string_view s) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
            out += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool HasScheme(std::string_view href) {
    const auto colon = href.find(':');
    if (colon == std::string_view::npos || colon < 2) return false;  // "c:" is a drive, not a scheme
    // A character no scheme may hold before the colon makes this an ordinary path: "text/a:b"
    // fails at the "/".
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = href[i];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok) return false;
    }
    return true;
}

// Cuts first and decodes afterwards, so an escaped "%23" or "%3F" stays part of the name:
// "a%231.xhtml?x#b%20c" gives path "a#1.xhtml" and fragment "b c". The fragment goes first because
// a "?" after the "#" belongs to it. A bare "#" sets hasFragment with an empty fragment.
SplitHref Split(std::string_view href) {
    SplitHref out;
    std::string_view path = href;
    if (const auto hash = path.find('#'); hash != std::string_view::npos) {
        out.hasFragment = true;
        out.fragment = PercentDecode(path.substr(hash + 1));
        path = path.substr(0, hash);
    }
    if (const auto q = path.find('?'); q != std::string_view::npos) path = path.substr(0, q);
    out.path = PercentDecode(path);
    return out;
}

// Keeps the folder parts as a stack that ".." pops: "OEBPS/text/" with "../img/a.png" gives
// "OEBPS/img/a.png". A ".." on an empty stack fails at once, even if later parts would lead back
// in.
std::optional<std::string> Resolve(std::string_view baseDir, std::string_view relative) {
    std::vector<std::string> parts;
    auto add = [&](std::string_view s) -> bool {
        std::size_t start = 0;
        while (start <= s.size()) {
            std::size_t end = s.find_first_of("/\\", start);
            if (end == std::string_view::npos) end = s.size();
            const std::string_view part = s.substr(start, end - start);
            if (part == "..") {
                if (parts.empty()) return false;
                parts.pop_back();
            } else if (!part.empty() && part != ".") {
                parts.emplace_back(part);
            }
            start = end + 1;
        }
        return true;
    };
    // A leading separator means the top of the package, so `baseDir` is ignored.
    if (!relative.empty() && (relative[0] == '/' || relative[0] == '\\')) {
        if (!add(relative)) return std::nullopt;
    } else if (!add(baseDir) || !add(relative)) {
        return std::nullopt;
    }
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : "/") + p;
    return out;
}

std::string FolderOf(std::string_view name) {
    const auto slash = name.find_last_of('/');
    return slash == std::string_view::npos ? std::string() : std::string(name.substr(0, slash + 1));
}

// A dot before the last separator belongs to a folder, so "a.b/c" has no extension. Only the last
// dot counts: "x.tar.GZ" gives ".gz".
std::string LowerExtension(std::string_view name) {
    const auto slash = name.find_last_of("/\\");
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    std::string ext(name.substr(dot));
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

// Looks at direct children only and skips text and comments. Null is accepted, so calls can be
// nested without testing each step. The node still belongs to its document.
xmlNode* FirstChild(xmlNode* node, std::string_view localName) {
    if (!node) return nullptr;
    for (xmlNode* c = node->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && LocalName(c) == localName) return c;
    return nullptr;
}

}  // namespace pagivox::importer
