#pragma once
// The rules of links, written once: how a name in a page becomes a path, where its anchor
// starts, which file it names with letter case ignored, and what a click on it does (a page and
// anchor, a program, a help or media file, a pop-up note, a web address, nothing). The viewer,
// the page window, the dump and the checker all ask here. Names are the engine's text
// (UTF-8, "\" or "/" separators); native paths are UTF-8.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace htmlengine::links {

// --- names ---

// The extension of a name: from its last "." after the last ":", "\" or "/", the dot included,
// as written ("" for none).
std::string Extension(std::string_view name);
// The part of a name after its last ":" or folder separator.
std::string FileNamePart(std::string_view name);
// Whether a name ends in ".htm" (letter case ignored): the only files the viewer follows.
bool IsPageName(std::string_view name);

// A picture or link name of a page as the path the file layer opens: drive and absolute names
// as they stand; with a BASE of "DosPath" (letter case ignored) the name as written; with
// another BASE, the BASE in front; else the folder of `pageFile` (a native path; everything up
// to its last separator, so a folder ending in "/" stands for itself).
std::string ExpandLinkPath(const std::string& name, const std::string& base, const std::string& pageFile);

// --- files ---

// Resolves a native path with letter case ignored (platform::files::Resolve, or a cached look-up
// of the same rule).
using FileLookup = std::function<std::optional<std::string>(const std::string& nativePath)>;

// The absolute, normalised native path of the file (not a folder) a name from a page names,
// letter case ignored (names from pages are UTF-8, as native paths are). None when nothing is
// there.
std::optional<std::string> ResolveLinkFile(const std::string& name, const FileLookup& lookup = {});

// A name as the file it names and the anchor after it (the text after the "#", "" for none).
// The anchor starts at the first "#" whose text before it names a file: folders and files may
// carry "#" in their names ("C# notes/p0.htm#top"). When no "#" does, the whole name is tried,
// then the first "#" is taken, so a missing file is reported with the name before it.
std::pair<std::string, std::string> SplitAnchor(const std::string& name, const FileLookup& lookup = {});

// --- what a link does ---

enum class LinkKind {
    Page,        // another page (or this one by its name): `file` and `anchor`
    ThisPage,    // "#name": an anchor of the page shown
    Program,     // ".exe": started with `program` and `args`
    HelpFile,    // ".hlp": `file` handed to the help program
    Multimedia,  // ".wav", ".avi", ".mid": `file` handed to the desktop
    PopUp,       // ".pop": a note with the text `note`
    WebAddress,  // a scheme before the first colon ("http:", "mailto:"): neither run nor followed
    Nothing,     // any other name, and an empty one: the click does nothing
};

struct LinkTarget {
    LinkKind kind = LinkKind::Nothing;
    std::string file;               // Page, HelpFile, Multimedia: the expanded name (engine text)
    std::string anchor;             // Page, ThisPage: the text after the first "#" ("" for none)
    std::string program;            // Program: the file-name part of the expanded name
    std::vector<std::string> args;  // Program: the parameters, split at spaces
    std::string note;               // PopUp: the text before ".pop"
};

// Turns a link name into the path the file layer opens (ExpandLinkPath with the page's BASE and
// file, or the viewer's own).
using Expander = std::function<std::string(const std::string& name)>;

// Whether a link names a scheme: a colon further on than the second character (one at the first
// or second place is a drive, "c:"), in a link that is not a "file:" URL.
bool IsWebAddress(std::string_view src);

// What following a link in the viewer means: ThisPage for "#name", WebAddress for a scheme, Page
// when the name before the first "#", expanded, ends in ".htm", else Nothing.
LinkTarget FollowedTarget(const std::string& src, const Expander& expand);

// What a click on a link does in the reader: a media file, a program or a help file by the
// extension of the expanded name before its first space (not for a web address); a ".pop" link
// is a note whatever else it names; anything else is what following it means (FollowedTarget).
LinkTarget ClassifyLink(const std::string& src, const Expander& expand);

}  // namespace htmlengine::links
