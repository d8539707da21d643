#pragma once
// What the checker found, and its two written forms (text and JSON).
#include <string>
#include <vector>

namespace pagivox::shell {

enum class FindingLevel { Error, Warning, Note };

struct Finding {
    std::string file;  // the file the finding is about, relative to the book folder (UTF-8)
    int line = 0;      // 1-based source line; 0 when the finding is about the whole file
    FindingLevel level = FindingLevel::Error;
    std::string code;     // a short stable name of the kind of finding ("missing-page" ...)
    std::string message;  // UTF-8, as every text of the system
};

struct CheckReport {
    std::vector<Finding> findings;  // grouped by file (descriptor, pages in order, other files)
    int errors = 0;
    int warnings = 0;
    int notes = 0;
};

// One line per finding ("P3.HTM:12: error: link to P9.HTM: no such page"), then the summary
// line "N errors, M warnings, K notes". UTF-8.
std::string FormatCheckText(const CheckReport& report);
// {"findings":[{"file","line","level","code","message"}],"errors":N,"warnings":M,"notes":K}
// with a null line for findings about a whole file. UTF-8, one line.
std::string FormatCheckJson(const CheckReport& report);

}  // namespace pagivox::shell
