// Importing an EPUB of 100 chapters, 10 MB as a file: 100 KB of XHTML per chapter (headings,
// paragraphs, links to other chapters, anchors, a note) and an 88 KB picture each.
#include <benchmark/benchmark.h>

#include <zip.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "importer/importer.h"

namespace {

namespace fs = std::filesystem;

// Builds one XHTML chapter from a pseudo-random sequence seeded by the chapter number, so the same
// number gives the same bytes on every run and timings stay comparable.
std::string Chapter(int c) {
    static const char* const words[] = {"the",  "lighthouse", "keeper", "walked", "along", "coast", "under", "a",
                                        "grey", "sky",        "while",  "waves",  "café",  "naïve", "storm", "harbour"};
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" "
        "xmlns:epub=\"http://www.idpf.org/2007/ops\"><head><title>Chapter " +
        std::to_string(c) +
        "</title><link rel=\"stylesheet\" href=\"style.css\"/></head><body><h1 id=\"top\">Chapter " +
        std::to_string(c) + "</h1><p><img src=\"pic" + std::to_string(c) + ".jpg\" alt=\"picture\"/></p>";
    // Unsigned on purpose: the multiplications below overflow and must wrap modulo 2^32, which a
    // signed type does not guarantee.
    unsigned n = static_cast<unsigned>(c) * 7919u + 1;
    int section = 0;
    // The size counts UTF-8 bytes and is tested only between paragraphs, so a chapter ends up to
    // one paragraph, plus the closing note, above 100 KB.
    while (s.size() < 100 * 1024) {
        if (n % 7 == 0) {
            ++section;
            s += "<h2 id=\"s" + std::to_string(section) + "\">Section " + std::to_string(section) + "</h2>";
        }
        s += "<p>";
        for (int w = 0; w < 80; ++w) {
            // For chapter 0, n goes from 1 to 1103527590: bits 16 and up give 16838 % 16 = 6, the
            // word "under", and n >> 8 gives 4310654 % 50 = 4, so no markup follows.
            n = n * 1103515245u + 12345u;
            s += words[(n >> 16) % 16];
            switch ((n >> 8) % 50) {
                case 0: s += " <em>quietly</em>"; break;
                // The remainder keeps targets within ch0 to ch99, the files MakeEpub writes, and
                // "top" is the id of each chapter's h1, so these links resolve.
                case 1: s += " <a href=\"ch" + std::to_string((n >> 4) % 100) + ".xhtml#top\">elsewhere</a>"; break;
                case 2: s += " <span class=\"x\">" + std::to_string(n % 1000) + "</span>"; break;
                default: break;
            }
            s += ' ';
        }
        s += "</p>\n";
    }
    s += "<p>A note<a epub:type=\"noteref\" href=\"#n1\">1</a>.</p><aside epub:type=\"footnote\" id=\"n1\"><p>The "
         "note.</p></aside>";
    return s + "</body></html>";
}

// Writes the archive into the folder, which must exist, and returns its path. Manifest, spine and
// navigation entries are gathered in the chapter loop, so the files holding them are added after
// it.
fs::path MakeEpub(const fs::path& folder) {
    const fs::path path = folder / "big.epub";
    std::vector<std::string> keep;
    // libzip is handed pointers into these strings and reads them only in zip_close. The 205
    // entries added here fit in 400, so the vector never reallocates; a reallocation would move
    // short strings held inside their own objects and leave those pointers dangling.
    keep.reserve(400);
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    auto add = [&](const std::string& name, std::string content) {
        keep.push_back(std::move(content));
        zip_source_t* src = zip_source_buffer(z, keep.back().data(), keep.back().size(), 0);
        zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8);
    };
    add("mimetype", "application/epub+zip");
    add("META-INF/container.xml",
        "<?xml version=\"1.0\"?><container version=\"1.0\" "
        "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
        "<rootfile full-path=\"OEBPS/content.opf\" "
        "media-type=\"application/oebps-package+xml\"/></rootfiles></container>");
    std::string manifest, spine, nav;
    // Declared outside the loop so that the sequence runs on and the pictures differ from each
    // other.
    unsigned n = 12345;
    for (int c = 0; c < 100; ++c) {
        const std::string id = std::to_string(c);
        manifest += "<item id=\"c" + id + "\" href=\"ch" + id +
                    ".xhtml\" media-type=\"application/xhtml+xml\"/>"
                    "<item id=\"p" +
                    id + "\" href=\"pic" + id + ".jpg\" media-type=\"image/jpeg\"/>";
        spine += "<itemref idref=\"c" + id + "\"/>";
        nav += "<li><a href=\"ch" + id + ".xhtml\">Chapter " + id + "</a></li>";
        add("OEBPS/ch" + id + ".xhtml", Chapter(c));
        std::string picture(88 * 1024, '\0');
        for (char& b : picture) {
            n = n * 1103515245u + 12345u;
            // The top byte varies best in this kind of generator. Such noise hardly compresses, so
            // 100 pictures keep about 8.6 MB of the archive's size.
            b = static_cast<char>(n >> 24);
        }
        add("OEBPS/pic" + id + ".jpg", std::move(picture));
    }
    add("OEBPS/nav.xhtml",
        "<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\" "
        "xmlns:epub=\"http://www.idpf.org/2007/ops\">"
        "<body><nav epub:type=\"toc\"><ol>" +
            nav + "</ol></nav></body></html>");
    add("OEBPS/style.css", "p { margin: 0 }");
    add("OEBPS/content.opf",
        "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\"><metadata "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Big</dc:title></metadata><manifest>"
        "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>"
        "<item id=\"css\" href=\"style.css\" media-type=\"text/css\"/>" +
            manifest + "</manifest><spine>" + spine + "</spine></package>");
    // The entries are read and the file is written here, so this must come before keep goes out of
    // scope.
    zip_close(z);
    return path;
}

void BM_ImportEpub100Chapters(benchmark::State& state) {
    // The process id keeps two runs at the same time out of each other's files.
    const fs::path folder = fs::temp_directory_path() / ("pagivox-bench-import-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path epub = MakeEpub(folder);
    pagivox::importer::ImportOptions options;
    // Every iteration imports into the same book folder, which is not emptied in between.
    options.replace = true;
    for (auto _ : state) {
        const auto summary = pagivox::importer::ImportBook(epub.string(), (folder / "book").string(), options);
        benchmark::DoNotOptimize(summary.pages);
    }
    // Read before remove_all deletes the archive along with the imported book.
    state.counters["file_MB"] = static_cast<double>(fs::file_size(epub)) / (1024 * 1024);
    fs::remove_all(folder);
}
BENCHMARK(BM_ImportEpub100Chapters)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
