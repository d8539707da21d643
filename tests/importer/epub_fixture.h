/*
 * These helpers build test input on disk and read results back. The string builders produce the
 * container, package and page text, a test lists them with their names in a Files vector, and
 * WriteZip packs that vector into an archive inside a TempFolder; for plain folders WriteAll
 * writes each page directly. The builders paste their arguments in unescaped, so callers pass text
 * that is already valid markup, such as "A Book &amp; Its Title". Failures while packing are
 * thrown as exceptions, which end the test.
 */
#pragma once
// Small EPUB files and folders of HTML pages made by the tests themselves.
#include <zip.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace pagivox::test {

using Files = std::vector<std::pair<std::string, std::string>>;  // name, content, in zip order

// Writes `files` into a zip file at `path` (the first one stored, the others deflated).
inline void WriteZip(const std::filesystem::path& path, const Files& files) {
    int error = 0;
    // ZIP_TRUNCATE drops the entries of an archive already at this path, so the result holds
    // nothing but `files`.
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) throw std::runtime_error("zip_open failed");
    bool first = true;
    for (const auto& [name, content] : files) {
        // The last argument, 0, leaves ownership of the bytes with `files`; libzip must not free
        // them.
        zip_source_t* s = zip_source_buffer(z, content.data(), content.size(), 0);
        // With ZIP_FL_OVERWRITE a repeated name replaces the earlier entry instead of failing.
        const zip_int64_t index = zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // The archive takes over the source only when the add succeeds, so here it is still
            // ours to free. zip_discard then closes the archive without writing it.
            zip_source_free(s);
            zip_discard(z);
            throw std::runtime_error("zip_file_add failed for " + name);
        }
        // EPUB wants "mimetype" first and uncompressed, so callers must put it at the front of
        // `files`.
        zip_set_file_compression(z, static_cast<zip_uint64_t>(index), first ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
        first = false;
    }
    // zip_close reads the buffers, which live in `files` until it returns.
    if (zip_close(z) != 0) throw std::runtime_error("zip_close failed");
    // The EPUB fuzzer's seeds are these files: PAGIVOX_FUZZ_SEEDS=fuzz/corpus/epub makes them again.
    if (const char* seeds = std::getenv("PAGIVOX_FUZZ_SEEDS")) {
        // The count runs across all calls in one process, giving seed-1.epub, seed-2.epub and so
        // on in call order; a later run overwrites the same names.
        static int n = 0;
        std::filesystem::copy_file(path, std::filesystem::path(seeds) / ("seed-" + std::to_string(++n) + ".epub"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

// A small PNG picture.
inline std::string PngBytes(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// Binary mode keeps "\r\n" intact for exact comparisons. A file that cannot be opened gives an
// empty string, not an exception.
inline std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteAll(const std::filesystem::path& p, const std::string& bytes) {
    // Lets a test write "sub/c.htm" without making "sub" first.
    std::filesystem::create_directories(p.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete on return.
    std::ofstream(p, std::ios::binary) << bytes;
}

// `opf` is counted from the root of the zip and must match the entry name given to WriteZip.
inline std::string Container(const std::string& opf = "OEBPS/content.opf") {
    return "<?xml version=\"1.0\"?>\n<container version=\"1.0\" "
           "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
           "<rootfiles><rootfile full-path=\"" +
           opf + "\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>";
}

// An XHTML document with `body`.
inline std::string Xhtml(const std::string& title, const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" "
           "xmlns:epub=\"http://www.idpf.org/2007/ops\"><head><title>" +
           title + "</title><link rel=\"stylesheet\" href=\"style.css\"/></head><body>" + body + "</body></html>";
}

// Tests fill this by position, so the field order matters. `href` is relative to the package
// document: "text/ch1.xhtml" beside "OEBPS/content.opf" is the entry "OEBPS/text/ch1.xhtml".
struct Item {
    std::string id, href, mediaType, properties;
};

// A package document: version "3.0" or "2.0", the manifest items and the spine (idrefs; a
// trailing "!" marks linear="no").
inline std::string Package(const std::string& version, const std::string& title, const std::vector<Item>& items,
                           const std::vector<std::string>& spine, const std::string& extraMetadata = "",
                           const std::string& spineAttributes = "") {
    std::string s = "<?xml version=\"1.0\"?>\n<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"" + version +
                    "\" unique-identifier=\"id\"><metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                    "<dc:identifier id=\"id\">x</dc:identifier><dc:title>" +
                    title + "</dc:title>" + extraMetadata + "</metadata><manifest>";
    for (const Item& i : items) {
        s += "<item id=\"" + i.id + "\" href=\"" + i.href + "\" media-type=\"" + i.mediaType + "\"";
        if (!i.properties.empty()) s += " properties=\"" + i.properties + "\"";
        s += "/>";
    }
    // `spineAttributes` follows the tag name directly, so it needs its own leading space, as in "
    // toc=\"ncx\"".
    s += "</manifest><spine" + spineAttributes + ">";
    // Taken by value so the mark can be cut off: "c3!" becomes idref "c3" with linear="no", while
    // "c1" passes through unchanged.
    for (std::string ref : spine) {
        const bool later = !ref.empty() && ref.back() == '!';
        if (later) ref.pop_back();
        s += "<itemref idref=\"" + ref + "\"" + (later ? " linear=\"no\"" : "") + "/>";
    }
    return s + "</spine></package>";
}

// A temporary folder for one test, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pagivox-import-test-XXXXXX").string();
        // mkdtemp replaces the six X's in place, so it needs a writable, null-terminated copy of
        // the pattern.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
        path_ = buf.data();
    }
    ~TempFolder() {
        std::error_code ec;
        // The error_code overload reports a failed removal through `ec`, which is ignored, because
        // an exception leaving a destructor would end the whole test program.
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace pagivox::test
