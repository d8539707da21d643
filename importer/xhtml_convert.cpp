/*
 * Walks the libxml2 tree of one page depth first and writes the engine's HTML as it goes.
 * ConvertPage counts what the head holds, then gives the body to a Writer, whose Node and Element
 * choose a handler by node type and tag name and recurse through Children, Flow, Block or Cell.
 * The handlers share state that delays output: paragraph breaks and anchors wait until content or
 * a block tag comes, and a context stack tells whether text may be written at this point. Finish
 * has to run last, for anchors that are still waiting.
 */
#include "importer/xhtml_convert.h"

#include <array>
#include <cstring>
#include <set>
#include <string_view>
#include <vector>

namespace pagivox::importer {

namespace {

constexpr const char* kOpsNamespace = "http://www.idpf.org/2007/ops";

// ASCII white space only. A no-break space is two other bytes in UTF-8, so it counts as text and
// survives collapsing.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Changes only A to Z, whatever the locale, so the bytes of UTF-8 characters pass through
// untouched.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool OneOf(const std::string& name, std::initializer_list<std::string_view> names) {
    for (std::string_view n : names)
        if (name == n) return true;
    return false;
}

// Elements that end the line of text before them and start a new one after them.
bool IsBlock(const std::string& n) {
    return OneOf(n, {"p", "div", "section", "article", "aside", "header", "footer", "nav", "main", "figure",
                     "figcaption", "hgroup", "details", "summary", "fieldset", "legend", "body", "address"});
}

// Character styles the engine knows, written with the same tag.
const char* StyleTag(const std::string& n) {
    // The size is written out: a twelfth entry does not compile until the 11 is raised. The null
    // result for other names is what lets Element use the lookup as its condition.
    static constexpr std::array<std::pair<std::string_view, const char*>, 11> tags{{{"b", "B"},
                                                                                    {"strong", "STRONG"},
                                                                                    {"i", "I"},
                                                                                    {"em", "EM"},
                                                                                    {"u", "U"},
                                                                                    {"cite", "CITE"},
                                                                                    {"var", "VAR"},
                                                                                    {"tt", "TT"},
                                                                                    {"code", "CODE"},
                                                                                    {"kbd", "KBD"},
                                                                                    {"samp", "SAMP"}}};
    for (const auto& [name, tag] : tags)
        if (n == name) return tag;
    return nullptr;
}

// A value given to the engine as a number (COLSPAN="2"); anything else is not passed on.
std::optional<std::string> NumberValue(const std::optional<std::string>& v) {
    // At most six digits pass, so "2" and "999999" are kept, while "", "1000000", "+2", "1.5" and
    // "50%" give none and the caller leaves the attribute out.
    if (!v || v->empty() || v->size() > 6) return std::nullopt;
    for (char c : *v)
        if (c < '0' || c > '9') return std::nullopt;
    return v;
}

// Writes one page. Duplicate anchor names, pending breaks and nesting counts are kept per Writer,
// so each page needs a new one; it holds references only, and both the links and the page must
// outlive it.
class Writer {
public:
    explicit Writer(PageLinks& links, ConvertedPage& page) : links_(links), page_(page) {}

    void Children(xmlNode* node) {
        for (xmlNode* c = node->children; c; c = c->next) Node(c);
    }

    void One(xmlNode* node) { Node(node); }

    // An id at the very end of a page has no content after it to place its anchor, so it is
    // written here. A pending paragraph break is dropped instead, and the page does not end in an
    // empty paragraph.
    void Finish() { FlushAnchors(); }

private:
    // Flow is where text is written; Table and Row are the places between rows and cells. An empty
    // stack counts as Flow. The tests only ask whether the top is Flow, so Table and Row are
    // treated alike.
    enum class Context { Flow, Table, Row };

    void Node(xmlNode* node) {
        switch (node->type) {
            case XML_TEXT_NODE:
            case XML_CDATA_SECTION_NODE:
                // Node content may be null, which is read as empty text. Comments and processing
                // instructions fall to the default case and leave nothing in the output.
                Text(reinterpret_cast<const char*>(node->content ? node->content : BAD_CAST ""));
                break;
            case XML_ENTITY_REF_NODE:
                // A reference the document's own DTD declares is left to the engine by its name.
                Text(std::string("&") + reinterpret_cast<const char*>(node->name) + ";", false);
                break;
            case XML_ELEMENT_NODE: Element(node); break;
            default: break;
        }
    }

