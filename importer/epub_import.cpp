#include "importer/epub_import.h"

#include <libxml/tree.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "importer/book_output.h"
#include "importer/import_error.h"
#include "importer/xhtml_convert.h"
#include "importer/xml_util.h"
#include "importer/zip_archive.h"

namespace pagivox::importer {

namespace {

struct ManifestItem {
    std::string id;
    std::string path;  // inside the archive
    std::string mediaType;
    std::string properties;
};

struct TocEntry {
    std::string label;
    std::string path;
    std::string fragment;
    int depth = 0;
};

struct Document {
    std::string path;
    XmlDocPtr doc;
    std::map<std::string, xmlNode*> ids;
    int page = 0;
};

std::string Text(xmlNode* node) { return node ? CollapsedText(node) : std::string(); }

void IndexIds(xmlNode* node, std::map<std::string, xmlNode*>& ids) {
    for (xmlNode* c = node; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        if (auto id = Attribute(c, "id")) ids.emplace(*id, c);
        if (LocalName(c) == "a")
            if (auto name = Attribute(c, "name")) ids.emplace(*name, c);
        IndexIds(c->children, ids);
    }
}

bool IsInline(const std::string& n) {
    for (const char* i : {"a", "span", "sup", "sub", "em", "strong", "i", "b", "small", "cite", "code"})
        if (n == i) return true;
    return false;
}

bool NamesNotes(const xmlNode* node) {
    const std::string cls = Attribute(node, "class").value_or("");
    const std::string type = EpubType(node);
    const std::string role = Attribute(node, "role").value_or("");
    for (const std::string& v : {cls, type, role})
        if (HoldsWord(v, "footnote") || HoldsWord(v, "endnote") || HoldsWord(v, "rearnote")) return true;
    return false;
}

// The extension of the first word of a note's text, as the link handler reads it before it sees
// ".pop": a word like "setup.exe" would make the click start a program.
bool FirstWordLooksRunnable(const std::string& text) {
    const std::string first = text.substr(0, text.find(' '));
    const auto cut = first.find_last_of(":\\/");
    const auto dot = first.rfind('.');
    if (dot == std::string::npos || (cut != std::string::npos && dot < cut)) return false;
    std::string ext = first.substr(dot);
    for (char& c : ext)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    ext = ext.substr(0, 5);
    for (const char* risky : {".EXE", ".HLP", ".WAV", ".AVI", ".MID"})
        if (ext == risky) return true;
    return false;
}

void RemoveAll(std::string& s, std::string_view what) {
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at)) s.erase(at, what.size());
}

class EpubImporter : public PageLinks {
public:
    EpubImporter(ZipArchive& zip, const std::string& label, BookSink& sink, const ImportOptions& options)
        : zip_(zip), label_(label), sink_(sink), options_(options) {}

    ImportSummary Run() {
        CheckProtection();
        const std::string opf = PackagePath();
        ReadPackage(opf);
        ReadPages();
        ReadToc();
        WritePages();
        WritePresentationPage();
        sink_.Write("PUB1.PUB", DescriptorText(title_, titles_));
        sink_.Write("wf_.bmp", SearchMarkerBitmap());
        Step();
        ListLeftOut();
        summary_.title = title_;
        summary_.pages = static_cast<int>(titles_.size());
        return summary_;
    }

    // --- PageLinks, for the page being converted ---

    std::optional<std::string> Link(const std::string& href) override {
        if (href.empty()) return std::nullopt;
        if (HasScheme(href)) return href;
        const SplitHref split = Split(href);
        std::optional<std::string> path =
            split.path.empty() ? current_->path : Resolve(FolderOf(current_->path), split.path);
        if (!path) return href;
        const std::string frag = split.hasFragment && !split.fragment.empty() ? "#" + split.fragment : "";
        if (*path == current_->path) return frag.empty() ? PageName(current_->page) : frag;
        if (auto it = pageOf_.find(*path); it != pageOf_.end()) return PageName(it->second) + frag;
        if (!zip_.Find(*path)) return href;  // broken in the book as it came; the checker says so
        // A file of the package that is not a page: the link cannot lead anywhere in the book.
        linksOutside_.insert(*path);
        return std::nullopt;
    }

