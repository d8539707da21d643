// The engine against litehtml (a general-purpose HTML and CSS layout library) on the same pages,
// in one process and one harness: each side reads every page from memory into a new document and
// lays it out 800 pixels wide with Times New Roman 12 points (16 pixels), neither loading
// pictures. litehtml measures text with Qt through the small container below, as the engine's Qt
// canvas does. The figure is the engine's time over litehtml's.
//
// Target: the engine takes at most 0.05 of litehtml's time.
//
// The library installs no default style sheet, so the one below (the usual HTML 4 defaults:
// which elements are blocks, list items and table parts, the margins and sizes of headings,
// paragraphs and lists) gives the pages their ordinary look. A page that litehtml refuses (no
// document) or throws on is laid out by neither side; the "skipped" counter says how many there
// were.
#include <benchmark/benchmark.h>

#include <litehtml/litehtml.h>

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/encoding.h"
#include "platform/qt/qt_canvas.h"

#include "bench_support.h"
#include "peer_support.h"
#include "targets.h"

namespace {

using peer_support::kWidth;

constexpr int kDefaultFontPixels = 16;  // 12 points at 96 pixels per inch
constexpr const char* kDefaultFace = "Times New Roman";

constexpr const char* kMasterCss = R"css(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset,
h1, h2, h3, h4, h5, h6, noframes, ol, p, ul, center, dir, hr, menu, pre { display: block }
head, title, meta, link, style, script, base { display: none }
li { display: list-item }
table { display: table; border-spacing: 2px }
tr { display: table-row; vertical-align: inherit }
thead { display: table-header-group; vertical-align: middle }
tbody { display: table-row-group; vertical-align: middle }
tfoot { display: table-footer-group; vertical-align: middle }
col { display: table-column }
colgroup { display: table-column-group }
td, th { display: table-cell; vertical-align: inherit; padding: 1px }
caption { display: table-caption; text-align: center }
th { font-weight: bold; text-align: center }
img { display: inline-block }
button, textarea, input, select { display: inline-block }
body { margin: 8px }
h1 { font-size: 2em; margin: .67em 0 }
h2 { font-size: 1.5em; margin: .75em 0 }
h3 { font-size: 1.17em; margin: .83em 0 }
h4, p, blockquote, ul, fieldset, form, ol, dl, dir, menu { margin: 1.12em 0 }
h5 { font-size: .83em; margin: 1.5em 0 }
h6 { font-size: .75em; margin: 1.67em 0 }
h1, h2, h3, h4, h5, h6, b, strong { font-weight: bold }
blockquote { margin-left: 40px; margin-right: 40px }
i, cite, em, var, address { font-style: italic }
pre, tt, code, kbd, samp, xmp, listing, plaintext { font-family: monospace }
pre, xmp, listing, plaintext { white-space: pre }
big { font-size: 1.17em }
small, sub, sup { font-size: .83em }
sub { vertical-align: sub }
sup { vertical-align: super }
s, strike, del { text-decoration: line-through }
u, ins { text-decoration: underline }
hr { border: 1px inset; margin: .5em 0 }
ol, ul, dir, menu { padding-left: 40px }
dd { margin-left: 40px }
ul { list-style-type: disc }
ol { list-style-type: decimal }
ol ul, ul ol, ul ul, ol ol { margin-top: 0; margin-bottom: 0 }
a:link { color: #0000ff; text-decoration: underline }
center { text-align: center }
)css";

// The families of a CSS font-family list, the generic ones replaced by the faces the engine uses.
QStringList Families(const char* faceName) {
    QStringList families;
    for (QString family : QString::fromUtf8(faceName).split(',', Qt::SkipEmptyParts)) {
        family = family.trimmed();
        if (family.size() >= 2 && (family.front() == '"' || family.front() == '\''))
            family = family.mid(1, family.size() - 2);
        const QString generic = family.toLower();
        if (generic == "monospace") family = "Courier New";
        if (generic == "serif") family = kDefaultFace;
        if (generic == "sans-serif") family = "Arial";
        if (!family.isEmpty()) families << family;
    }
    if (families.isEmpty()) families << kDefaultFace;
    return families;
}

// Measures text with Qt's font metrics and draws nothing: only layout is timed. Fonts are kept
// for the container's life, as the engine's Qt canvas keeps its fonts across pages; a font's
// handle is its place in the list plus one (litehtml takes 0 for no font).
class MeasuringContainer final : public litehtml::document_container {
public:
    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override {
        auto key = std::make_tuple(std::string(faceName ? faceName : ""), size, weight, italic, decoration);
        auto it = handles_.find(key);
        if (it == handles_.end()) {
            QFont font;
            font.setFamilies(Families(faceName ? faceName : ""));
            font.setPixelSize(std::max(1, size));
            font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
            font.setItalic(italic == litehtml::fontStyleItalic);
            font.setUnderline((decoration & litehtml::font_decoration_underline) != 0);
            font.setStrikeOut((decoration & litehtml::font_decoration_linethrough) != 0);
            font.setOverline((decoration & litehtml::font_decoration_overline) != 0);
            fonts_.push_back(std::make_unique<Font>(font));
            it = handles_.emplace(key, fonts_.size()).first;
        }
        const QFontMetrics& metrics = fonts_[it->second - 1]->metrics;
        if (fm) {
            fm->ascent = metrics.ascent();
            fm->descent = metrics.descent();
            fm->height = metrics.height();
            fm->x_height = metrics.xHeight();
        }
        return it->second;
    }
    void delete_font(litehtml::uint_ptr) override {}
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override {
        return fonts_[hFont - 1]->metrics.horizontalAdvance(QString::fromUtf8(text));
    }
    void draw_text(litehtml::uint_ptr, const litehtml::tchar_t*, litehtml::uint_ptr, litehtml::web_color,
                   const litehtml::position&) override {}
    int pt_to_px(int pt) const override { return static_cast<int>(std::lround(pt * 96.0 / 72.0)); }
    int get_default_font_size() const override { return kDefaultFontPixels; }
    const litehtml::tchar_t* get_default_font_name() const override { return kDefaultFace; }
    void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker&) override {}
    void load_image(const litehtml::tchar_t*, const litehtml::tchar_t*, bool) override {}
    void get_image_size(const litehtml::tchar_t*, const litehtml::tchar_t*, litehtml::size& sz) override {
        sz.width = 0;
        sz.height = 0;
    }
    void draw_background(litehtml::uint_ptr, const litehtml::background_paint&) override {}
    void draw_borders(litehtml::uint_ptr, const litehtml::borders&, const litehtml::position&, bool) override {}
    void set_caption(const litehtml::tchar_t*) override {}
    void set_base_url(const litehtml::tchar_t*) override {}
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
    void set_cursor(const litehtml::tchar_t*) override {}
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override {
        QString s = QString::fromUtf8(text);
        if (tt == litehtml::text_transform_uppercase) s = s.toUpper();
        if (tt == litehtml::text_transform_lowercase) s = s.toLower();
        if (tt == litehtml::text_transform_capitalize && !s.isEmpty()) s[0] = s[0].toUpper();
        text = s.toStdString();
    }
    // Style sheets of other files are not read, as pictures are not.
    void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
    void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override {}
    void del_clip() override {}
    void get_client_rect(litehtml::position& client) const override {
        client.x = 0;
        client.y = 0;
        client.width = kWidth;
        client.height = 600;
    }
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override {
        return nullptr;
    }
    void get_media_features(litehtml::media_features& media) const override {
        media.type = litehtml::media_type_screen;
        media.width = kWidth;
        media.height = 600;
        media.device_width = kWidth;
        media.device_height = 600;
        media.color = 8;
        media.monochrome = 0;
        media.color_index = 256;
        media.resolution = 96;
    }
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
        language = "en";
        culture.clear();
    }

