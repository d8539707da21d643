#pragma once
// Writing into the target folder. Every operation reports its failure (an exception or a false
// result), so that a full disk or a folder that cannot be written is a failed installation.
// Tests replace single operations to make them fail.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace pagivox::installer {

// A file being written; it holds its data only once Commit has returned.
class TargetFile {
public:
    virtual ~TargetFile() = default;
    // Throws platform::EInOutError when the data cannot be written.
    virtual void Write(const char* data, std::size_t size) = 0;
    // Flushes the data to the disk (fsync) and closes the file; throws when either fails.
    virtual void Commit() = 0;
};

class TargetIo {
public:
    virtual ~TargetIo() = default;
    // A new, empty file (an existing one is replaced). Executable files get the run permission
    // (as far as the umask allows, and always for the owner). Throws platform::EInOutError
    // "Cannot create file " + path.
    virtual std::unique_ptr<TargetFile> Create(const std::string& path, bool executable);
    // Gives `from` the name `to`, replacing a file of that name; throws when it fails.
    virtual void Rename(const std::string& from, const std::string& to);
    // Deletes a file; errors are ignored.
    virtual void Remove(const std::string& path);
    // Makes one folder (its parent must exist); false when it does not exist afterwards.
    virtual bool MakeFolder(const std::string& path);
    virtual bool FolderExists(const std::string& path);
    // Bytes free for the user in the file system that holds `folder`; none when unknown.
    virtual std::optional<std::uintmax_t> FreeSpace(const std::string& folder);
};

}  // namespace pagivox::installer
