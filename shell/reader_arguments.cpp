#include "shell/reader_arguments.h"

#include <charconv>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/files.h"

namespace pagivox::shell {

namespace {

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

std::string ReaderUsage() {
    return "usage: pagivox [BOOK] [--splash-ms N] [--lang en|es]\n"
           "       pagivox [BOOK] --setup [--lang en|es]\n"
           "       pagivox [BOOK] --setup --target DIR --unattended\n"
           "BOOK is the book's folder, its PUB1.PUB or one of its page files (default: the\n"
           "program's own folder), or an EPUB file or a folder of HTML pages with index.html,\n"
           "which is imported first. --splash-ms sets how long the splash picture shows (3000).\n";
}

}  // namespace pagivox::shell