    // --- output steps ---

    void Raw(std::string_view s) { page_.body.append(s); }

    // Before content: the pending paragraph break, then the anchors waiting for a place.
    void BeforeContent() {
        // The break comes before the anchors, so that an anchor lands in the paragraph it belongs
        // to and not at the end of the one before.
        if (breakPending_) {
            Raw("\n<P>");
            breakPending_ = false;
            lastSpace_ = true;
        }
        FlushAnchors();
        content_ = true;
    }

    // Leaves content_ alone: an anchor is not content, so an empty block with an id causes no
    // paragraph break of its own.
    void FlushAnchors() {
        for (const std::string& name : anchors_) Raw("<A NAME=\"" + AttributeValue(name) + "\"></A>");
        anchors_.clear();
    }

    void BlockBoundary() {
        // Only notes that a break is due, and only after content, so nested or empty blocks never
        // add up to several breaks. For `<div><p>a</p></div><p>b</p>` three boundaries follow "a",
        // yet the output is "a", one `<P>`, then "b".
        if (content_) breakPending_ = true;
        lastSpace_ = true;
    }

    // A tag that starts a block of its own (heading, list item, cell …): no break is needed.
    void BlockTag(std::string_view tag) {
        breakPending_ = false;
        Raw("\n");
        Raw(tag);
        content_ = false;
        lastSpace_ = true;
        // Flushed after the tag is written, so the id of a heading or list item stands inside it:
        // `<H2><A NAME="x"></A>`.
        FlushAnchors();
    }

    // `escape` is false only for entity references, whose "&" has to reach the engine as it is.
    // The context test comes first, so text between cells is dropped inside preformatted text too.
    void Text(const std::string& text, bool escape = true) {
        if (!context_.empty() && context_.back() != Context::Flow) return;  // between cells and rows
        if (pre_ > 0) {
            if (text.empty()) return;
            BeforeContent();
            Raw(escape ? EscapeText(text) : text);
            return;
        }
        // lastSpace_ carries over from one text node to the next: "a " followed by " b" in another
        // element gives a single space between them.
        std::string collapsed;
        for (char c : text) {
            if (IsSpace(c)) {
                if (!lastSpace_) collapsed += ' ';
                lastSpace_ = true;
            } else {
                collapsed += c;
                lastSpace_ = false;
            }
        }
        // White space alone does not go through BeforeContent, so the indentation between two
        // blocks neither uses up the pending break nor places anchors. In `<b>a</b> <i>b</i>`
        // content has begun and no break is pending, so the space is written.
        if (collapsed.empty() || collapsed == " ") {
            if (collapsed == " " && content_ && !breakPending_) Raw(" ");
            return;
        }
        BeforeContent();
        Raw(escape ? EscapeText(collapsed) : collapsed);
    }

    void AddAnchor(const std::optional<std::string>& name) {
        if (!name || name->empty()) return;
        // The first use of a name wins. Names that differ only in letter case are duplicates here,
        // so "Note1" followed by "note1" gives one anchor. This also drops the second of an equal
        // id and name on one link, and ids that HoistAnchors has already queued.
        if (!anchorNames_.insert(Lower(*name)).second) return;
        anchors_.push_back(*name);
    }

    // --- elements ---

