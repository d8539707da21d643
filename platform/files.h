#pragma once
// Files of a publication. Names taken from pages are UTF-8 and may use "\" or "/";
// every look-up in a folder ignores letter case (p0.htm finds P0.HTM). Native paths are UTF-8.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::files {

// A DOS-style name ("\" separators) as a native path ("/" separators); both are UTF-8.
std::string NativePath(const std::string& dosName);
// The native path of an existing file or folder whose name matches `path` with letter case
// ignored in every component that does not match exactly; none when nothing matches.
std::optional<std::string> Resolve(const std::string& nativePath);
// Resolve's rule with each folder's listing kept: for a program that looks up thousands of
// names in the same few folders (the checker), listing a folder once instead of at every
// look-up. A folder that changes afterwards is not seen to change.
class FolderCache {
public:
    std::optional<std::string> Resolve(const std::string& nativePath);
    // Resolve, but a name in a folder already listed is answered from the listing alone, also
    // when spelled exactly: no call to the system, so a program that looks up a million names,
    // most of them missing, in one folder (the checker with a long descriptor) takes no stat
    // for each. A file made in that folder after its listing is not found.
    std::optional<std::string> ResolveListed(const std::string& nativePath);

private:
    struct Listing {
        // Folded name to the entry's name (the first in byte order).
        std::unordered_map<std::string, std::string> folded;
        // Every entry as spelled; true for a symbolic link, which only a look-up by name can
        // tell to exist or not.
        std::unordered_map<std::string, bool> exact;
    };
    // Per folder listed, as Resolve's walk spells it (no trailing "/", "." for the current one).
    std::unordered_map<std::string, Listing> folders_;
    // The answer for a name in a folder already listed, from the listing alone; none when it
    // takes the walk (a link, a name the listing cannot settle).
    std::optional<std::optional<std::string>> FromListing(const std::string& nativePath) const;
};
// `name` looked up in `folder` (native, ending in "/" or not), letter case ignored.
std::optional<std::string> FindInFolder(const std::string& folder, const std::string& name);
// The names a folder holds ("." and ".." left out) in the order the system lists them; none when
// it cannot be listed.
std::vector<std::string> FolderNames(const std::string& folder);
bool FileExists(const std::string& nativePath);

// Every book file (page, descriptor, picture, list) is opened here. The open does not wait, so a
// named pipe cannot hold it until some program writes; what was opened is then examined through
// the open descriptor, never by name again, so a folder, pipe or device is refused even when it
// took the place of a regular file after the name was looked up. Answers a descriptor of a
// regular file in blocking mode (the caller closes it), or -1 with errno set.
int OpenBookFile(const std::string& nativePath);
// The non-empty names of a relative path, split at "/" (and at "\\" too when asked, as names
// taken from pages and lists are).
std::vector<std::string> PathParts(std::string_view path, bool backslashToo = false);
// Why OpenBookFileBeneath refused a file.
enum class BeneathRefusal { None, Missing, NotRegular, Link };
// The file `relative` ("/"-separated, already resolved) beneath the folder `root`, opened without
// following any symbolic link on the way, so a link put in place after the name was resolved makes
// the open fail instead of leading out of the folder. The last name is examined before it is
// opened, so a device is never opened at all, and again through the open descriptor. Answers a
// descriptor of a regular file (the caller closes it), or -1 with `why` saying what was found.
int OpenBookFileBeneath(const std::string& root, const std::string& relative, BeneathRefusal& why);
// The whole book file at `nativePath` (taken as it is spelled) into `buffer`, which keeps its
// capacity, so a caller reading many files in turn does not allocate for each. False when the
// file cannot be opened or read or is not a regular file; `buffer` is then empty.
bool ReadBookFile(const std::string& nativePath, std::string& buffer);
// The whole file, looked up with letter case ignored; throws EInOutError("Can't locate file: " +
// path) when it cannot be read.
std::string ReadFile(const std::string& nativePath);
std::optional<std::string> TryReadFile(const std::string& nativePath);

// What a program link starts: the program file itself, every symbolic link resolved, and the
// arguments exactly as the program receives them (UTF-8). The question before a program starts
// shows these two, and QtServices::StartProgram runs exactly them.
struct ProgramStart {
    std::string program;            // absolute native path
    std::vector<std::string> args;  // argv[1] … of the program
};
// The program of a link (its name as the link gives it, "\" or "/" separators)
// and the link's parameters; none when no program may be started for it, which
// the reader treats as a missing program.
std::optional<ProgramStart> ResolveProgramStart(const std::string& name, const std::vector<std::string>& args);

// How a program name is looked up (letter case ignored everywhere):
// - a name with folders is taken only from inside the book folder (relative to it, or an
//   absolute path within it); otherwise its last component is looked up as a bare name;
// - a bare name in ProgramDir, as written and also without a trailing ".exe" (a book's link to
//   "VIEWER.EXE" finds its own program "viewer");
// - then on PATH, only as written: ".exe" is never dropped there, so a link cannot name any
//   program of the system ("sh.exe -c …" finds no "sh");
// - a file of the book folder that is a symbolic link (or lies in a linked folder) leading out
//   of the book folder is never started: it counts as missing, and `linkLeavesBook` says why.
struct ProgramLookup {
    std::optional<std::string> path;  // the program's real path (links resolved)
    bool linkLeavesBook = false;      // a candidate in the book was refused for leading outside it
};
ProgramLookup LookUpProgram(const std::string& name);
// The same with another folder in ProgramDir's place (the checker's book).
ProgramLookup LookUpProgram(const std::string& name, const std::string& bookFolder);
// LookUpProgram(name).path.
std::optional<std::string> FindProgram(const std::string& name);

// The folder every publication file is looked up in; always ends in "/".
const std::string& ProgramDir();
void SetProgramDir(const std::string& folder);

}  // namespace platform::files