    std::optional<std::string> Note(xmlNode* a, const std::string& href) override {
        if (HasScheme(href)) return std::nullopt;
        const SplitHref split = Split(href);
        if (!split.hasFragment || split.fragment.empty()) return std::nullopt;
        std::optional<std::string> path =
            split.path.empty() ? current_->path : Resolve(FolderOf(current_->path), split.path);
        if (!path) return std::nullopt;
        auto doc = docs_.find(*path);
        if (doc == docs_.end()) return std::nullopt;
        auto target = doc->second.ids.find(split.fragment);
        if (target == doc->second.ids.end()) return std::nullopt;
        xmlNode* note = target->second;
        const bool noteRef =
            HoldsWord(EpubType(a), "noteref") || HoldsWord(Attribute(a, "role").value_or(""), "doc-noteref");
        bool inNotes = HoldsWord(EpubType(note), "footnote") || HoldsWord(EpubType(note), "endnote") ||
                       HoldsWord(EpubType(note), "rearnote") ||
                       HoldsWord(Attribute(note, "role").value_or(""), "doc-footnote") ||
                       HoldsWord(Attribute(note, "role").value_or(""), "doc-endnote");
        // A heading inside the notes (the notes' own title) is a place to go to, not a note.
        const std::string targetName = LocalName(note);
        const bool heading =
            targetName.size() == 2 && targetName[0] == 'h' && targetName[1] >= '1' && targetName[1] <= '6';
        for (xmlNode* p = note->parent; p && p->type == XML_ELEMENT_NODE && !inNotes && !heading; p = p->parent)
            inNotes = NamesNotes(p);
        if (!noteRef && !inNotes) return std::nullopt;
        std::string text = NoteText(note, Attribute(a, "id").value_or(""));
        if (text.empty()) return std::nullopt;
        if (FirstWordLooksRunnable(text)) text = " " + text;
        return text;
    }

    std::optional<std::string> Picture(const std::string& src) override {
        if (HasScheme(src)) {
            remotePictures_.insert(src);
            return std::nullopt;
        }
        const std::optional<std::string> path = Resolve(FolderOf(current_->path), Split(src).path);
        if (!path) return std::nullopt;
        return CopyPicture(*path);
    }

    std::optional<std::string> InlineSvg(xmlNode* svg) override {
        // An SVG that only frames one picture (the usual cover page) is that picture.
        xmlNode* image = nullptr;
        int drawn = 0;
        CountSvg(svg->children, image, drawn);
        if (image && drawn == 0)
            if (auto href = Attribute(image, "href")) return Picture(*href);
        if (!options_.convertPicture) {
            ++unconvertedSvg_;
            return std::nullopt;
        }
        XmlDocPtr copy(xmlNewDoc(BAD_CAST "1.0"));
        xmlNode* root = xmlDocCopyNode(svg, copy.get(), 1);
        if (!root) return std::nullopt;
        xmlDocSetRootElement(copy.get(), root);
        xmlReconciliateNs(copy.get(), root);
        if (!root->ns && !root->nsDef) xmlNewNs(root, BAD_CAST "http://www.w3.org/2000/svg", nullptr);
        xmlChar* mem = nullptr;
        int size = 0;
        xmlDocDumpMemory(copy.get(), &mem, &size);
        const std::string bytes(reinterpret_cast<const char*>(mem), mem ? static_cast<std::size_t>(size) : 0);
        xmlFree(mem);
        const std::optional<ConvertedPicture> png = options_.convertPicture(bytes, ".svg");
        if (!png) {
            ++unconvertedSvg_;
            return std::nullopt;
        }
        const std::string name = names_.Claim("figure", png->extension);
        sink_.Write(name, png->bytes);
        ++summary_.pictures;
        return name;
    }

private:
    // --- the package ---