    void Element(xmlNode* node) {
        const std::string n = LocalName(node);
        // A page without a body is walked from its root, head included; CountHead has already
        // counted that head, so it must be skipped here.
        if (OneOf(n, {"head", "title", "meta", "base", "template"})) return;
        if (n == "script") {
            ++page_.scripts;
            return;
        }
        if (n == "style" || (n == "link" && HoldsWord(Attribute(node, "rel").value_or(""), "stylesheet"))) {
            ++page_.styles;
            if (n == "style") ++page_.inlineStyles;
            return;
        }
        if (n == "link") return;
        // Controls are counted but not entered, while a form is counted and its content kept. A
        // form with two inputs and a select of five options therefore adds 1 + 2 + 1 = 4.
        if (OneOf(n, {"input", "select", "textarea", "button", "option", "datalist", "output", "keygen"})) {
            ++page_.forms;
            return;
        }
        // Returning without visiting the children also leaves out the fallback text written inside
        // these elements.
        if (OneOf(n, {"audio", "video", "object", "embed", "iframe", "frame", "frameset", "canvas", "applet"})) {
            ++page_.media;
            return;
        }
        if (n == "math") {
            ++page_.media;
            // The formula's own children are not visited; its alternative text, when there is one,
            // stands in for it.
            if (auto alt = Attribute(node, "alttext")) Text(*alt);
            return;
        }
        // Elements that returned above queue no anchor here. A link is left to Anchor, which
        // queues its id and its name together.
        if (n != "a") AddAnchor(Attribute(node, "id"));

        if (n == "form") {
            ++page_.forms;
            Block(node);
        } else if (n == "br") {
            // Goes through BeforeContent, so a line break counts as content: a block after it
            // starts with a paragraph break.
            BeforeContent();
            Raw("<BR>\n");
            lastSpace_ = true;
        } else if (n == "hr") {
            BlockTag("<HR>");
            breakPending_ = false;
        } else if (n.size() == 2 && n[0] == 'h' && n[1] >= '1' && n[1] <= '6') {
            BlockTag(std::string("<H") + n[1] + ">");
            ++inHeading_;
            Flow(node);
            --inHeading_;
            // Read from the tree and not from the output, so it is plain text with no tags and no
            // escaping. A heading without text leaves it empty, and the next heading is tried.
            if (page_.firstHeading.empty()) page_.firstHeading = CollapsedText(node);
            Raw(std::string("</H") + n[1] + ">\n");
            content_ = false;
            lastSpace_ = true;
        } else if (n == "img") {
            Image(node);
        } else if (n == "svg") {
            // The drawing's children are never walked, so its text elements do not end up in the
            // page, whether or not a picture comes back.
            if (auto src = links_.InlineSvg(node)) {
                BeforeContent();
                Raw("<IMG SRC=\"" + AttributeValue(*src) + "\" ALT=\"\">");
                lastSpace_ = false;
            }
        } else if (n == "a") {
            Anchor(node);
        } else if (const char* tag = StyleTag(n)) {
            // Called before the opening tag so that a pending `<P>` falls outside the style
            // element and not within it.
            BeforeContent();
            Raw(std::string("<") + tag + ">");
            Flow(node);
            Raw(std::string("</") + tag + ">");
        } else if (n == "pre") {
            BlockTag("<PRE>");
            ++pre_;
            Flow(node);
            --pre_;
            Raw("</PRE>\n");
            content_ = false;
            lastSpace_ = true;
        } else if (n == "blockquote" || n == "center") {
            const std::string tag = n == "center" ? "CENTER" : "BLOCKQUOTE";
            BlockTag("<" + tag + ">");
            Flow(node);
            Raw("</" + tag + ">\n");
            content_ = false;
            lastSpace_ = true;
        } else if (n == "ul" || n == "ol" || n == "dl" || n == "menu" || n == "dir") {
            const std::string tag = n == "ol" ? "OL" : n == "dl" ? "DL" : "UL";
            std::string open = "<" + tag;
            if (n == "ol")
                if (auto start = NumberValue(Attribute(node, "start"))) open += " START=" + *start;
            BlockTag(open + ">");
            // A count and not a flag, because lists nest: leaving an inner list must not make the
            // outer list's next items look like items outside a list. An item found outside any
            // list is handled as a plain block further down.
            ++lists_;
            Flow(node);
            --lists_;
            Raw("</" + tag + ">\n");
            content_ = false;
            lastSpace_ = true;
        } else if (n == "li" && lists_ > 0) {
            BlockTag("<LI>");
            Flow(node);
        } else if ((n == "dt" || n == "dd") && lists_ > 0) {
            BlockTag(n == "dt" ? "<DT>" : "<DD>");
            Flow(node);
        } else if (n == "table") {
            Table(node);
        } else if (OneOf(n, {"thead", "tbody", "tfoot"}) && InTable()) {
            // Children and not Flow: the context has to stay Table, or the rows inside the group
            // would no longer pass InTable and would become paragraphs.
            Children(node);
        } else if (n == "tr" && InTable()) {
            // No end tag is written for rows, as for LI, DT and DD, since HTML lets it be left
            // out.
            Raw("\n<TR>");
            context_.push_back(Context::Row);
            Children(node);
            context_.pop_back();
        } else if ((n == "td" || n == "th") && InTable()) {
            Cell(node, n == "th" ? "TH" : "TD");
        } else if (n == "caption" && InTable()) {
            Raw("\n<CAPTION>");
            Cell(node, nullptr);
            Raw("</CAPTION>");
        } else if (OneOf(n, {"col", "colgroup"})) {
            return;
        } else if (IsBlock(n) || n == "li" || n == "dt" || n == "dd" || n == "tr" || n == "td" || n == "th" ||
                   n == "caption") {
            Block(node);
        } else {
            Flow(node);
        }
    }

