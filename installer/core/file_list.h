#pragma once
// The files an installation copies, each named relative to the source folder. A book may carry
// its own list in SETUP.LST; otherwise the list is made from what the folder holds.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pagivox::installer {

// The list for the book in `sourceFolder` (native path, with or without a trailing "/"):
// - when the folder holds SETUP.LST (letter case ignored), its lines, blank lines skipped;
// - otherwise PUB1.PUB, the page files P0.HTM … Pn.HTM that its lines describe, then every
//   other file of the folder and of its subfolders, as paths relative to the folder ("/"
//   separated) in name order, leaving out the program file itself (`programPath`), SETUP.LST
//   and the installer's own lock and temporary files. Links, pipes and devices are listed too,
//   so that the copying refuses them by name; links to folders are not followed.
// Names are given as the folder spells them when the file exists, else as listed.
std::vector<std::string> MakeFileList(const std::string& sourceFolder, const std::string& programPath);

// The lines of a text (CR LF, lone CR or lone LF end a line), trailing spaces and tabs removed,
// blank lines skipped.
std::vector<std::string> ListLines(std::string_view text);

// Whether a list entry stays inside the folder it is relative to: not empty, not absolute, no
// drive letter, no ".." component. "\" and "/" both separate folders.
bool IsSafeListEntry(const std::string& entry);

// The entry looked up in `sourceFolder` with letter case ignored in every component, answered
// as a relative path with "/" separators spelled as on disk; none when nothing of that name is
// there or the entry is not safe. What it names (a link, a pipe …) is judged when it is opened.
std::optional<std::string> ResolveEntry(const std::string& sourceFolder, const std::string& entry);

// The number of lines of a descriptor's bytes as the reader counts them: CR LF, lone CR and
// lone LF end a line, a line end after the last line adds none, Ctrl-Z ends the text.
int DescriptorLineCount(std::string_view bytes);

}  // namespace pagivox::installer
