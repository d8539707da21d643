/*
 * Turns a page into one JSON object that describes its laid-out blocks, text runs, pictures,
 * tables and anchors. Data flows one way: the page is parsed into a document, laid out on the
 * given canvas, and then walked block by block by functions that share a single writer. The walk
 * reads positions and sizes stored by the layout, so it has to come last. Table cells lead back
 * into the same block walk, which is how nested tables come out nested. The text is either
 * returned whole or handed to a sink in pieces while the walk goes on.
 */
#include "htmlengine/dump.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "htmlengine/htmlparser.h"
#include "htmlengine/floats.h"
#include "htmlengine/imagefiles.h"
#include "htmlengine/json.h"
#include "htmlengine/links.h"
#include "htmlengine/sections.h"
#include "htmlengine/tables.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/text1252.h"

namespace htmlengine {
namespace {

constexpr std::size_t kMaxFontName = 31;

// Pictures of the page load from names relative to the page, as the viewer resolves them.
class PageOwner : public TDocumentOwner {
public:
    explicit PageOwner(std::string pageFile) : pageFile_(std::move(pageFile)) {}
    // The base stays empty until this is called; names expanded before then are resolved with an
    // empty base and the page's own path.
    void SetBase(std::string base) { base_ = std::move(base); }
    std::string ExpandLinkPath(const std::string& Name) override {
        return links::ExpandLinkPath(Name, base_, pageFile_);
    }

private:
    std::string pageFile_;
    std::string base_;
};

// Builds JSON by appending text and keeps no stack of open brackets, so callers must pair each
// Open with the matching Close. Inside an object a value needs its key first; inside an array Open
// is called without one.
class JsonWriter {
public:
    std::string out;
    // When set, what is written goes to it in pieces of about kPiece bytes as the writing goes,
    // so a dump never holds the whole JSON of a large page; Finish hands it the rest.
    const DumpSink* sink = nullptr;
    // A threshold, not a limit: the size is checked in Close alone, so a piece can exceed 65536
    // bytes by whatever was written since the previous Close.
    static constexpr std::size_t kPiece = 1 << 16;

    // Without a sink this does nothing and the text stays in out for the caller to take. The comma
    // state is left alone, so a comma due after the last value simply starts the next piece.
    void Finish() {
        if (sink != nullptr && !out.empty()) {
            (*sink)(out);
            out.clear();
        }
    }

