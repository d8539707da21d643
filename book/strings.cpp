#include "book/strings.h"

#include <cstdlib>
#include <map>

#include "platform/text1252.h"
#include "resources/embedded.h"

namespace pagivox::shell {
namespace {

// A text of the table holds at most 255 characters, the size of the look-up buffer.
constexpr std::size_t kMaxText = 255;
constexpr int kEnglishBase = 3000;

Language g_language = Language::English;

// "\n" stands for a line break, "\t" for a tab and "\\" for a backslash in the data file, so
// that every entry stays on one line.
std::string Unescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char c = s[i + 1];
            if (c == 'n' || c == 't' || c == '\\') {
                out += c == 'n' ? '\n' : c == 't' ? '\t' : '\\';
                ++i;
                continue;
            }
        }
        out += s[i];
    }
    if (out.size() > kMaxText) out.resize(kMaxText);
    return out;
}

// strings.txt: one message per line, "n<TAB>English<TAB>Spanish", Windows-1252 bytes; lines that
// begin with "#" and blank lines are comments.
std::map<int, std::string> ParseTable(std::string_view data) {
    std::map<int, std::string> table;
    std::size_t pos = 0;
    while (pos < data.size()) {
        std::size_t end = data.find('\n', pos);
        if (end == std::string_view::npos) end = data.size();
        std::string_view line = data.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        std::size_t tab1 = line.find('\t');
        if (tab1 == std::string_view::npos) continue;
        std::size_t tab2 = line.find('\t', tab1 + 1);
        std::string_view number = line.substr(0, tab1);
        std::string_view english = line.substr(tab1 + 1, tab2 == std::string_view::npos ? line.npos : tab2 - tab1 - 1);
        std::string_view spanish = tab2 == std::string_view::npos ? std::string_view{} : line.substr(tab2 + 1);
        int n = 0;
        bool digits = !number.empty();
        for (char c : number) {
            if (c < '0' || c > '9')
                digits = false;
            else
                n = n * 10 + (c - '0');
        }
        if (!digits) continue;
        // The data file is Windows-1252; the system's texts are UTF-8.
        table[kEnglishBase + n] = platform::ToUtf8(Unescape(english));
        table[n] = platform::ToUtf8(Unescape(spanish));
    }
    return table;
}

const std::map<int, std::string>& Table() {
    static const std::map<int, std::string> table = ParseTable(pagivox::embedded::Find("strings.txt"));
    return table;
}

bool IsSpanishCode(std::string_view code) {
    return code.size() >= 2 && (code[0] == 'e' || code[0] == 'E') && (code[1] == 's' || code[1] == 'S') &&
           (code.size() == 2 || code[2] == '_' || code[2] == '-' || code[2] == '.' || code[2] == '@');
}

}  // namespace

std::string LoadResource(int id) {
    const auto& table = Table();
    auto it = table.find(id);
    return it == table.end() ? std::string{} : it->second;
}

std::string LoadText(int n) { return LoadResource(g_language == Language::Spanish ? n : kEnglishBase + n); }

void SetLanguage(Language language) { g_language = language; }
Language CurrentLanguage() { return g_language; }

Language ChooseLanguage(const std::vector<std::string>& args, std::string_view langVariable) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view value;
        if (args[i] == "--lang" && i + 1 < args.size())
            value = args[i + 1];
        else if (args[i].rfind("--lang=", 0) == 0)
            value = std::string_view(args[i]).substr(7);
        else
            continue;
        return IsSpanishCode(value) ? Language::Spanish : Language::English;
    }
    return IsSpanishCode(langVariable) ? Language::Spanish : Language::English;
}

std::string MessagesLocale(const std::function<const char*(const char*)>& getenv) {
    // LC_ALL overrides every category, LC_MESSAGES names the one of messages, LANG is the
    // default of all; a variable that is set but empty counts as not set.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = getenv(name); value && *value) return value;
    return {};
}

void SetLanguageFromCommandLine(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    SetLanguage(ChooseLanguage(args, MessagesLocale([](const char* name) { return std::getenv(name); })));
}

}  // namespace pagivox::shell
