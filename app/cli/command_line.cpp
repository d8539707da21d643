/*
 * Turns a command's table into parsed arguments and into the texts shown to the user. Parse first
 * rewrites the words with Normalised, hands them to a CLI11 app built from the table, then copies
 * what CLI11 found into an Arguments object. Complaints leave as BadArguments, whether they arise
 * before, in or after CLI11's reading, while a help request comes back as a result with only its
 * flag set. HelpText and BadArgumentsText both build on UsageText's layout of the synopsis.
 */
#include "app/cli/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <map>

namespace pagivox::cli {

namespace {

const Option* FindOption(const Command& command, std::string_view name) {
    for (const Option& o : command.options)
        if (o.name == name) return &o;
    return nullptr;
}

std::string Quoted(std::string_view word) { return "'" + std::string(word) + "'"; }

// The arguments as CLI11 is given them: a valued option written "--name=value" becomes the two
// words "--name" "value" (so an empty value after "=" stays a value: CLI11 would take the next
// word instead). Also what CLI11 leaves to us: a flag written with a value, and a valued option
// that is the last word, which CLI11 reports in words of its own.
std::vector<std::string> Normalised(const Command& command, const std::vector<std::string>& args) {
    std::vector<std::string> out;
    out.reserve(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            out.insert(out.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        const std::size_t eq = a.find('=');
        // Without "=" eq is npos and substr gives the whole word. A word that is not in the table,
        // such as "-h" or a misspelt option, goes on unchanged for CLI11 and Parse to judge.
        const Option* o = a.rfind("--", 0) == 0 ? FindOption(command, std::string_view(a).substr(0, eq)) : nullptr;
        if (!o) {
            out.push_back(a);
            continue;
        }
        if (o->value.empty()) {
            if (eq != std::string::npos) throw BadArguments(o->name + " takes no value");
            out.push_back(a);
        } else if (eq != std::string::npos) {
            out.push_back(o->name);
            out.push_back(a.substr(eq + 1));
        } else {
            // The next word is taken as the value whatever it looks like, and ++i steps over it; a
            // "--" in that place is therefore a value and does not end the options here.
            if (i + 1 == args.size()) throw BadArguments(o->name + " needs a value (" + o->name + " " + o->value + ")");
            out.push_back(a);
            out.push_back(args[++i]);
        }
    }
    return out;
}

}  // namespace

std::string Arguments::Operand(std::size_t index) const {
    return index < operands_.size() ? operands_[index] : std::string();
}

bool Arguments::Has(std::string_view option) const {
    return std::any_of(given_.begin(), given_.end(), [&](const auto& g) { return g.first == option; });
}

std::optional<std::string> Arguments::Value(std::string_view option) const {
    for (auto it = given_.rbegin(); it != given_.rend(); ++it)
        if (it->first == option) return it->second;
    return std::nullopt;
}

std::string Arguments::Value(std::string_view option, std::string fallback) const {
    return Value(option).value_or(std::move(fallback));
}

int Arguments::Number(std::string_view option, int fallback, int min, int max) const {
    const std::optional<std::string> text = Value(option);
    if (!text) return fallback;
    // Read as long long and compared before the cast, so 3000000000 is refused as out of range
    // instead of being cut down to an int. Both bounds are allowed values; the fallback is
    // returned without being checked against them.
    const std::optional<long long> n = WholeNumber(*text);
    if (!n || *n < min || *n > max)
        throw BadArguments(std::string(option) + " needs a whole number from " + std::to_string(min) + " to " +
                           std::to_string(max) + ", not " + Quoted(*text));
    return static_cast<int>(*n);
}

std::optional<long long> WholeNumber(std::string_view text) {
    // from_chars reads a leading minus but not a plus, so the plus is dropped here: "+5" gives 5.
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    long long n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The number must reach the end of the text: "12px" stops at "p" and gives none, as do an
    // empty text, a lone "+" and a number too large for long long.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return n;
}

Arguments Parse(const Command& command, const std::vector<std::string>& args) {
    const std::vector<std::string> words = Normalised(command, args);

    CLI::App app;
    app.set_help_flag("-h,--help");
    // Unknown options are collected and named by us, in our words.
    app.allow_extras(true);
    std::vector<std::string> operands;
    app.add_option("operands", operands);
    std::map<std::string, CLI::Option*> options;
    for (const Option& o : command.options) {
        if (o.value.empty()) {
            options[o.name] = app.add_flag(o.name);
        } else {
            // The values are read from the option's results, occurrence by occurrence.
            options[o.name] = app.add_option(o.name)->expected(1)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        }
    }

    Arguments parsed;
    // CLI11's parse of a vector takes the words from its back, so they go in last word first.
    std::vector<std::string> reversed(words.rbegin(), words.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp is itself a ParseError, so it has to be caught first. Returning here means a
        // missing operand does not stand in the way of the help; what Normalised refuses is thrown
        // earlier and does.
        parsed.help_ = true;
        return parsed;
    } catch (const CLI::ParseError& e) {
        throw BadArguments(e.what());
    }
    std::vector<std::string> extra = app.remaining();
    // CLI11 keeps the "--" that ended the options among the words it did not take.
    if (const auto mark = std::find(extra.begin(), extra.end(), "--"); mark != extra.end()) extra.erase(mark);
    if (!extra.empty()) {
        const std::string& first = extra.front();
        if (first.size() < 2 || first[0] != '-') throw BadArguments("unexpected argument " + Quoted(first));
        // "--name=value" is named by its name; a single-dash word is shown whole.
        throw BadArguments("unknown option " + Quoted(first[1] == '-' ? first.substr(0, first.find('=')) : first));
    }

    // The options in the order they were given, each occurrence with its own value.
    std::map<const CLI::Option*, std::size_t> next;
    // parse_order names an option once for each time it was given, while results holds all its
    // values together; next counts how many of them are used up. For "--width 1 --lang x --width
    // 3" the results of --width are 1 and 3, and given_ becomes (--width, 1), (--lang, x),
    // (--width, 3).
    for (const CLI::Option* o : app.parse_order()) {
        const Option* mine = nullptr;
        for (const auto& [name, opt] : options)
            if (opt == o) mine = FindOption(command, name);
        if (!mine) continue;
        if (mine->value.empty()) {
            parsed.given_.emplace_back(mine->name, "");
        } else {
            const std::vector<std::string>& results = o->results();
            const std::size_t i = next[o]++;
            parsed.given_.emplace_back(mine->name, i < results.size() ? results[i] : std::string());
        }
    }

    std::size_t required = 0;
    for (const cli::Operand& o : command.operands) required += o.required ? 1 : 0;
    // Operands are filled from the front, so with two required and one given, the missing one is
    // at index 1. The table must list its required operands before the optional ones for this name
    // to be right.
    if (operands.size() < required) throw BadArguments(command.operands[operands.size()].name + " is missing");
    if (operands.size() > command.operands.size())
        throw BadArguments("unexpected argument " + Quoted(operands[command.operands.size()]));
    parsed.operands_ = std::move(operands);
    return parsed;
}

std::string UsageText(std::string_view program, const Command& command) {
    std::string text;
    std::string_view rest = command.synopsis;
    bool first = true;
    while (true) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (!first && !line.empty() && line[0] == ' ') {
            // A continuation of the form above, under its first word after the program's name.
            line.remove_prefix(line.find_first_not_of(' '));
            // Seven is the length of "usage: ". With program "pagivox-tool" and command "dump" the
            // indent is 7 + 12 + 1 + 5 = 25 spaces.
            text += std::string(7 + program.size() + 1 + (command.name.empty() ? 0 : command.name.size() + 1), ' ');
        } else {
            text += first ? "usage: " : "       ";
            text += program;
            text += ' ';
        }
        text += line;
        text += '\n';
        first = false;
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return text;
}

std::string HelpText(std::string_view program, const Command& command) {
    std::string text = UsageText(program, command);
    text += "\n" + command.summary + "\n";
    std::vector<std::pair<std::string, std::string>> rows;
    for (const Option& o : command.options)
        rows.emplace_back(o.value.empty() ? o.name : o.name + " " + o.value, o.help);
    rows.emplace_back("-h, --help", "print this help and exit");
    std::size_t width = 0;
    for (const auto& r : rows) width = std::max(width, r.first.size());
    text += "\noptions:\n";
    // Pads to the widest left column plus two: with a width of 10 from "-h, --help", "--width W"
    // (9) is followed by 3 spaces.
    for (const auto& [left, help] : rows) text += "  " + left + std::string(width - left.size() + 2, ' ') + help + "\n";
    if (!command.details.empty()) text += "\n" + command.details + (command.details.back() == '\n' ? "" : "\n");
    return text;
}

std::string BadArgumentsText(std::string_view program, const Command& command, std::string_view message) {
    std::string text(program);
    if (!command.name.empty()) text += ": " + command.name;
    text += ": ";
    text += message;
    text += '\n';
    text += UsageText(program, command);
    text += "Try '" + std::string(program) + (command.name.empty() ? " --help" : " help " + command.name) + "'.\n";
    return text;
}

}  // namespace pagivox::cli