    bool InTable() const { return !context_.empty() && context_.back() != Context::Flow; }

    // The children of an element that holds text: inside a table they are cell content again.
    void Flow(xmlNode* node) {
        // Without this push, the text of a stray element between rows, such as a `<b>`, would be
        // dropped by Text. In ordinary flow nothing is pushed, and the pop is tied to the same
        // flag so the stack stays balanced.
        const bool wasTable = !context_.empty() && context_.back() != Context::Flow;
        if (wasTable) context_.push_back(Context::Flow);
        Children(node);
        if (wasTable) context_.pop_back();
    }

    void Block(xmlNode* node) {
        BlockBoundary();
        Flow(node);
        BlockBoundary();
    }

    void Image(xmlNode* node) {
        const std::optional<std::string> src = Attribute(node, "src");
        if (!src) return;
        const std::optional<std::string> out = links_.Picture(*src);
        // When the book has no file for the picture, its alternative text is left out with it.
        if (!out) return;
        BeforeContent();
        std::string tag = "<IMG SRC=\"" + AttributeValue(*out) + "\"";
        if (auto alt = Attribute(node, "alt"); alt && !alt->empty())
            tag += " ALT=\"" + AttributeValue(CollapseSpace(*alt)) + "\"";
        Raw(tag + ">");
        lastSpace_ = false;
    }

    void Anchor(xmlNode* node) {
        AddAnchor(Attribute(node, "id"));
        AddAnchor(Attribute(node, "name"));
        const std::optional<std::string> href = Attribute(node, "href");
        // Without an href this is a bare anchor, and its names are already queued. A link inside
        // another link gives only its content, so A HREF tags are never nested.
        if (!href || inLink_) {
            Flow(node);
            return;
        }
        std::optional<std::string> target;
        // Asked before Link, so a note reference never reaches Link. The note's text itself
        // becomes the target with ".pop" after it, and passes through AttributeValue below like
        // any other HREF.
        if (auto note = links_.Note(node, *href)) {
            target = *note + ".pop";
            ++page_.notes;
        } else {
            target = links_.Link(*href);
        }
        if (!target) {
            Flow(node);
            return;
        }
        // An anchor inside a link would end the link in the engine, so the anchors of
        // everything inside it stand before it.
        HoistAnchors(node->children);
        // Has to stand between the hoisting and the opening tag: it writes the break and the
        // queued anchors. `<a href="x"><b id="k">t</b></a>`, with "x" kept by Link, gives the
        // anchor "k", then the link around `<B>t</B>`; the walk inside finds "k" already used.
        BeforeContent();
        Raw("<A HREF=\"" + AttributeValue(*target) + "\">");
        ++inLink_;
        Flow(node);
        --inLink_;
        Raw("</A>");
    }

    void HoistAnchors(xmlNode* node) {
        for (xmlNode* c = node; c; c = c->next) {
            if (c->type != XML_ELEMENT_NODE) continue;
            AddAnchor(Attribute(c, "id"));
            if (LocalName(c) == "a") AddAnchor(Attribute(c, "name"));
            HoistAnchors(c->children);
        }
    }