    void CheckProtection() {
        for (const ZipArchive::Entry& e : zip_.Entries())
            if (e.encrypted) throw ImportError(label_ + " is protected and cannot be imported");
        const ZipArchive::Entry* enc = zip_.Find("META-INF/encryption.xml");
        if (!enc) return;
        std::string error;
        XmlDocPtr doc = ParseXml(zip_.Read(*enc), &error);
        if (!doc) throw ImportError(label_ + " is protected and cannot be imported");
        // Font obfuscation hides fonts only, and fonts are left out anyway; any other
        // encryption hides the content itself.
        bool content = false;
        std::function<void(xmlNode*)> walk = [&](xmlNode* n) {
            for (xmlNode* c = n; c; c = c->next) {
                if (c->type != XML_ELEMENT_NODE) continue;
                if (LocalName(c) == "encryptiondata" || LocalName(c) == "encrypteddata") {
                    xmlNode* method = FirstChild(c, "encryptionmethod");
                    const std::string algorithm = method ? Attribute(method, "Algorithm").value_or("") : "";
                    const bool fontsOnly = algorithm == "http://www.idpf.org/2008/embedding" ||
                                           algorithm == "http://ns.adobe.com/pdf/enc#RC";
                    if (!fontsOnly) content = true;
                }
                walk(c->children);
            }
        };
        walk(xmlDocGetRootElement(doc.get()));
        if (content) throw ImportError(label_ + " is protected and cannot be imported");
    }

    std::string Read(const std::string& path) {
        const ZipArchive::Entry* e = zip_.Find(path);
        if (!e) throw ImportError(label_ + ": " + path + " is missing");
        return zip_.Read(*e);
    }

    std::string PackagePath() {
        if (!zip_.Find("META-INF/container.xml"))
            throw ImportError(label_ + ": META-INF/container.xml is missing, so this is not an EPUB file");
        std::string error;
        XmlDocPtr doc = ParseXml(Read("META-INF/container.xml"), &error);
        if (!doc) throw ImportError(label_ + ": META-INF/container.xml is not well-formed XML (" + error + ")");
        xmlNode* rootfiles = FirstChild(xmlDocGetRootElement(doc.get()), "rootfiles");
        std::string first;
        for (xmlNode* r = rootfiles ? rootfiles->children : nullptr; r; r = r->next) {
            if (r->type != XML_ELEMENT_NODE || LocalName(r) != "rootfile") continue;
            const std::string path = Attribute(r, "full-path").value_or("");
            const std::string type = Attribute(r, "media-type").value_or("");
            if (path.empty()) continue;
            if (type == "application/oebps-package+xml") return PercentDecode(path);
            if (first.empty()) first = PercentDecode(path);
        }
        if (first.empty()) throw ImportError(label_ + ": META-INF/container.xml names no package document");
        return first;
    }

