// Painting a 1280 × 1024 band with the Qt canvas into an image: a page of one 16 MB word (its
// first band, a band from the middle of the word and its last band, each also as the first paint
// after a layout), and a typical 1 MB page at its middle.
//
// Target: any band of any page painted in under 8 ms, the 16 MB word included.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <memory>
#include <string>

#include "htmlengine/document.h"
#include "htmlengine/htmlparser.h"
#include "platform/qt/qt_canvas.h"

#include "targets.h"

namespace {

using namespace htmlengine;

constexpr int kBandWidth = 1280;
constexpr int kBandHeight = 1024;

struct Document {
    std::unique_ptr<TSectionList> list = std::make_unique<TSectionList>(nullptr);
    TNameList names;
    int height = 0;
    int maxWidth = 0;
    int lineWidth = 0;  // of the widest line
};

std::unique_ptr<Document> ParseAndLayOut(const std::string& html) {
    auto doc = std::make_unique<Document>();
    doc->list->SetFonts("Times New Roman", 12, platform::clBtnText, platform::clBlue, platform::clBtnFace);
    std::string title, base;
    ParseBuffer(*doc->list, doc->names, html.data(), html.size(), title, base);
    platform::qt::QtCanvas measure;
    doc->height = doc->list->DoLayOut(measure, 0, kBandWidth, doc->maxWidth);
    // The layout gives the width of the view; the widest line (the word) may reach far past it.
    for (int i = 0; i < doc->list->Count(); ++i)
        if (auto* s = dynamic_cast<TSection*>((*doc->list)[i]))
            for (const LineRec& line : s->Lines)
                doc->lineWidth = std::max(doc->lineWidth, s->TextWidth(measure, line.Start, line.Ln, false));
    return doc;
}

const std::string& WordPage() {
    static const std::string page = "<HTML><BODY>" + std::string(16 << 20, 'w') + "</BODY></HTML>\n";
    return page;
}

const std::string& TextPage() {
    static const std::string page = [] {
        std::string p = "<HTML><BODY>\n";
        for (int n = 0; p.size() < (1 << 20); ++n)
            p += "<H2>Part " + std::to_string(n) +
                 "</H2><P>The keepers of the coastal lights wrote down every "
                 "night in a <B>log book</B>: the weather, the oil burnt, the <I>ships seen</I> and anything "
                 "that went wrong with the clockwork.\n<UL><LI>trim the wicks<LI>polish the lens</UL>\n";
        return p + "</BODY></HTML>\n";
    }();
    return page;
}

void PaintBand(Document& doc, QImage& image, int left, int top) {
    QPainter painter(&image);
    painter.translate(-left, -top);
    platform::qt::QtCanvas canvas(painter);
    doc.list->Paint(canvas, platform::Rect{left, top, left + kBandWidth, top + kBandHeight}, 1000, 0, 0);
}

// Range 0: the band at the word's start; 1: at the middle of its width; 2: its last band.
int BandLeft(const Document& doc, std::int64_t where) {
    return where == 0 ? 0 : where == 1 ? doc.lineWidth / 2 : std::max(0, doc.lineWidth - kBandWidth);
}

void BM_PaintWord16MB(benchmark::State& state) {
    static std::unique_ptr<Document> doc = ParseAndLayOut(WordPage());
    QImage image(kBandWidth, kBandHeight, QImage::Format_ARGB32_Premultiplied);
    const int left = BandLeft(*doc, state.range(0));
    for (auto _ : state) PaintBand(*doc, image, left, 0);
    state.SetLabel("left " + std::to_string(left) + " of " + std::to_string(doc->lineWidth));
    bench_targets::Below(state, "ms", 8);
}
BENCHMARK(BM_PaintWord16MB)->ArgName("start0_middle1_end2")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The first paint of a band after the page is laid out again.
void BM_PaintWord16MBAfterLayout(benchmark::State& state) {
    QImage image(kBandWidth, kBandHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Document> doc = ParseAndLayOut(WordPage());
        state.ResumeTiming();
        PaintBand(*doc, image, BandLeft(*doc, state.range(0)), 0);
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    bench_targets::Below(state, "ms", 8);
}
BENCHMARK(BM_PaintWord16MBAfterLayout)
    ->ArgName("start0_middle1_end2")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_PaintText1MB(benchmark::State& state) {
    static std::unique_ptr<Document> doc = ParseAndLayOut(TextPage());
    QImage image(kBandWidth, kBandHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) PaintBand(*doc, image, 0, doc->height / 2);
    bench_targets::Below(state, "ms", 8);
}
BENCHMARK(BM_PaintText1MB)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
