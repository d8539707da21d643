#include "shell/reader_arguments.h"

#include <charconv>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/files.h"

namespace pagivox::shell {

namespace {

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// "P" + decimal digits + ".HTM", letter case ignored: the page number, else none.
std::optional<int> PageFileNumber(const std::string& name) {
    const std::string up = Upper(name);
    if (up.size() < 6 || up[0] != 'P' || up.substr(up.size() - 4) != ".HTM") return std::nullopt;
    const std::string digits = up.substr(1, up.size() - 5);
    int n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || end != digits.data() + digits.size() || n < 0 || n > 32767) return std::nullopt;
    return n;
}

int SplashValue(const std::string& text) {
    int n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || n < 0)
        throw std::invalid_argument("--splash-ms needs a number of milliseconds, not '" + text + "'");
    return n;
}

}  // namespace

ReaderArguments ParseReaderArguments(const std::vector<std::string>& args) {
    ReaderArguments r;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The value of an option, written as "--name VALUE" or "--name=VALUE".
        auto value = [&](const std::string& name) -> std::optional<std::string> {
            if (a == name) {
                if (i + 1 >= args.size()) throw std::invalid_argument(name + " needs a value");
                return args[++i];
            }
            if (a.rfind(name + "=", 0) == 0) return a.substr(name.size() + 1);
            return std::nullopt;
        };
        if (a == "--help" || a == "-h") {
            r.help = true;
        } else if (a == "--version") {
            r.version = true;
        } else if (a == "--setup") {
            r.setup = true;
        } else if (a == "--unattended") {
            r.unattended = true;
        } else if (auto v = value("--splash-ms")) {
            r.splashMs = SplashValue(*v);
        } else if (auto v = value("--lang")) {
            if (*v != "en" && *v != "es") throw std::invalid_argument("--lang takes en or es, not '" + *v + "'");
            r.lang = *v;
        } else if (auto v = value("--target")) {
            r.target = *v;
        } else if (!a.empty() && a[0] == '-') {
            throw std::invalid_argument("unknown option " + a);
        } else if (r.book) {
            throw std::invalid_argument("one book at a time: '" + *r.book + "' and '" + a + "'");
        } else {
            r.book = a;
        }
    }
    return r;
}

BookLocation LocateBook(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(path), ec);
    // Book files are named in any letter case (P2.HTM finds p2.htm).
    if (!fs::exists(p, ec))
        if (const std::optional<std::string> found = platform::files::Resolve(p.string())) p = *found;
    const fs::file_status status = fs::status(p, ec);
    if (ec || !fs::exists(status)) throw std::invalid_argument("no such file or folder: " + path);
    BookLocation where;
    if (fs::is_directory(status)) {
        where.folder = p.lexically_normal().string();
    } else {
        const std::string name = p.filename().string();
        if (Upper(name) != "PUB1.PUB") {
            where.page = PageFileNumber(name);
            if (!where.page) throw std::invalid_argument("not a book folder, PUB1.PUB or page file: " + path);
        }
        where.folder = p.parent_path().lexically_normal().string();
    }
    if (where.folder.empty() || where.folder.back() != '/') where.folder += '/';
    return where;
}

std::string ReaderUsage() {
    return "usage: pagivox [BOOK] [--splash-ms N] [--lang en|es]\n"
           "       pagivox [BOOK] --setup [--lang en|es]\n"
           "       pagivox [BOOK] --setup --target DIR --unattended\n"
           "BOOK is the book's folder, its PUB1.PUB or one of its page files (default: the\n"
           "program's own folder), or an EPUB file or a folder of HTML pages with index.html,\n"
           "which is imported first. --splash-ms sets how long the splash picture shows (3000).\n";
}

}  // namespace pagivox::shell