    // The name is written without escaping, so it must be a plain literal with no quotes or
    // backslashes. Clearing the flag keeps a comma from landing between the colon and the value.
    void Key(const char* name) {
        Separate();
        out += '"';
        out += name;
        out += "\":";
        needComma_ = false;
    }
    void Int(const char* name, long long v) {
        Key(name);
        out += std::to_string(v);
        needComma_ = true;
    }
    void Bool(const char* name, bool v) {
        Key(name);
        out += v ? "true" : "false";
        needComma_ = true;
    }
    void Text(const char* name, std::string_view v) {
        Key(name);
        json::AppendString(out, v);
        needComma_ = true;
    }
    void Text(const char* name, std::u16string_view v) {
        Key(name);
        json::AppendString(out, v);
        needComma_ = true;
    }
    // An absent value is written as null, which keeps it distinct from a value that is present but
    // empty, written as "".
    void OptText(const char* name, const std::optional<std::string>& v) {
        if (v) {
            Text(name, *v);
        } else {
            Key(name);
            out += "null";
            needComma_ = true;
        }
    }
    void Open(char c) {
        Separate();
        out += c;
        needComma_ = false;
    }
    // A closed bracket is a finished value, so the next key or bracket gets a comma: two objects
    // in an array come out as {…},{…}. Flushing here is harmless to the structure, since no member
    // is half written at this point.
    void Close(char c) {
        out += c;
        needComma_ = true;
        if (out.size() >= kPiece) Finish();
    }

private:
    void Separate() {
        if (needComma_) out += ',';
    }
    // True right after a finished value, false at the start and after a key or an opening bracket.
    bool needComma_ = false;
};

// Colours are written as the signed 32-bit numbers they are (system colours are negative).
long long ColorValue(platform::TColor c) { return static_cast<std::int32_t>(c); }

// Declared ahead because the walk is recursive: a table writes its cells, and a cell writes its
// blocks, which may be tables again.
void WriteBlocks(JsonWriter& w, const TCell& cell);

// A colour that a tag may give, written only when it did.
void OptColor(JsonWriter& w, const char* name, const std::optional<platform::TColor>& color) {
    if (color) w.Int(name, ColorValue(*color));
}

// The first match wins, and a dynamic_cast also accepts derived classes, so a class deriving from
// another one tested here has to be tested before it. Anything left over is a plain section.
const char* SectionKind(const TSection& s) {
    if (dynamic_cast<const TPreFormated*>(&s)) return "pre";
    if (dynamic_cast<const TOListItem*>(&s)) return "olitem";
    if (dynamic_cast<const TDListItem*>(&s)) return "dlitem";
    if (dynamic_cast<const TUListItem*>(&s)) return "ulitem";
    return "section";
}

void WriteSection(JsonWriter& w, const TSection& s) {
    const char* kind = SectionKind(s);
    w.Text("kind", kind);
    w.Int("height", s.SectionHeight);
    w.Int("y", s.DrawY);
    w.Text("text", std::u16string_view(s.Buff));
    w.Int("level", s.ListLevel);
    w.Int("indent", s.Indent);
    w.Int("justify", s.Justify);
    // Wrapped in a string so that the text is compared; comparing the two char pointers would
    // compare addresses.
    if (std::string(kind) == "olitem") w.Int("listNumber", s.ListNumber);
    if (s.ListStyle != lsDefault) w.Text("marker", ListStyleName(s.ListStyle));
    w.Key("runs");
    w.Open('[');
    for (const auto& run : s.Fonts->Items) {
        w.Open('{');
        const TMyFont& f = run->TheFont;
        w.Int("pos", run->Pos);
        w.Text("face", f.face);
        w.Int("size", f.size);
        w.Int("twelfths", f.NormalSize);
        w.Bool("bold", f.bold);
        w.Bool("italic", f.italic);
        w.Bool("underline", f.underline);
        w.Bool("fixed", f.FixedFace);
        w.Int("color", ColorValue(f.color));
        w.OptText("url", run->UrlTarget.Optional());
        w.Int("fontHeight", run->FontHeight);
        w.Int("descent", run->Descent);
        // These three keys appear only when true, unlike bold or italic, so a reader must take a
        // missing key as false.
        if (f.strikeOut) w.Bool("strike", true);
        if (f.Shift == TMyFont::Lowered) w.Bool("sub", true);
        if (f.Shift == TMyFont::Raised) w.Bool("sup", true);
        w.Close('}');
    }
    w.Close(']');
    w.Key("images");
    w.Open('[');
    for (const auto& image : s.Images->Items) {
        w.Open('{');
        w.Int("pos", image->Pos);
        w.OptText("src", image->Source);
        w.OptText("alt", image->Alt);
        w.Int("align", image->ImageAlign);
        w.Bool("noBorder", image->NoBorder);
        w.Int("width", image->ImageWidth);
        w.Int("height", image->ImageHeight);
        // Pictures without placement data omit this whole group, and the float position is added
        // only for pictures that do float.
        if (image->HasPlacement()) {
            w.Int("drawWidth", image->DrawWidth);
            w.Int("drawHeight", image->DrawHeight);
            w.Int("hspace", image->HSpace);
            w.Int("vspace", image->VSpace);
            w.Text("float", image->Float == fsLeft ? "left" : image->Float == fsRight ? "right" : "none");
            if (image->Floats()) {
                w.Int("floatX", image->FloatX);
                w.Int("floatY", image->FloatY);
            }
        }
        w.Close('}');
    }
    w.Close(']');
    w.Key("lines");
    w.Open('[');
    for (const LineRec& line : s.Lines) {
        w.Open('{');
        w.Int("start", line.Start);
        w.Int("len", line.Ln);
        w.Int("lineHt", line.LineHt);
        w.Int("spaceBefore", line.SpaceBefore);
        w.Int("spaceAfter", line.SpaceAfter);
        w.Int("descent", line.Descent);
        w.Int("indent", line.LineIndent);
        w.Close('}');
    }
    w.Close(']');
}

// The caller must have an object open. A null cell still yields "blocks":[], so readers find the
// key in either case.
void WriteCellContent(JsonWriter& w, const TCell* cell) {
    w.Key("blocks");
    w.Open('[');
    if (cell != nullptr) WriteBlocks(w, *cell);
    w.Close(']');
}

void WriteTable(JsonWriter& w, const ThtmlTable& t) {
    w.Text("kind", "table");
    w.Int("height", t.SectionHeight);
    w.Int("y", t.DrawY);
    w.Bool("border", t.Border);
    w.Bool("captionOnTop", t.CaptionOnTop);
    w.Int("justify", t.Justify);
    w.Int("cellPadding", t.CellPadding);
    w.Int("cellSpacing", t.CellSpacing);
    w.Int("widthPercent", t.WidthPercent);
    w.Int("numCols", t.NumCols);
    w.Key("colWidths");
    w.Open('[');
    // Bare numbers have no key, so Int cannot be used and the commas are placed by hand: widths 40
    // and 60 give [40,60]. The writer's own flag stays false through the loop, and the Close that
    // follows sets it again.
    for (std::size_t i = 0; i < t.ColWidths.size(); ++i) {
        if (i > 0) w.out += ',';
        w.out += std::to_string(t.ColWidths[i]);
    }
    w.Close(']');
    w.Int("totalWidth", t.TotalWidth);
    w.Int("tableWidth", t.TableWidth);
    w.Int("tableHeight", t.TableHeight);
    w.Int("captionHeight", t.CaptionHeight);
    w.Int("bodyX", t.BodyX);
    w.Int("indent", t.Indent);
    w.Key("caption");
    w.Open('{');
    // A table without a caption gets a caption object with an empty block list rather than no
    // caption key.
    WriteCellContent(w, t.Caption ? t.Caption->Cell.get() : nullptr);
    w.Close('}');
    w.Key("rows");
    w.Open('[');
    for (const auto& row : t.Rows) {
        w.Open('{');
        w.Int("rowHeight", row->RowHeight);
        w.Key("cells");
        w.Open('[');
        for (const auto& c : row->Items) {
            w.Open('{');
            w.Int("colSpan", c->ColSpan);
            w.Int("rowSpan", c->RowSpan);
            w.Int("wd", c->Wd);
            w.Int("ht", c->Ht);
            w.Int("vSize", c->VSize);
            w.Int("yIndent", c->YIndent);
            w.Int("vAlign", c->VAlign);
            w.Int("widthPercent", c->WidthPercent);
            WriteCellContent(w, c->Cell.get());
            if (c->WidthPx > 0) w.Int("widthPx", c->WidthPx);
            if (c->NoWrap) w.Bool("noWrap", true);
            OptColor(w, "bgColor", c->BgColor);
            w.Close('}');
        }
        w.Close(']');
        OptColor(w, "bgColor", row->BgColor);
        w.Close('}');
    }
    w.Close(']');
    if (t.WidthPx > 0) w.Int("widthPx", t.WidthPx);
    OptColor(w, "bgColor", t.BgColor);
}

// The block's class decides which keys are written. The last branch takes whatever the tests above
// did not recognise, so a new block class would be reported as paragraphSpace until it gets a
// branch of its own.
void WriteBlock(JsonWriter& w, const TSectionBase& b) {
    w.Open('{');
    if (const auto* s = dynamic_cast<const TSection*>(&b)) {
        WriteSection(w, *s);
    } else if (const auto* t = dynamic_cast<const ThtmlTable*>(&b)) {
        WriteTable(w, *t);
    } else if (const auto* h = dynamic_cast<const THeadingSpace*>(&b)) {
        w.Text("kind", "headingSpace");
        w.Int("height", h->SectionHeight);
        w.Int("level", h->HeadingLevel);
    } else if (const auto* r = dynamic_cast<const THorzLine*>(&b)) {
        w.Text("kind", "rule");
        w.Int("height", r->SectionHeight);
        w.Int("lineWidth", r->LineWidth);
        // The drawn geometry is written only for rules that carry attributes or stand beside
        // floating pictures; other rules show just height and line width.
        if (r->HasAttributes() || r->BesideFloats) {
            w.Int("size", r->Size);
            w.Bool("noShade", r->NoShade);
            w.Int("ruleLeft", r->RuleLeft);
            w.Int("ruleLength", r->RuleLength);
        }
    } else {
        w.Text("kind", "paragraphSpace");
        w.Int("height", b.SectionHeight);
    }
    w.Close('}');
}

void WriteBlocks(JsonWriter& w, const TCell& cell) {
    for (const auto& block : cell.Items) WriteBlock(w, *block);
}

}  // namespace

namespace {

// Each anchor's section is dereferenced for its position, so Names must hold no pointer to a
// section that has been destroyed. Positions and heights are those of the last layout.
void WriteDocument(JsonWriter& w, const TSectionList& Document, const TNameList& Names, const DumpHeader& Header) {
    w.Open('{');
    w.Text("title", Header.Title);
    w.Text("base", Header.Base);
    w.Text("encoding", platform::EncodingName(Header.Encoding));
    w.Int("background", ColorValue(Document.Background));
    w.Int("fontColor", ColorValue(Document.FontColor));
    w.Int("hotSpotColor", ColorValue(Document.HotSpotColor));
    // The header holds a pointer to the name, null when there is none; it is turned into an
    // optional so that a missing name is written as null.
    w.OptText("backgroundBitmap",
              Header.BackgroundBitmap ? std::optional<std::string>(*Header.BackgroundBitmap) : std::nullopt);
    w.Int("height", Header.Height);
    w.Int("maxWidth", Header.MaxWidth);

    w.Key("anchors");
    w.Open('[');
    for (const auto& [name, section] : Names) {  // the map keeps them sorted by name
        w.Open('{');
        w.Text("name", name);
        w.Int("y", section->DrawY);
        w.Close('}');
    }
    w.Close(']');
    w.Key("errors");
    w.Open('[');
    for (std::size_t i = 0; i < Header.Errors.size(); ++i) {
        if (i > 0) w.out += ',';
        json::AppendString(w.out, Header.Errors[i]);
    }
    w.Close(']');
    w.Key("blocks");
    w.Open('[');
    WriteBlocks(w, Document);
    w.Close(']');
    w.Close('}');
}

// Parses, lays out and describes the page, the JSON going to `w`.
void DumpPage(JsonWriter& w, const std::string& NativePath, platform::Canvas& Canvas, const DumpOptions& Options) {
    PageOwner owner(NativePath);
    // Declared after the owner, to which it keeps a pointer, so it is destroyed first.
    TSectionList document(&owner);
    document.ShowImages = Options.ShowImages;
    // The viewer's defaults for a page that sets no colours of its own.
    // A face name is cut to 31 characters, as the viewer's SetDefFontName cuts it, so the dump
    // describes the layout the viewer makes with the same options.
    const std::string fontName(platform::Utf8Prefix(Options.FontName, kMaxFontName));
    document.SetFonts(fontName, Options.FontSize, platform::clBtnText, platform::clBlue, platform::clBtnFace);
    TNameList names;
    DumpHeader header;
    try {
        platform::EncodingInfo encoding;
        try {
            ParseFile(document, names, NativePath, header.Title, header.Base, &encoding);
        } catch (...) {
            // The encoding record lives only inside the outer try block, so what the parser had
            // stored in it is saved here before the exception leaves that scope.
            header.Encoding = encoding.encoding;
            throw;
        }
        header.Encoding = encoding.encoding;
    } catch (const platform::EParseError& e) {
        header.Errors.push_back(e.Message());
    }
    // The base comes out of parsing and has to be set before the layout, so that picture names
    // loaded from then on resolve against it.
    owner.SetBase(header.Base);
    // Picture loading drops the pending name, so it is kept before layout.
    std::optional<std::string> background = document.BackgroundBitmapName;
    // The header only points into the local copy, which therefore has to live until WriteDocument
    // has run.
    if (background) header.BackgroundBitmap = &*background;

    header.Height = document.DoLayOut(Canvas, 0, Options.Width, header.MaxWidth);
    // Copied after the layout, which empties the document's own list when it starts; parse errors
    // thus stand ahead of layout errors.
    header.Errors.insert(header.Errors.end(), document.LayoutErrors.begin(), document.LayoutErrors.end());
    // The parser leaves every name in a section of the document; only a dropped block can take one out.
    if (document.DroppedBlocks != 0) RemoveStaleAnchors(document, names);
    WriteDocument(w, document, names, header);
}

}  // namespace

std::string DumpDocument(const TSectionList& Document, const TNameList& Names, const DumpHeader& Header) {
    JsonWriter w;
    WriteDocument(w, Document, Names, Header);
    // A member of a local object is not moved implicitly on return, so without std::move the whole
    // JSON text would be copied.
    return std::move(w.out);
}

std::string DumpFile(const std::string& NativePath, platform::Canvas& Canvas, const DumpOptions& Options) {
    JsonWriter w;
    DumpPage(w, NativePath, Canvas, Options);
    return std::move(w.out);
}

// The sink hears nothing until parsing and layout are finished, because DumpPage writes only as
// its last step. An exception from either therefore leaves the sink without partial output.
void DumpFile(const std::string& NativePath, platform::Canvas& Canvas, const DumpOptions& Options,
              const DumpSink& Sink) {
    JsonWriter w;
    w.sink = &Sink;
    DumpPage(w, NativePath, Canvas, Options);
    // Hands over what has gathered since the last full piece; a page whose JSON stays below the
    // threshold reaches the sink only through this call.
    w.Finish();
}

}  // namespace htmlengine