private:
    struct Font {
        explicit Font(const QFont& f) : font(f), metrics(font) {}
        QFont font;
        QFontMetrics metrics;
    };
    std::vector<std::unique_ptr<Font>> fonts_;
    std::map<std::tuple<std::string, int, int, litehtml::font_style, unsigned int>, litehtml::uint_ptr> handles_;
};

// One page laid out by litehtml; false when it refuses the page or fails on it.
bool LitehtmlLayOut(const std::string& page, MeasuringContainer& container, litehtml::context& context) {
    // Decoded as the reader decodes a page, which the engine's parse does too.
    const std::string text = platform::DecodeToUtf8(page, platform::DetectPageEncoding(page));
    try {
        const litehtml::document::ptr document =
            litehtml::document::createFromString(text.c_str(), &container, &context);
        if (!document) return false;
        benchmark::DoNotOptimize(document->render(kWidth));
        benchmark::DoNotOptimize(document->height());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

double LitehtmlSeconds(const std::vector<std::string>& pages, MeasuringContainer& container,
                       litehtml::context& context) {
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& page : pages) LitehtmlLayOut(page, container, context);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The pages of a corpus that litehtml lays out, and how many it refused or failed on.
struct Corpus {
    std::vector<std::string> pages;
    std::size_t skipped = 0;
};

Corpus LaidOutByLitehtml(const std::vector<std::string>& all) {
    MeasuringContainer container;
    litehtml::context context;
    context.load_master_stylesheet(kMasterCss);
    Corpus corpus;
    for (const std::string& page : all) {
        if (LitehtmlLayOut(page, container, context))
            corpus.pages.push_back(page);
        else
            ++corpus.skipped;
    }
    return corpus;
}

void RunPeer(benchmark::State& state, const Corpus& corpus) {
    if (corpus.pages.empty()) {
        state.SkipWithError("no page that litehtml lays out");
        return;
    }
    MeasuringContainer container;
    litehtml::context context;
    context.load_master_stylesheet(kMasterCss);
    peer_support::RunAgainstPeer(
        state, corpus.pages, "litehtml", [&] { return LitehtmlSeconds(corpus.pages, container, context); }, 0.05);
    state.counters["skipped"] = static_cast<double>(corpus.skipped);
}

// Which pages litehtml lays out is found once, before the first repetition.
void BM_InstalledPages(benchmark::State& state) {
    static const Corpus corpus = LaidOutByLitehtml(peer_support::InstalledPages());
    RunPeer(state, corpus);
}
BENCHMARK(BM_InstalledPages)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GeneratedPages(benchmark::State& state) {
    static const Corpus corpus = LaidOutByLitehtml(peer_support::GeneratedPages());
    RunPeer(state, corpus);
}
BENCHMARK(BM_GeneratedPages)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench_support::RunQtBenchmarks(argc, argv); }
