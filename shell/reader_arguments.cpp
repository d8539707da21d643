/*
 * Sorts the words of the command line into Qt's and the reader's, then checks the reader's and
 * puts them into a struct. SplitQtOptions has to run first, since ParseReaderArguments knows only
 * the options in ReaderCommand and would meet Qt's as unknown. That one command table feeds the
 * parser, the usage and the help, so an option added there appears in all three, but it still
 * needs a line in ParseReaderArguments to reach the struct.
 */
#include "shell/reader_arguments.h"

#include <charconv>
#include <limits>
#include <string_view>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/files.h"

namespace pagivox::shell {

namespace {

// Qt's options as QApplication and its platform plugins read them: the name, whether a value
// follows as the next word, and whether Qt also takes it after "=" (only a few: Qt reads
// "-platform=xcb" as no option at all).
struct QtOption {
    const char* name;
    bool nextWord;
    bool equals;
};
constexpr QtOption kQtOptions[] = {
    {"platform", true, false},
    {"platformpluginpath", true, false},
    {"platformtheme", true, false},
    {"plugin", true, false},
    {"qwindowgeometry", true, false},
    {"qwindowicon", true, false},
    {"qwindowtitle", true, false},
    {"session", true, false},
    {"display", true, false},
    {"geometry", true, false},
    {"style", true, true},
    {"stylesheet", true, true},
    {"qmljsdebugger", false, true},
    {"reverse", false, false},
    {"widgetcount", false, false},
    {"nograb", false, false},
    {"dograb", false, false},
    {"sync", false, false},
};

// A word with two dashes is never taken for Qt's, so "--style" goes to the reader, as does a lone
// "-".
const QtOption* FindQtOption(std::string_view word) {
    if (word.size() < 2 || word[0] != '-' || word[1] == '-') return nullptr;
    const std::size_t eq = word.find('=');
    const std::string_view name = word.substr(1, eq == std::string_view::npos ? std::string_view::npos : eq - 1);
    // "-style=fusion" matches because style allows "=", while "-platform=xcb" does not. Without
    // "=" the one entry refused is qmljsdebugger, which takes its value no other way.
    for (const QtOption& o : kQtOptions)
        if (name == o.name && (eq == std::string_view::npos ? o.nextWord || !o.equals : o.equals)) return &o;
    return nullptr;
}

}  // namespace

const cli::Command& ReaderCommand() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const cli::Command command{
        .name = "",
        .summary = "Reads a book made of HTML pages; with --setup, installs it.",
        .synopsis =
            "[BOOK] [--splash-ms N] [--lang en|es]\n"
            "[BOOK] --setup [--lang en|es]\n"
            "[BOOK] --setup --target DIR --unattended\n"
            "--help | --version",
        .operands = {{"BOOK", false}},
        .options = {{"--splash-ms", "N", "how long the splash picture shows, in milliseconds (3000)"},
                    {"--lang", "en|es", "the language of the interface (default from LANG)"},
                    {"--setup", "", "install the book instead of reading it"},
                    {"--target", "DIR", "the folder the book is installed into (with --unattended)"},
                    {"--unattended", "", "install without a window (with --setup and --target)"},
                    {"--version", "", "print the version and exit"}},
        .details =
            "BOOK is the book's folder, its PUB1.PUB or one of its page files (default: the\n"
            "program's own folder), or an EPUB file or a folder of HTML pages with index.html,\n"
            "which is imported first. Qt's own options (-platform NAME, -style NAME, -reverse,\n"
            "-display DISPLAY ...) are passed to Qt.",
    };
    return command;
}

ReaderArguments ParseReaderArguments(const std::vector<std::string>& args) {
    const cli::Arguments a = cli::Parse(ReaderCommand(), args);
    ReaderArguments r;
    r.help = a.HelpAsked();
    // Help ends the reading here: the language check below is not reached and the other fields
    // keep their defaults.
    if (r.help) return r;
    r.version = a.Has("--version");
    r.setup = a.Has("--setup");
    r.unattended = a.Has("--unattended");
    r.target = a.Value("--target");
    // splashMs stays empty unless the option is given, so a caller can tell the default from a
    // chosen 3000.
    if (a.Has("--splash-ms")) r.splashMs = a.Number("--splash-ms", 3000, 0, std::numeric_limits<int>::max());
    r.lang = a.Value("--lang");
    if (r.lang && *r.lang != "en" && *r.lang != "es")
        throw cli::BadArguments("--lang takes en or es, not '" + *r.lang + "'");
    if (!a.Operands().empty()) r.book = a.Operand(0);
    return r;
}

QtOptionSplit SplitQtOptions(const std::vector<std::string>& args) {
    QtOptionSplit split;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        // The "--" itself is handed on with the words after it, so the reader's parser also sees
        // where the options end.
        if (word == "--") {
            split.reader.insert(split.reader.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        const QtOption* o = FindQtOption(word);
        if (!o) {
            split.reader.push_back(word);
            continue;
        }
        split.qt.push_back(word);
        // "-platform xcb BOOK" gives Qt two words and leaves BOOK to the reader; "-style=fusion"
        // already holds its value, so the next word is left alone.
        if (o->nextWord && word.find('=') == std::string::npos) {
            if (i + 1 >= args.size()) throw cli::BadArguments(word + " needs a value");
            // The value is taken unread, even when it begins with "-". Stepping i here keeps the
            // loop from sorting it a second time.
            split.qt.push_back(args[++i]);
        }
    }
    return split;
}

std::string ReaderUsage() { return cli::UsageText("pagivox", ReaderCommand()); }

std::string ReaderHelp() { return cli::HelpText("pagivox", ReaderCommand()); }

}  // namespace pagivox::shell