    void ReadPackage(const std::string& opf) {
        if (!IsSafeEntryName(opf) || !zip_.Find(opf))
            throw ImportError(label_ + ": the package document " + opf + " is missing");
        std::string error;
        XmlDocPtr doc = ParseXml(Read(opf), &error);
        if (!doc)
            throw ImportError(label_ + ": the package document " + opf + " is not well-formed XML (" + error + ")");
        xmlNode* package = xmlDocGetRootElement(doc.get());
        if (LocalName(package) != "package")
            throw ImportError(label_ + ": " + opf + " is not a package document (its root is <" + LocalName(package) +
                              ">)");
        const std::string version = Attribute(package, "version").value_or("2.0");
        summary_.kind = !version.empty() && version[0] >= '3' ? "EPUB 3" : "EPUB 2";
        const std::string base = FolderOf(opf);

        std::string coverId;
        if (xmlNode* metadata = FirstChild(package, "metadata")) {
            for (xmlNode* m = metadata->children; m; m = m->next) {
                if (m->type != XML_ELEMENT_NODE) continue;
                const std::string n = LocalName(m);
                if (n == "title" && title_.empty())
                    title_ = Text(m);
                else if (n == "creator" && !Text(m).empty())
                    authors_.push_back(Text(m));
                else if (n == "meta" && Attribute(m, "name").value_or("") == "cover")
                    coverId = Attribute(m, "content").value_or("");
            }
        }
        xmlNode* manifest = FirstChild(package, "manifest");
        if (!manifest) throw ImportError(label_ + ": the package document " + opf + " has no manifest");
        for (xmlNode* m = manifest->children; m; m = m->next) {
            if (m->type != XML_ELEMENT_NODE || LocalName(m) != "item") continue;
            ManifestItem item;
            item.id = Attribute(m, "id").value_or("");
            const std::optional<std::string> path = Resolve(base, PercentDecode(Attribute(m, "href").value_or("")));
            if (item.id.empty() || !path) continue;
            item.path = *path;
            item.mediaType = Attribute(m, "media-type").value_or("");
            item.properties = Attribute(m, "properties").value_or("");
            if (HoldsWord(item.properties, "cover-image")) coverPath_ = item.path;
            if (HoldsWord(item.properties, "nav")) navPath_ = item.path;
            manifest_.emplace(item.id, std::move(item));
        }
        if (coverPath_.empty() && !coverId.empty())
            if (auto it = manifest_.find(coverId); it != manifest_.end()) coverPath_ = it->second.path;

        xmlNode* spine = FirstChild(package, "spine");
        if (!spine) throw ImportError(label_ + ": the package document " + opf + " has no spine");
        if (auto toc = Attribute(spine, "toc"))
            if (auto it = manifest_.find(*toc); it != manifest_.end()) ncxPath_ = it->second.path;
        std::vector<std::string> linear, later;
        std::set<std::string> seen;
        for (xmlNode* r = spine->children; r; r = r->next) {
            if (r->type != XML_ELEMENT_NODE || LocalName(r) != "itemref") continue;
            const std::string idref = Attribute(r, "idref").value_or("");
            auto it = manifest_.find(idref);
            if (it == manifest_.end())
                throw ImportError(label_ + ": the spine names \"" + idref + "\", which the manifest does not list");
            if (!zip_.Find(it->second.path))
                throw ImportError(label_ + ": the spine item " + it->second.path + " is missing");
            if (!seen.insert(it->second.path).second) continue;
            (Attribute(r, "linear").value_or("yes") == "no" ? later : linear).push_back(it->second.path);
        }
        spine_ = linear;
        spine_.insert(spine_.end(), later.begin(), later.end());
        if (spine_.empty()) throw ImportError(label_ + ": the spine lists no pages");
        for (const auto& [id, item] : manifest_) {
            mediaOf_[item.path] = item.mediaType;
            if (item.mediaType == "text/css" || LowerExtension(item.path) == ".css") ++styles_;
            if (item.mediaType.find("font") != std::string::npos || LowerExtension(item.path) == ".ttf" ||
                LowerExtension(item.path) == ".otf" || LowerExtension(item.path) == ".woff")
                ++fonts_;
        }
        if (title_.empty()) title_ = "Untitled";
        total_ = static_cast<int>(spine_.size()) * 2 + 2;
    }

    void Step() {
        ++done_;
        if (options_.progress && !options_.progress(done_, total_)) throw ImportCancelled();
    }

    // Every spine document is read first: a note may stand in a later page than its reference.
    void ReadPages() {
        int n = 0;
        for (const std::string& path : spine_) {
            const std::string bytes = Read(path);
            const std::string type = mediaOf_[path];
            const std::string ext = LowerExtension(path);
            Document d;
            d.path = path;
            if (type.rfind("image/", 0) == 0 || ext == ".svg" || ext == ".png" || ext == ".jpg" || ext == ".jpeg" ||
                ext == ".gif") {
                // A picture in the reading order is a page that shows it.
                const std::string html =
                    "<html><body><img src=\"" + path.substr(FolderOf(path).size()) + "\"/></body></html>";
                d.doc = ParseHtml(html, "UTF-8");
            } else {
                std::string error;
                d.doc = ParseXml(bytes, &error);
                if (!d.doc) {
                    if (!LooksLikeHtml(bytes))
                        throw ImportError(label_ + ": " + path + " is neither XHTML nor HTML (" + error + ")");
                    d.doc = ParseHtml(bytes);
                    ++htmlFallbacks_;
                }
                if (!d.doc || !xmlDocGetRootElement(d.doc.get()))
                    throw ImportError(label_ + ": " + path + " is neither XHTML nor HTML");
            }
            d.page = ++n;
            IndexIds(xmlDocGetRootElement(d.doc.get()), d.ids);
            pageOf_[path] = d.page;
            order_.push_back(path);
            docs_.emplace(path, std::move(d));
            Step();
        }
    }

    // --- table of contents ---