    void Table(xmlNode* node) {
        // Waiting anchors, the table's own id among them, are written before the table tag. The id
        // of a row waits instead for its next cell and is written inside that.
        breakPending_ = false;
        FlushAnchors();
        std::string open = "\n<TABLE BORDER=1 CELLPADDING=3";
        if (auto w = Attribute(node, "width")) {
            std::string v = *w;
            // The percent sign is taken off for the digit test and put back: "50%" gives
            // WIDTH="50%" and "300" gives WIDTH="300", while "300px" fails the test and the width
            // is left out.
            const bool percent = !v.empty() && v.back() == '%';
            if (percent) v.pop_back();
            if (NumberValue(v)) open += " WIDTH=\"" + v + (percent ? "%" : "") + "\"";
        }
        Raw(open + ">");
        context_.push_back(Context::Table);
        // Rows written straight inside the table, or inside its row groups, are read in order;
        // a caption anywhere is read where it stands.
        Children(node);
        context_.pop_back();
        Raw("\n</TABLE>\n");
        content_ = false;
        lastSpace_ = true;
    }

    // Also used for a caption, with a null tag: the caller writes the caption's tags and no cell
    // attributes are read.
    void Cell(xmlNode* node, const char* tag) {
        if (tag) {
            std::string open = std::string("<") + tag;
            if (auto v = NumberValue(Attribute(node, "colspan"))) open += " COLSPAN=" + *v;
            if (auto v = NumberValue(Attribute(node, "rowspan"))) open += " ROWSPAN=" + *v;
            if (auto v = Attribute(node, "valign"); v && OneOf(Lower(*v), {"top", "middle", "bottom"}))
                open += " VALIGN=" + Lower(*v);
            if (auto v = Attribute(node, "align"); v && OneOf(Lower(*v), {"left", "center", "right"}))
                open += " ALIGN=" + Lower(*v);
            Raw(open + ">");
        }
        const bool content = content_;
        // A cell starts as a page does, with nothing before it. `<td><p>a</p><p>b</p></td>`
        // becomes `<TD>a`, a `<P>`, then `b</TD>`: no break before the first paragraph.
        content_ = false;
        breakPending_ = false;
        lastSpace_ = true;
        FlushAnchors();
        context_.push_back(Context::Flow);
        Children(node);
        context_.pop_back();
        // Drops the break left by the cell's last paragraph; after the last cell it would
        // otherwise be written behind the table.
        breakPending_ = false;
        if (tag) Raw(std::string("</") + tag + ">");
        content_ = content;
        lastSpace_ = true;
    }

    PageLinks& links_;
    ConvertedPage& page_;
    // Pushes and pops are paired within each handler, so the stack is back to its earlier depth
    // when the handler returns.
    std::vector<Context> context_;
    // Names queued for the next place where an anchor may stand, in document order.
    std::vector<std::string> anchors_;
    std::set<std::string> anchorNames_;
    // A paragraph break is due, but is written only if content follows.
    bool breakPending_ = false;
    bool content_ = false;  // text or a picture since the last block began
    // Starts true so that white space at the beginning of the page is dropped.
    bool lastSpace_ = true;
    int pre_ = 0;
    int lists_ = 0;
    int inLink_ = 0;
    int inHeading_ = 0;
};

// Looks at the head's direct children only. An empty title does not count: the next one is then
// used.
void CountHead(xmlNode* node, ConvertedPage& page) {
    for (xmlNode* c = node->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        const std::string n = LocalName(c);
        if (n == "title" && page.title.empty())
            page.title = CollapsedText(c);
        else if (n == "style" || (n == "link" && HoldsWord(Attribute(c, "rel").value_or(""), "stylesheet"))) {
            ++page.styles;
            if (n == "style") ++page.inlineStyles;
        } else if (n == "script")
            ++page.scripts;
    }
}

// Unlike Writer, this puts spaces where elements would separate words, so `One<br/>Two` reads "One
// Two" and not "OneTwo". The extra spaces are for CollapseSpace to remove.
void AppendText(xmlNode* node, std::string& out) {
    for (xmlNode* c = node->children; c; c = c->next) {
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
            if (c->content) out += reinterpret_cast<const char*>(c->content);
        } else if (c->type == XML_ELEMENT_NODE) {
            const std::string n = LocalName(c);
            if (n == "script" || n == "style") continue;
            if (n == "br" || IsBlock(n)) out += ' ';
            AppendText(c, out);
            if (IsBlock(n) || n == "li" || n == "td" || n == "th") out += ' ';
        }
    }
}

}  // namespace

