#pragma once
// Files of a publication. Names taken from pages are UTF-8 and may use "\" or "/";
// every look-up in a folder ignores letter case (p0.htm finds P0.HTM). Native paths are UTF-8.
#include <optional>
#include <string>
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

private:
    // Folded name to the entry's name (the first in byte order), per folder listed.
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> folders_;
};
// `name` looked up in `folder` (native, ending in "/" or not), letter case ignored.
std::optional<std::string> FindInFolder(const std::string& folder, const std::string& name);
bool FileExists(const std::string& nativePath);

// Every book file (page, descriptor, picture, list) is opened here. The open does not wait, so a
// named pipe cannot hold it until some program writes; what was opened is then examined through
// the open descriptor, never by name again, so a folder, pipe or device is refused even when it
// took the place of a regular file after the name was looked up. Answers a descriptor of a
// regular file in blocking mode (the caller closes it), or -1 with errno set.
int OpenBookFile(const std::string& nativePath);
// The whole book file at `nativePath` (taken as it is spelled) into `buffer`, which keeps its
// capacity, so a caller reading many files in turn does not allocate for each. False when the
// file cannot be opened or read or is not a regular file; `buffer` is then empty.
bool ReadBookFile(const std::string& nativePath, std::string& buffer);
// The whole file, looked up with letter case ignored; throws EInOutError("Can't locate file: " +
// path) when it cannot be read.
std::string ReadFile(const std::string& nativePath);
std::optional<std::string> TryReadFile(const std::string& nativePath);

// The program a link names (UTF-8, "\" or "/" separators) as a native path: a path
// that resolves to a runnable file, else the bare name looked up in ProgramDir and then on PATH,
// each also without a trailing ".exe"; letter case ignored. None when nothing runnable is found.
std::optional<std::string> FindProgram(const std::string& name);

// The folder every publication file is looked up in; always ends in "/".
const std::string& ProgramDir();
void SetProgramDir(const std::string& folder);

}  // namespace platform::files