    void ReadToc() {
        if (!navPath_.empty() && ReadNav()) return;
        if (ncxPath_.empty())
            for (const auto& [id, item] : manifest_)
                if (item.mediaType == "application/x-dtbncx+xml") ncxPath_ = item.path;
        if (!ncxPath_.empty()) ReadNcx();
    }

    xmlDoc* TocDocument(const std::string& path, XmlDocPtr& holder) {
        if (auto it = docs_.find(path); it != docs_.end()) return it->second.doc.get();
        if (!zip_.Find(path)) return nullptr;
        const std::string bytes = Read(path);
        std::string error;
        holder = ParseXml(bytes, &error);
        if (!holder && LooksLikeHtml(bytes)) holder = ParseHtml(bytes);
        return holder.get();
    }

    bool ReadNav() {
        XmlDocPtr holder;
        xmlDoc* doc = TocDocument(navPath_, holder);
        if (!doc) return false;
        std::vector<xmlNode*> navs;
        std::function<void(xmlNode*)> find = [&](xmlNode* n) {
            for (xmlNode* c = n; c; c = c->next) {
                if (c->type != XML_ELEMENT_NODE) continue;
                if (LocalName(c) == "nav")
                    navs.push_back(c);
                else
                    find(c->children);
            }
        };
        find(xmlDocGetRootElement(doc));
        xmlNode* toc = nullptr;
        for (xmlNode* n : navs)
            if (!toc && HoldsWord(EpubType(n), "toc")) toc = n;
        if (!toc && !navs.empty()) toc = navs.front();
        if (!toc) return false;
        const std::string base = FolderOf(navPath_);
        std::function<void(xmlNode*, int)> list = [&](xmlNode* ol, int depth) {
            for (xmlNode* li = ol->children; li; li = li->next) {
                if (li->type != XML_ELEMENT_NODE || LocalName(li) != "li") continue;
                for (xmlNode* c = li->children; c; c = c->next) {
                    if (c->type != XML_ELEMENT_NODE) continue;
                    const std::string n = LocalName(c);
                    if (n == "a" || n == "span")
                        AddToc(Text(c), base, Attribute(c, "href").value_or(""), depth);
                    else if (n == "ol" || n == "ul")
                        list(c, depth + 1);
                }
            }
        };
        for (xmlNode* c = toc->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE && (LocalName(c) == "ol" || LocalName(c) == "ul")) list(c, 0);
        return !toc_.empty();
    }

    void ReadNcx() {
        XmlDocPtr holder;
        xmlDoc* doc = TocDocument(ncxPath_, holder);
        if (!doc) return;
        xmlNode* navMap = FirstChild(xmlDocGetRootElement(doc), "navmap");
        const std::string base = FolderOf(ncxPath_);
        std::function<void(xmlNode*, int)> points = [&](xmlNode* parent, int depth) {
            for (xmlNode* p = parent ? parent->children : nullptr; p; p = p->next) {
                if (p->type != XML_ELEMENT_NODE || LocalName(p) != "navpoint") continue;
                xmlNode* label = FirstChild(p, "navlabel");
                xmlNode* content = FirstChild(p, "content");
                AddToc(Text(FirstChild(label, "text")), base, content ? Attribute(content, "src").value_or("") : "",
                       depth);
                points(p, depth + 1);
            }
        };
        points(navMap, 0);
    }

    void AddToc(const std::string& label, const std::string& base, const std::string& href, int depth) {
        TocEntry e;
        e.label = label;
        e.depth = depth;
        if (!href.empty() && !HasScheme(href)) {
            const SplitHref split = Split(href);
            if (auto path = Resolve(base, split.path)) e.path = *path;
            e.fragment = split.fragment;
        }
        if (!e.label.empty() || !e.path.empty()) toc_.push_back(std::move(e));
    }

    // --- writing ---

