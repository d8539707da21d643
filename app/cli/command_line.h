#pragma once
// The command lines of pagivox and pagivox-tool. A command is a table (its operands and options,
// a one-line summary and the usage line) plus a body; Parse reads the arguments against the
// table, and the help text and the complaint about bad arguments are made from the same table,
// so the three never disagree. Both programs parse with it before anything of Qt is started.
// CLI11 does the reading underneath rather than QCommandLineParser: it needs no Qt object at all
// (the tool's file commands never make a QCoreApplication, and the reader must refuse a bad
// argument before any window system is touched), it knows commands with options of their own,
// and being header-only it adds nothing to start-up; only command_line.cpp includes it.
//
// What the command line accepts: "--opt value" and "--opt=value"; options and operands in any
// order; "--" ends the options (everything after it is an operand, "--help" included); "-h" and
// "--help" ask for the command's help; an option given twice keeps its last value.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pagivox::cli {

struct Option {
    std::string name;   // "--width"
    std::string value;  // the value's name in the help ("W", "on|off"); empty for a flag
    std::string help;   // one line
};

struct Operand {
    std::string name;  // "FILE"
    bool required = true;
};

struct Command {
    std::string name = {};     // "dump"; empty for a program without commands (the reader)
    std::string summary = {};  // one line
    // The usage after the program's name; further forms on further lines, and a line that starts
    // with a space continues the form above it.
    std::string synopsis = {};
    std::vector<Operand> operands = {};
    std::vector<Option> options = {};
    std::string details = {};  // more lines for the help text, or empty
};

// Bad arguments: the message is one line without the program's name ("unknown option '--x'").
class BadArguments : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

class Arguments {
public:
    bool HelpAsked() const { return help_; }
    const std::vector<std::string>& Operands() const { return operands_; }
    // The operand at `index`, or empty when there are fewer.
    std::string Operand(std::size_t index) const;
    // Whether the option (flag or valued) was given.
    bool Has(std::string_view option) const;
    // The last value given to the option.
    std::optional<std::string> Value(std::string_view option) const;
    std::string Value(std::string_view option, std::string fallback) const;
    // The option's value as a whole decimal number from min to max, else `fallback` when it was
    // not given. Throws BadArguments naming the option for anything else.
    int Number(std::string_view option, int fallback, int min, int max) const;
    // Every option given, in order, with its value ("" for a flag).
    const std::vector<std::pair<std::string, std::string>>& Given() const { return given_; }

private:
    friend Arguments Parse(const Command& command, const std::vector<std::string>& args);
    bool help_ = false;
    std::vector<std::string> operands_;
    std::vector<std::pair<std::string, std::string>> given_;
};

// Reads `args` (the words after the command's name) against the command's table. Throws
// BadArguments for an unknown option, an option without its value, a flag given a value, a
// missing operand or one too many.
Arguments Parse(const Command& command, const std::vector<std::string>& args);

// A whole decimal number (an optional sign and digits, nothing else), or none.
std::optional<long long> WholeNumber(std::string_view text);

// "usage: PROGRAM SYNOPSIS" (the further forms aligned under the first), ending in a line end.
std::string UsageText(std::string_view program, const Command& command);
// The usage, the summary, the operands' and options' help, the details.
std::string HelpText(std::string_view program, const Command& command);
// The complaint about bad arguments, for stderr:
//   PROGRAM: COMMAND: MESSAGE        (PROGRAM: MESSAGE for a program without commands)
//   usage: …
//   Try 'PROGRAM help COMMAND'.      (Try 'PROGRAM --help'.)
std::string BadArgumentsText(std::string_view program, const Command& command, std::string_view message);

}  // namespace pagivox::cli
