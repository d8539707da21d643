/*
 * Decides what a link in a page names and what a click on it does. ExpandLinkPath makes a path
 * from the name by string work alone, while ResolveLinkFile and SplitAnchor look at the file
 * system. ClassifyLink checks the extension for media, programs and help files, then for pop-up
 * notes, and leaves the rest to FollowedTarget. Both get the path through the caller's Expander
 * and never test whether the file exists.
 */
#include "htmlengine/links.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "htmlengine/imagefiles.h"
#include "platform/files.h"
#include "platform/text1252.h"

namespace htmlengine::links {
namespace {

bool IsAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// upperTail must already be in upper case, because only the text is converted.
bool EndsWithNoCase(std::string_view text, std::string_view upperTail) {
    return text.size() >= upperTail.size() &&
           platform::AsciiUpperCase(text.substr(text.size() - upperTail.size())) == upperTail;
}

std::vector<std::string> SplitAtSpaces(std::string_view text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ') ++i;
        if (i > start) words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

}  // namespace

std::string Extension(std::string_view name) {
    const auto sep = name.find_last_of(":\\/");
    const auto dot = name.rfind('.');
    // A dot before the last separator belongs to a folder, so "a.b/c" has no extension.
    if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep)) return "";
    return std::string(name.substr(dot));
}

std::string FileNamePart(std::string_view name) {
    const auto sep = name.find_last_of(":\\/");
    return std::string(sep == std::string_view::npos ? name : name.substr(sep + 1));
}

bool IsPageName(std::string_view name) { return platform::AnsiUpperCase(Extension(name)) == ".HTM"; }

std::string ExpandLinkPath(const std::string& name, const std::string& base, const std::string& pageFile) {
    std::string s = ConvertDosPath(name);
    if (s.size() >= 2 && s[1] == ':') return s;
    if (!s.empty() && (s[0] == '\\' || s[0] == '/')) return s;
    if (platform::AnsiUpperCase(base) == "DOSPATH") return s;
    // No separator is put between the two, so a BASE that names a folder has to end in one.
    if (!base.empty()) return ConvertDosPath(base) + s;
    const std::string& page = pageFile;
    const auto sep = page.find_last_of(":\\/");
    return (sep == std::string::npos ? std::string() : page.substr(0, sep + 1)) + s;
}

std::optional<std::string> ResolveLinkFile(const std::string& name, const FileLookup& lookup) {
    if (name.empty()) return std::nullopt;
    std::vector<std::string> candidates{platform::files::NativePath(name)};
    // A name with non-ASCII bytes gets a second try in which the bytes are kept and only "\" is
    // changed to "/".
    if (!IsAscii(name)) {
        std::string asNative = name;
        std::replace(asNative.begin(), asNative.end(), '\\', '/');
        candidates.push_back(asNative);
    }
    for (const std::string& candidate : candidates) {
        const auto found = lookup ? lookup(candidate) : platform::files::Resolve(candidate);
        if (!found) continue;
        std::error_code ec;
        std::filesystem::path p(*found);
        // A folder does not end the search; the next candidate is still tried.
        if (std::filesystem::is_directory(p, ec)) continue;
        p = std::filesystem::absolute(p, ec);
        if (ec) continue;
        // The normalising works on the text alone: "." and ".." are folded without following
        // symbolic links.
        return p.lexically_normal().string();
    }
    return std::nullopt;
}

std::pair<std::string, std::string> SplitAnchor(const std::string& name, const FileLookup& lookup) {
    const auto first = name.find('#');
    if (first == std::string::npos) return {name, ""};
    // For "C# notes/p0.htm#top" the first try is "C". That is no file, and a folder of that name
    // would not count either, so the loop goes on to the second "#" and finds "C# notes/p0.htm".
    // An empty name before a leading "#" never resolves.
    for (auto hash = first; hash != std::string::npos; hash = name.find('#', hash + 1))
        if (ResolveLinkFile(name.substr(0, hash), lookup)) return {name.substr(0, hash), name.substr(hash + 1)};
    if (ResolveLinkFile(name, lookup)) return {name, ""};
    return {name.substr(0, first), name.substr(first + 1)};
}

bool IsWebAddress(std::string_view src) {
    const auto colon = src.find(':');
    return colon != std::string_view::npos && colon >= 2 &&
           platform::AsciiUpperCase(src).find("FILE:") == std::string::npos;
}

LinkTarget FollowedTarget(const std::string& src, const Expander& expand) {
    LinkTarget target;
    const auto hash = src.find('#');
    if (hash == 0) {
        target.kind = LinkKind::ThisPage;
        target.anchor = src.substr(1);
        return target;
    }
    const std::string name = hash == std::string::npos ? src : src.substr(0, hash);
    // Only the part before the "#" is tested, so a colon in an anchor, as in "p1.htm#a:b", does
    // not make the link a web address.
    if (IsWebAddress(name)) {
        target.kind = LinkKind::WebAddress;
        return target;
    }
    if (hash != std::string::npos) target.anchor = src.substr(hash + 1);
    target.file = expand(name);
    // For any other extension the kind is Nothing, yet file and anchor stay filled in, so callers
    // must go by kind.
    target.kind = IsPageName(target.file) ? LinkKind::Page : LinkKind::Nothing;
    return target;
}

LinkTarget ClassifyLink(const std::string& src, const Expander& expand) {
    LinkTarget target;
    bool decided = false;
    if (!IsWebAddress(src)) {
        std::string name = src;
        std::string params;
        // Cutting at the first space serves only this extension test: "demo.exe /a  /b" gives the
        // program "demo.exe" with the arguments "/a" and "/b". When no case matches, the checks
        // below use the whole of src again.
        if (const auto space = name.find(' '); space != std::string::npos) {
            params = name.substr(space);
            name.erase(space);
        }
        const std::string expanded = expand(name);
        const std::string x = platform::AsciiUpperCase(Extension(expanded));
        decided = true;
        if (x == ".WAV" || x == ".AVI" || x == ".MID") {
            target.kind = LinkKind::Multimedia;
            target.file = expanded;
        } else if (x == ".EXE") {
            target.kind = LinkKind::Program;
            target.program = FileNamePart(expanded);
            target.args = SplitAtSpaces(params);
        } else if (x == ".HLP") {
            target.kind = LinkKind::HelpFile;
            target.file = expanded;
        } else {
            decided = false;
        }
    }
    // This stands outside the web address test, so a link with a scheme that ends in ".pop" is a
    // note too.
    if (!decided && EndsWithNoCase(src, ".POP")) {
        // A note is shown whatever following the link would do.
        target.kind = LinkKind::PopUp;
        target.note = src.substr(0, src.size() - 4);
        return target;
    }
    return decided ? target : FollowedTarget(src, expand);
}

}  // namespace htmlengine::links