    void WritePages() {
        std::map<std::string, std::string> tocTitle;
        // An entry for the whole document names it before one for a place inside it.
        for (const bool inside : {false, true})
            for (const TocEntry& e : toc_)
                if (!e.label.empty() && !e.path.empty() && e.fragment.empty() != inside)
                    tocTitle.emplace(e.path, e.label);
        titles_.assign(order_.size() + 1, "");
        titles_[0] = title_;
        for (const std::string& path : order_) {
            Document& d = docs_.at(path);
            current_ = &d;
            ConvertedPage page = ConvertPage(d.doc.get(), *this);
            summary_.notes += page.notes;
            styles_ += page.inlineStyles;
            scripts_ += page.scripts;
            forms_ += page.forms;
            media_ += page.media;
            std::string title;
            // The page's own title is taken twice on purpose: before the first heading when it
            // looks like a title, after it otherwise.
            if (auto it = tocTitle.find(path); it != tocTitle.end())
                title = it->second;
            else if (!page.title.empty() && page.title != title_ &&
                     LowerExtension(page.title).find("htm") == std::string::npos)
                title = page.title;  // NOLINT(bugprone-branch-clone)
            else if (!page.firstHeading.empty())
                title = page.firstHeading;
            else if (!page.title.empty())
                title = page.title;
            else
                title = "Page " + std::to_string(d.page + 1);
            title = CutUtf8(CollapseSpace(title), 255);
            titles_[d.page] = title;
            sink_.Write(PageName(d.page), PageDocument(title, page.body));
            Step();
        }
        current_ = nullptr;
    }

    void WritePresentationPage() {
        std::string body = "<CENTER>\n";
        if (!coverPath_.empty())
            if (auto name = CopyPicture(coverPath_))
                body += "<IMG SRC=\"" + AttributeValue(*name) + "\" ALT=\"Cover\"><BR>\n";
        body += "<H1>" + EscapeText(title_) + "</H1>\n";
        if (!authors_.empty()) {
            std::string names;
            for (const std::string& a : authors_) names += (names.empty() ? "" : ", ") + a;
            body += "<P><I>" + EscapeText(names) + "</I>\n";
        }
        body += "</CENTER>\n<H2>Contents</H2>\n";
        std::vector<TocEntry> entries = toc_;
        if (entries.empty())
            for (const std::string& path : order_) entries.push_back({titles_[pageOf_[path]], path, "", 0});
        int open = 0;
        for (const TocEntry& e : entries) {
            const int depth = std::min(e.depth, 8);
            while (open <= depth) {
                body += "<UL>\n";
                ++open;
            }
            while (open > depth + 1) {
                body += "</UL>\n";
                --open;
            }
            const std::string label = EscapeText(e.label.empty() ? "(untitled)" : e.label);
            auto page = pageOf_.find(e.path);
            if (page != pageOf_.end())
                body += "<LI><A HREF=\"" +
                        AttributeValue(PageName(page->second) + (e.fragment.empty() ? "" : "#" + e.fragment)) + "\">" +
                        label + "</A>\n";
            else
                body += "<LI>" + label + "\n";
        }
        while (open-- > 0) body += "</UL>\n";
        sink_.Write(PageName(0), PageDocument(title_, body));
        Step();
    }

    std::optional<std::string> CopyPicture(const std::string& path) {
        if (auto it = pictures_.find(path); it != pictures_.end()) return it->second;
        std::optional<std::string> name;
        if (const ZipArchive::Entry* e = zip_.Find(path)) {
            const std::string bytes = zip_.Read(*e);
            const std::string ext = LowerExtension(path);
            if (ext == ".svg" || mediaOf_[path] == "image/svg+xml") {
                if (options_.convertPicture)
                    if (auto png = options_.convertPicture(bytes, ".svg")) {
                        name = names_.Claim(path, png->extension);
                        sink_.Write(*name, png->bytes);
                    }
                if (!name) unconverted_.insert(path);
            } else {
                name = names_.Claim(path);
                sink_.Write(*name, bytes);
            }
            if (name) ++summary_.pictures;
        } else {
            missingPictures_.insert(path);
        }
        pictures_[path] = name;
        return name;
    }

    void CountSvg(xmlNode* node, xmlNode*& image, int& drawn) {
        for (xmlNode* c = node; c; c = c->next) {
            if (c->type != XML_ELEMENT_NODE) continue;
            const std::string n = LocalName(c);
            if (n == "image") {
                if (image) ++drawn;
                image = c;
            } else if (n != "g" && n != "title" && n != "desc" && n != "defs" && n != "metadata") {
                ++drawn;
            }
            CountSvg(c->children, image, drawn);
        }
    }

