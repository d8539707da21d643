#pragma once
// What several benchmark programs share: a generated page in the style of a book page, and the
// main() of a program whose benchmarks need a QApplication.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstddef>
#include <string>

#include "platform/qt/qt_platform.h"

namespace bench_support {

// Headings with anchors, a paragraph with bold and italic, a list and now and then a small table,
// repeated until the page holds about `bytes` bytes.
inline std::string MakeLogPage(std::size_t bytes, const std::string& title) {
    std::string page = "<html><head><title>" + title + "</title></head><body>\n";
    for (int n = 0; page.size() < bytes; ++n) {
        page += "<h2><a name=\"s" + std::to_string(n) + "\">Section " + std::to_string(n) + "</a></h2>\n";
        page +=
            "<p>The keepers of the coastal lights wrote down every night in a <b>log book</b>: the "
            "weather, the oil burnt, the <i>ships seen</i> and anything that went wrong.</p>\n";
        page += "<ul><li>trim the wicks<li>polish the lens<li>wind the clockwork</ul>\n";
        if (n % 4 == 0) page += "<table border=1><tr><td>Hour<td>Oil</tr><tr><td>20:00<td>1.5</tr></table>\n";
    }
    return page + "</body></html>\n";
}

// Pages of one shape each, to show how the cost grows with one dimension of a page: paragraphs of
// text (about `bytes` bytes), a table of `rows` rows, a PRE block of `lines` lines, a list of
// `items` items, and one word of `bytes` letters.
inline std::string MakeTextPage(std::size_t bytes) {
    std::string page = "<html><head><title>Text</title></head><body>\n";
    for (int n = 0; page.size() < bytes; ++n)
        page += "<p>Paragraph " + std::to_string(n) +
                ": the keepers of the coastal lights wrote down every night in a <b>log book</b> the "
                "weather, the oil burnt, the <i>ships seen</i> and anything that went wrong with the "
                "clockwork, and <a href=\"lamps.htm\">the lamps</a> were trimmed at dusk and at midnight.\n";
    return page + "</body></html>\n";
}

inline std::string MakeTablePage(int rows) {
    std::string page = "<html><body><table border=1 cellpadding=2>\n";
    for (int r = 0; r < rows; ++r)
        page += "<tr><td>" + std::to_string(r) + "<td>20:00<td>Oil burnt through the night<td>fair</tr>\n";
    return page + "</table></body></html>\n";
}

inline std::string MakePrePage(int lines) {
    std::string page = "<html><body><pre>\n";
    for (int l = 0; l < lines; ++l)
        page += "  " + std::to_string(l) + "\tkeeper's log\t1.5 gallons\twind from the west, fair\n";
    return page + "</pre></body></html>\n";
}

inline std::string MakeListPage(int items) {
    std::string page = "<html><body><ul>\n";
    for (int i = 0; i < items; ++i) page += "<li>Item " + std::to_string(i) + " trim the wicks and polish the lens\n";
    return page + "</ul></body></html>\n";
}

inline std::string MakeWordPage(std::size_t bytes) {
    return "<html><body><p>" + std::string(bytes, 'w') + "</body></html>\n";
}

// Runs the program's benchmarks inside a QApplication on the offscreen platform (unless one is
// chosen), with the picture decoder installed.
inline int RunQtBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::qt::InstallImageDecoder();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench_support
