#pragma once
// Writing into the target folder. The folder is resolved once when it is opened; every later
// name is relative to it and is reached without following a link, so nothing outside it is ever
// written. Every operation reports its failure (an exception or a false result), so that a full
// disk or a folder that cannot be written is a failed installation. Tests replace single
// operations to make them fail.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/errors.h"

namespace pagivox::installer {

// Another installation holds the target folder.
class ETargetBusy : public platform::EInOutError {
    using EInOutError::EInOutError;
};

// Which file a name stands for, and how long it is.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::uintmax_t size = 0;
    bool SameFile(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
};

// A new file being written under a temporary name of its own. It gets its real name only by
// PutInPlace; destroyed before that, it removes itself.
class TargetFile {
public:
    virtual ~TargetFile() = default;
    // Throws platform::EInOutError when the data cannot be written.
    virtual void Write(const char* data, std::size_t size) = 0;
    // Flushes the data to the disk (fsync) and closes the file; throws when either fails.
    virtual void Commit() = 0;
    // Gives the committed file the name it was created for, replacing what had that name, then
    // checks that the name now stands for the very file written, whole. Throws when the rename
    // fails or the check does not hold.
    virtual void PutInPlace() = 0;
};

class TargetIo {
public:
    TargetIo() = default;
    TargetIo(const TargetIo&) = delete;
    TargetIo& operator=(const TargetIo&) = delete;
    virtual ~TargetIo();

    // --- before the folder is opened: full paths ---
    // Makes one folder (its parent must exist); false when it does not exist afterwards, with
    // the system's reason in `why` when it is given.
    virtual bool MakeFolder(const std::string& path, std::string* why = nullptr);
    virtual bool FolderExists(const std::string& path);
    // Bytes free for the user in the file system that holds `folder`; none when unknown.
    virtual std::optional<std::uintmax_t> FreeSpace(const std::string& folder);

    // Opens the existing folder `path` for the installation (links in the path are resolved
    // here, once) and takes the installation's lock in it: a lock file that another
    // installation into the same folder also takes, held until Close. Throws ETargetBusy when
    // another installation holds it, platform::EInOutError when the folder cannot be opened or
    // the lock file cannot be made.
    virtual void Open(const std::string& path);
    // Releases the lock and removes its file; nothing happens when the folder is not open.
    virtual void Close();
    bool IsOpen() const { return folder_ >= 0; }
    // The opened folder as the file system names it, links resolved, without a trailing "/".
    const std::string& ResolvedFolder() const { return resolved_; }

    // --- once the folder is open: names relative to it, "/" separated ---
    // Makes the folder and its parents inside the target; a part of the name that exists must
    // be a folder and not a link. Throws "Cannot create folder …" with the reason.
    virtual void MakeSubfolder(const std::string& relative);
    // A new, empty file that will get the name `relative`, created exclusively under a temporary
    // name no other file has (a name made for this installation; an existing file or link is never
    // opened). Executable files get the run permission (as far as the umask allows, and always
    // for the owner). Throws platform::EInOutError "Cannot create file " + path.
    virtual std::unique_ptr<TargetFile> Create(const std::string& relative, bool executable);
    // Gives `from` the name `to`, replacing a file of that name; throws when it fails.
    virtual void Rename(const std::string& from, const std::string& to);
    // Deletes a file (a link itself, never what it names); errors are ignored.
    virtual void Remove(const std::string& relative);
    // What the name stands for (a link itself, not followed); none when nothing has it.
    virtual std::optional<FileIdentity> Identify(const std::string& relative);

    // The name of the lock file in the target folder, and whether a name is one of the
    // installer's own (the lock or a temporary file), which are never copied as a book's files.
    static const char* LockFileName();
    static bool IsInstallerFileName(const std::string& name);

protected:
    // The folder holding `relative`, opened without following links; throws as Create does.
    int OpenParent(const std::string& relative, std::string& leaf, const char* what);
    // The temporary files left by an installation that was cut off are removed from a folder
    // the first time something is written into it.
    void RemoveLeftovers(int folderFd, const std::string& folder);

    int folder_ = -1;
    int lock_ = -1;
    std::string resolved_;
    std::set<std::string> cleaned_;
};

}  // namespace pagivox::installer
