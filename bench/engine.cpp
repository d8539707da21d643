// The engine's hot paths on the fixed-metrics canvas: parse and lay out a large and a typical
// page, paint the visible band of a large page at its top, middle and end, and a page of nested
// tables.
//
// Targets: 1 MB page parse + layout at width 600 under 50 ms; 20 KB page under 1 ms; painting a
// 600 × 800 band about the same wherever it lies; 30 nested tables well under 100 ms; the same
// 1 MB page in UTF-8 no more than 1.3 times its Windows-1252 figure; the layout of a page of
// floating pictures within 1.5 times the same time per float from 250 to 2000 floats.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "htmlengine/document.h"
#include "htmlengine/htmlparser.h"
#include "platform/fixed_canvas.h"
#include "platform/text1252.h"

namespace {

using namespace htmlengine;

// About 2.3 KB of what book pages hold: headings, paragraphs with styles and links, lists, a
// small table and a few preformatted lines.
std::string PageUnit(int n) {
    const std::string k = std::to_string(n);
    return "<H2>Chapter " + k +
           "</H2>\n"
           "<A NAME=c" +
           k +
           "></A>The coast road runs past the old lighthouse, where the keeper's "
           "family lived for <B>three generations</B> and kept the lamp burning through every storm. "
           "<I>Fishermen</I> still tell how the light was never once allowed to go out.\n"
           "<P>From the harbour a <A HREF=\"p" +
           k +
           ".htm#top\">path</A> climbs to the cliffs; "
           "walkers who follow it reach the watch house in about an hour, and on clear days they "
           "can see the islands far out to the west. <TT>Tide tables</TT> hang by the door.\n"
           "<UL><LI>Lamp room and lens<LI>Keeper's cottage, with the <EM>original</EM> furniture"
           "<LI>The signal station<UL><LI>flags<LI>horn</UL></UL>\n"
           "<OL START=3><LI>Walk to the cliffs<LI>Visit the museum<LI>Take the boat</OL>\n"
           "<TABLE BORDER CELLPADDING=3 WIDTH=\"90%\"><CAPTION>Opening hours</CAPTION>\n"
           "<TR><TH>Season<TH>Days<TH>Hours\n"
           "<TR><TD>Summer<TD>Every day<TD>9:00 to 19:00\n"
           "<TR><TD>Winter<TD COLSPAN=2>Weekends only, 10:00 to 16:00\n"
           "</TABLE>\n"
           "<PRE>\n  year   visitors\n  1995   12 400\n  1996   13 950\n</PRE>\n"
           "<BLOCKQUOTE>The sea gives and the sea takes, said the keeper.</BLOCKQUOTE>\n"
           "<DL><DT>Lens<DD>A first-order Fresnel lens.<DT>Range<DD>Twenty nautical miles.</DL>\n"
           "<HR>\n";
}

std::string MakePage(std::size_t bytes) {
    std::string page = "<HTML><HEAD><TITLE>Lights of the coast</TITLE></HEAD><BODY BGCOLOR=#FFFFF0>\n";
    for (int n = 0; page.size() < bytes; ++n) page += PageUnit(n);
    page += "</BODY></HTML>\n";
    return page;
}

std::string NestedTables(int depth) {
    std::string page;
    for (int i = 0; i < depth; ++i) page += "<TABLE BORDER><TR><TD>level " + std::to_string(i) + " text<TD>";
    page += "innermost cell";
    for (int i = 0; i < depth; ++i) page += "</TABLE>";
    return page;
}

struct Document {
    std::unique_ptr<TSectionList> list = std::make_unique<TSectionList>(nullptr);
    TNameList names;
    int height = 0;
    int maxWidth = 0;
};

void ParseAndLayOut(const std::string& html, platform::Canvas& canvas, int width, Document& doc) {
    doc.list->SetFonts("Times New Roman", 12, platform::clBtnText, platform::clBlue, platform::clBtnFace);
    std::string title, base;
    ParseBuffer(*doc.list, doc.names, html.data(), html.size(), title, base);
    doc.height = doc.list->DoLayOut(canvas, 0, width, doc.maxWidth);
}

void RunParseLayout(benchmark::State& state, const std::string& html) {
    platform::FixedMetricsCanvas canvas;
    for (auto _ : state) {
        auto doc = std::make_unique<Document>();
        ParseAndLayOut(html, canvas, 600, *doc);
        benchmark::DoNotOptimize(doc->height);
        // Destroying the document is measured on its own (BM_Destroy1MB).
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}

void BM_ParseLayout1MB(benchmark::State& state) {
    static const std::string page = MakePage(1 << 20);
    RunParseLayout(state, page);
}
BENCHMARK(BM_ParseLayout1MB)->Unit(benchmark::kMillisecond);

// The same page with its apostrophes as the typographic ’ (Windows-1252 byte 0x92), and that page
// converted to UTF-8 (3 bytes each), which the reader decodes as UTF-8: what Unicode costs.
std::string WithQuotes(std::string page) {
    for (char& c : page)
        if (c == '\'') c = '\x92';
    return page;
}

void BM_ParseLayout1MB1252Quotes(benchmark::State& state) {
    static const std::string page = WithQuotes(MakePage(1 << 20));
    RunParseLayout(state, page);
}
BENCHMARK(BM_ParseLayout1MB1252Quotes)->Unit(benchmark::kMillisecond);

void BM_ParseLayout1MBUtf8(benchmark::State& state) {
    static const std::string page = platform::ToUtf8(WithQuotes(MakePage(1 << 20)));
    RunParseLayout(state, page);
}
BENCHMARK(BM_ParseLayout1MBUtf8)->Unit(benchmark::kMillisecond);

// The parse alone, to tell its share of the 1 MB figure from the layout's.
void BM_Parse1MB(benchmark::State& state) {
    static const std::string page = MakePage(1 << 20);
    for (auto _ : state) {
        auto doc = std::make_unique<Document>();
        std::string title, base;
        ParseBuffer(*doc->list, doc->names, page.data(), page.size(), title, base);
        benchmark::DoNotOptimize(doc->list->Count());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Parse1MB)->Unit(benchmark::kMillisecond);

// Destroying the laid-out 1 MB document, which the viewer does before it reads the next page.
void BM_Destroy1MB(benchmark::State& state) {
    static const std::string page = MakePage(1 << 20);
    platform::FixedMetricsCanvas canvas;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<Document>();
        ParseAndLayOut(page, canvas, 600, *doc);
        state.ResumeTiming();
        doc.reset();
    }
}
BENCHMARK(BM_Destroy1MB)->Unit(benchmark::kMillisecond);

void BM_ParseLayout20KB(benchmark::State& state) {
    static const std::string page = MakePage(20 << 10);
    RunParseLayout(state, page);
}
BENCHMARK(BM_ParseLayout20KB)->Unit(benchmark::kMicrosecond);

// 30 nested tables, and 15 and 60 to show how the cost grows with the depth.
void BM_ParseLayoutNestedTables(benchmark::State& state) {
    const std::string page = NestedTables(static_cast<int>(state.range(0)));
    RunParseLayout(state, page);
}
BENCHMARK(BM_ParseLayoutNestedTables)->Arg(15)->Arg(30)->Arg(60)->Unit(benchmark::kMillisecond);

// A page of n floating pictures, left and right in turn, each beside a paragraph of about four
// lines; or (pile) n floats one after the other with nothing between them, each too wide to
// stand beside the one before, so every float goes below the last.
std::string FloatPage(int n, bool pile) {
    std::string page = "<HTML><BODY>\n";
    for (int i = 0; i < n; ++i) {
        page += std::string("<IMG SRC=p") + std::to_string(i) + ".bmp ALIGN=" + (i % 2 == 0 ? "LEFT" : "RIGHT") +
                (pile ? " WIDTH=400 HEIGHT=20>" : " WIDTH=120 HEIGHT=60 HSPACE=4 VSPACE=2>");
        if (!pile)
            page +=
                "The keeper wrote down the weather, the oil burnt and the ships seen every night, and "
                "whatever went wrong with the lamp or the clockwork that turned it.\n<P>\n";
    }
    return page + "</BODY></HTML>\n";
}

// Laying out a page of floats (parsed once): the time per float stays the same from 250 to 2000
// floats, so the float bookkeeping grows with the page, not with its square.
void RunFloatLayout(benchmark::State& state, bool pile) {
    const int n = static_cast<int>(state.range(0));
    const std::string page = FloatPage(n, pile);
    platform::FixedMetricsCanvas canvas;
    Document doc;
    ParseAndLayOut(page, canvas, 600, doc);
    for (auto _ : state) {
        doc.height = doc.list->DoLayOut(canvas, 0, 600, doc.maxWidth);
        benchmark::DoNotOptimize(doc.height);
    }
    state.counters["per_float"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_LayOutFloats(benchmark::State& state) { RunFloatLayout(state, false); }
BENCHMARK(BM_LayOutFloats)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_LayOutFloatPile(benchmark::State& state) { RunFloatLayout(state, true); }
BENCHMARK(BM_LayOutFloatPile)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

// Painting the 600 × 800 band at 0, the middle and the end of the 1 MB page (range 0, 1, 2).
void BM_PaintBand1MB(benchmark::State& state) {
    static const std::string page = MakePage(1 << 20);
    platform::FixedMetricsCanvas canvas;
    static Document doc = [&] {
        Document d;
        ParseAndLayOut(page, canvas, 600, d);
        return d;
    }();
    const int band = 800;
    const int top = state.range(0) == 0 ? 0 : state.range(0) == 1 ? doc.height / 2 : doc.height - band;
    const platform::Rect clip{10, top, 610, top + band};
    for (auto _ : state) {
        doc.list->Paint(canvas, clip, 1000, 10, 0);
        benchmark::DoNotOptimize(canvas.records.size());
        canvas.Clear();
    }
    state.SetLabel("top " + std::to_string(top) + " of " + std::to_string(doc.height));
}
BENCHMARK(BM_PaintBand1MB)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