    std::string NoteText(xmlNode* note, const std::string& refId) {
        xmlNode* block = note;
        while (block->parent && block->parent->type == XML_ELEMENT_NODE && IsInline(LocalName(block)))
            block = block->parent;
        std::string text;
        std::function<void(xmlNode*)> gather = [&](xmlNode* n) {
            for (xmlNode* c = n->children; c; c = c->next) {
                if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
                    if (c->content) text += reinterpret_cast<const char*>(c->content);
                } else if (c->type == XML_ELEMENT_NODE) {
                    const std::string name = LocalName(c);
                    if (name == "script" || name == "style") continue;
                    if (name == "a") {
                        // The link back to the reference is not part of the note.
                        const std::string href = Attribute(c, "href").value_or("");
                        const bool back = HoldsWord(Attribute(c, "role").value_or(""), "backlink") ||
                                          HoldsWord(EpubType(c), "backlink") ||
                                          HoldsWord(Attribute(c, "class").value_or(""), "back") ||
                                          (!refId.empty() && Split(href).fragment == refId);
                        if (back) continue;
                    }
                    const bool block = !IsInline(name);
                    if (block) text += ' ';
                    gather(c);
                    if (block) text += ' ';
                }
            }
        };
        gather(block);
        RemoveAll(text, "\xE2\x86\xA9");  // ↩
        RemoveAll(text, "\xEF\xB8\x8E");  // the text presentation selector that follows it
        return CollapseSpace(text);
    }

    void ListLeftOut() {
        auto add = [&](const std::string& what, const std::string& why) { summary_.leftOut.push_back({what, why}); };
        for (const std::string& p : missingPictures_) add(p, "picture named by a page but missing from the EPUB");
        for (const std::string& p : unconverted_) add(p, "SVG picture that could not be drawn");
        if (unconvertedSvg_)
            add(std::to_string(unconvertedSvg_) + " SVG figure(s) written in pages", "could not be drawn");
        for (const std::string& p : remotePictures_) add(p, "picture on the web (a book is read offline)");
        for (const std::string& p : linksOutside_)
            add("links to " + p, "not a page of the reading order; the link text is kept");
        if (styles_) add(std::to_string(styles_) + " style sheet(s)", "pages are drawn with the reader's own styles");
        if (fonts_) add(std::to_string(fonts_) + " font(s)", "the reader draws with its own fonts");
        if (scripts_) add(std::to_string(scripts_) + " script(s)", "the reader runs no scripts");
        if (forms_) add(std::to_string(forms_) + " form element(s)", "the reader has no forms");
        if (media_)
            add(std::to_string(media_) + " media element(s) (audio, video, objects, MathML)",
                "the reader cannot show them");
        if (htmlFallbacks_)
            add(std::to_string(htmlFallbacks_) + " page(s) not well-formed", "read as HTML instead of XHTML");
    }

    ZipArchive& zip_;
    std::string label_;
    BookSink& sink_;
    const ImportOptions& options_;
    ImportSummary summary_;

    std::string title_;
    std::vector<std::string> authors_;
    std::map<std::string, ManifestItem> manifest_;
    std::map<std::string, std::string> mediaOf_;
    std::string coverPath_, navPath_, ncxPath_;
    std::vector<std::string> spine_;
    std::vector<std::string> order_;
    std::map<std::string, Document> docs_;
    std::map<std::string, int> pageOf_;
    std::vector<TocEntry> toc_;
    std::vector<std::string> titles_;
    Document* current_ = nullptr;

    NameAllocator names_;
    std::map<std::string, std::optional<std::string>> pictures_;
    std::set<std::string> missingPictures_, unconverted_, remotePictures_, linksOutside_;
    int unconvertedSvg_ = 0, styles_ = 0, fonts_ = 0, scripts_ = 0, forms_ = 0, media_ = 0, htmlFallbacks_ = 0;
    int done_ = 0, total_ = 1;
};

}  // namespace

ImportSummary ImportEpub(ZipArchive& zip, const std::string& label, BookSink& sink, const ImportOptions& options) {
    EpubImporter importer(zip, label, sink, options);
    return importer.Run();
}

}  // namespace pagivox::importer
