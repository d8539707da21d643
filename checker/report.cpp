/*
 * Writes a finished report out as text or as JSON, appending to one string in the order the
 * findings already have. Both writers take the word for a level from the same helper. The totals
 * are printed as stored and not counted from the list, so whoever fills the report must keep the
 * two in step.
 */
#include "checker/report.h"

#include "htmlengine/json.h"
#include "platform/text1252.h"

namespace pagivox::shell {
namespace {

const char* LevelName(FindingLevel level) {
    switch (level) {
        case FindingLevel::Error: return "error";
        case FindingLevel::Warning: return "warning";
        case FindingLevel::Note: return "note";
    }
    // Reached only by a value outside the enumeration, which then reads as an error.
    return "error";
}

}  // namespace

std::string FormatCheckText(const CheckReport& report) {
    std::string out;
    for (const Finding& f : report.findings) {
        out += f.file;
        if (f.line > 0) out += ":" + std::to_string(f.line);
        out += ": ";
        out += LevelName(f.level);
        out += ": ";
        out += f.message;
        out += '\n';
    }
    out += std::to_string(report.errors) + " errors, " + std::to_string(report.warnings) + " warnings, " +
           std::to_string(report.notes) + " notes\n";
    return out;
}

std::string FormatCheckJson(const CheckReport& report) {
    std::string out = "{\"findings\":[";
    bool first = true;
    for (const Finding& f : report.findings) {
        // The comma goes before every finding but the first, so an empty list gives a valid "[]".
        if (!first) out += ',';
        first = false;
        out += "{\"file\":";
        htmlengine::json::AppendUtf8String(out, f.file);
        out += ",\"line\":";
        out += f.line > 0 ? std::to_string(f.line) : std::string("null");
        out += ",\"level\":\"";
        // Needs no escaping: the level names are fixed plain words.
        out += LevelName(f.level);
        out += "\",\"code\":";
        htmlengine::json::AppendUtf8String(out, f.code);
        out += ",\"message\":";
        htmlengine::json::AppendString(out, f.message);
        out += '}';
    }
    out += "],\"errors\":" + std::to_string(report.errors) + ",\"warnings\":" + std::to_string(report.warnings) +
           ",\"notes\":" + std::to_string(report.notes) + "}\n";
    return out;
}

}  // namespace pagivox::shell