std::string LocalName(const xmlNode* node) {
    if (!node || !node->name) return {};
    std::string n = Lower(reinterpret_cast<const char*>(node->name));
    // The HTML parser keeps a prefix as part of the name ("svg:svg").
    if (const auto colon = n.find(':'); colon != std::string::npos && !node->ns) n.erase(0, colon + 1);
    return n;
}

// None means the attribute is absent; one present without a value gives an empty string. The first
// match in document order is returned.
std::optional<std::string> Attribute(const xmlNode* node, const char* name) {
    for (xmlAttr* a = node->properties; a; a = a->next) {
        if (!a->name || strcasecmp(reinterpret_cast<const char*>(a->name), name) != 0) continue;
        // xlink:href and other namespaced forms count as the plain name; epub:type is asked for
        // through EpubType.
        if (a->ns && std::strcmp(name, "href") != 0 && std::strcmp(name, "lang") != 0) continue;
        std::string value;
        for (xmlNode* t = a->children; t; t = t->next)
            if (t->content) value += reinterpret_cast<const char*>(t->content);
        return value;
    }
    return std::nullopt;
}

// An empty result stands both for no such attribute and for an empty one.
std::string EpubType(const xmlNode* node) {
    for (xmlAttr* a = node->properties; a; a = a->next) {
        if (!a->name) continue;
        const char* name = reinterpret_cast<const char*>(a->name);
        const bool namespaced = a->ns && a->ns->href &&
                                std::strcmp(reinterpret_cast<const char*>(a->ns->href), kOpsNamespace) == 0 &&
                                std::strcmp(name, "type") == 0;
        if (namespaced || strcasecmp(name, "epub:type") == 0) {
            std::string value;
            for (xmlNode* t = a->children; t; t = t->next)
                if (t->content) value += reinterpret_cast<const char*>(t->content);
            return value;
        }
    }
    return {};
}

bool HoldsWord(const std::string& value, const std::string& word) {
    return Lower(value).find(Lower(word)) != std::string::npos;
}

// The parser has already decoded references in text nodes, so a source "&lt;" arrives as "<" and
// must be written as a reference again. Working byte by byte is sound, since no byte of a
// multibyte UTF-8 character equals these signs.
std::string EscapeText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

// "&" is left as it is, so an address such as "a?x=1&y=2" keeps its form. Each replaced sign grows
// from one byte to three.
std::string AttributeValue(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '"')
            out += "\xE2\x80\x9D";  // ”
        else if (c == '>')
            out += "\xE2\x80\xBA";  // ›
        else if (c == '<')
            out += "\xE2\x80\xB9";  // ‹
        else if (c == '\n' || c == '\r' || c == '\t')
            out += ' ';
        else
            out += c;
    }
    return out;
}

std::string CollapseSpace(const std::string& text) {
    std::string out;
    // Starting as if a space came before drops leading white space. At most one space can be left
    // at the end, so one pop is enough: " a \n b " gives "a b".
    bool space = true;
    for (char c : text) {
        if (IsSpace(c)) {
            if (!space) out += ' ';
            space = true;
        } else {
            out += c;
            space = false;
        }
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string CollapsedText(xmlNode* node) {
    std::string text;
    AppendText(node, text);
    return CollapseSpace(text);
}

// The document stays the caller's; nothing here frees it. A document without a root element gives
// an empty page with all counts at zero.
ConvertedPage ConvertPage(xmlDoc* doc, PageLinks& links) {
    ConvertedPage page;
    xmlNode* root = xmlDocGetRootElement(doc);
    if (!root) return page;
    Writer writer(links, page);
    xmlNode* body = nullptr;
    for (xmlNode* c = root->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        const std::string n = LocalName(c);
        if (n == "head")
            CountHead(c, page);
        else if (n == "body" && !body)
            body = c;
    }
    // A root other than html is converted as an element itself, so a lone svg root goes through
    // InlineSvg. With an html root, only the first body is walked, or every child of the root when
    // there is none.
    if (LocalName(root) != "html")
        writer.One(root);
    else
        writer.Children(body ? body : root);
    writer.Finish();
    return page;
}

}  // namespace pagivox::importer
