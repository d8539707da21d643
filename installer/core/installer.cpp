#include "installer/core/installer.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "installer/core/file_list.h"
#include "platform/errors.h"
#include "platform/services.h"
#include "platform/text1252.h"
#include "shell/core/strings.h"

namespace pagivox::installer {

namespace fs = std::filesystem;
using pagivox::shell::LoadText;

namespace {

// Closes a source file on every path out of CopyFile.
class ReadHandle {
public:
    explicit ReadHandle(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~ReadHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    ReadHandle(const ReadHandle&) = delete;
    ReadHandle& operator=(const ReadHandle&) = delete;
    int fd() const { return fd_; }
    bool IsRegularFile() const {
        struct stat st {};
        return fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
    }

private:
    int fd_;
};

std::string ParentOf(const std::string& folder) {
    std::size_t slash = folder.find_last_of('/');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}

std::uintmax_t SizeOf(const std::string& path) {
    std::error_code ec;
    std::uintmax_t size = fs::file_size(path, ec);
    return ec ? 0 : size;
}

}  // namespace

std::string removeSpaces(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string TargetFolderOf(const std::string& typed) {
    std::string folder = removeSpaces(typed);
    if (folder.empty()) return "";
    if (folder == "~" || folder.rfind("~/", 0) == 0) {
        const char* home = std::getenv("HOME");
        folder = std::string(home ? home : "") + folder.substr(1);
    }
    std::error_code ec;
    fs::path full = fs::absolute(fs::path(folder), ec);
    std::string result = (ec ? fs::path(folder) : full).lexically_normal().string();
    if (result.empty() || result.back() != '/') result += '/';
    return result;
}

std::string DefaultTargetFolder() {
    const char* home = std::getenv("HOME");
    std::string folder = home && *home ? home : "";
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    return folder + "/Pagivox/";
}

Installer::Installer(InstallSource source, std::vector<std::string> fileList, ProgramManager& manager, TargetIo& io)
    : source_(std::move(source)), lista_(std::move(fileList)), manager_(manager), io_(io) {
    if (!source_.folder.empty() && source_.folder.back() != '/') source_.folder += '/';
}

std::string Installer::ProductName() const { return LoadText(434); }

void Installer::Warn(const std::string& text1252) {
    platform::services().MessageDlg(text1252, platform::MsgType::Warning, platform::mbOK);
}

Installer::Result Installer::Install(const std::string& typedFolder) {
    cancel_ = false;
    target_ = TargetFolderOf(typedFolder);
    if (target_.empty() || !createPath(target_)) {
        Warn(LoadText(422) + ProductName());
        cancel_ = false;
        return Result::FolderRefused;
    }
    if (OnCopyStart) OnCopyStart();
    if (!CopiaArchivos()) {
        Warn(LoadText(419));
        cancel_ = false;
        return Result::CopyFailed;
    }
    if (!createGroup()) {
        Warn(LoadText(419));
        cancel_ = false;
        return Result::GroupFailed;
    }
    return Result::Installed;
}

bool Installer::createPath(const std::string& folder) {
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (io_.FolderExists(path)) {
        platform::MsgResult answer = platform::services().MessageDlg(
            LoadText(412) + "\n" + LoadText(413), platform::MsgType::Warning, platform::mbYes | platform::mbCancel);
        if (answer != platform::mbYes) return false;
    } else {
        MakePath(path);
    }
    return io_.FolderExists(path);
}

// Parents first, so that a folder several levels below an existing one can be made; the root
// and folders that exist are left alone.
void Installer::MakePath(const std::string& folder) {
    if (folder.size() < 2 || io_.FolderExists(folder)) return;
    MakePath(ParentOf(folder));
    io_.MakeFolder(folder);
}

void Installer::faltaArchivo(const std::string& sourcePath) {
    platform::services().MessageDlg(LoadText(427) + sourcePath + LoadText(406),
                                    platform::MsgType::Error, platform::mbOK);
}

bool Installer::CopiaArchivos() {
    platform::Hourglass hourglass;
    // A click on Cancel made before the copying began is handled here; the window does not
    // respond again until the copying ends.
    if (HandleWaitingInput) HandleWaitingInput();
    lastError_.clear();
    try {
        if (!EnoughSpace()) return false;
        for (const std::string& entry : lista_) {
            if (!CopyListed(entry)) return false;
            if (cancel_) {
                Warn(LoadText(411));
                return false;
            }
        }
        if (!CopyFile(source_.programPath, kProgramCopyName, true)) return false;
        if (cancel_) {
            Warn(LoadText(411));
            return false;
        }
        return GiveReaderName();
    } catch (const std::exception& e) {
        lastError_ = e.what();
        Warn(LoadText(435));
        return false;
    }
}

bool Installer::CopyListed(const std::string& entry) {
    std::optional<std::string> relative = ResolveEntry(source_.folder, entry);
    if (!relative) {
        // Entries that would leave the folders (".." or absolute names) are refused like a
        // file that is not there.
        faltaArchivo(source_.folder + entry);
        return false;
    }
    return CopyFile(source_.folder + *relative, *relative, false);
}

bool Installer::CopyFile(const std::string& sourcePath, const std::string& targetName, bool executable) {
    ReadHandle source(sourcePath);
    if (!source.IsRegularFile()) {
        faltaArchivo(sourcePath);
        return false;
    }
    std::string targetPath = target_ + targetName;
    std::size_t slash = targetPath.find_last_of('/');
    std::string folder = targetPath.substr(0, slash + 1);
    if (folder != target_) {
        MakePath(folder.substr(0, folder.size() - 1));
        if (!io_.FolderExists(folder)) throw platform::EInOutError("Cannot create file " + targetPath);
    }
    // The real name appears only for a complete file, so a failure never leaves a truncated
    // file under a name the reader would open.
    std::string temporary = folder + ".~" + targetPath.substr(slash + 1) + ".part";
    std::vector<char> buffer(kCopyBlockSize);
    try {
        std::unique_ptr<TargetFile> target = io_.Create(temporary, executable);
        for (;;) {
            ssize_t got = ::read(source.fd(), buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) throw platform::EInOutError("Cannot read file " + sourcePath);
            if (got == 0) break;
            target->Write(buffer.data(), static_cast<std::size_t>(got));
        }
        target->Commit();
        io_.Rename(temporary, targetPath);
    } catch (...) {
        io_.Remove(temporary);
        throw;
    }
    if (OnFileCopied) OnFileCopied(targetName);
    return true;
}

bool Installer::EnoughSpace() {
    std::uintmax_t total = SizeOf(source_.programPath);
    for (const std::string& entry : lista_)
        if (std::optional<std::string> relative = ResolveEntry(source_.folder, entry))
            total += SizeOf(source_.folder + *relative);
    std::uintmax_t needed = total + total / 10;
    std::optional<std::uintmax_t> available = io_.FreeSpace(target_);
    if (available && *available < needed) {
        Warn(LoadText(414) + target_ + LoadText(415));
        return false;
    }
    return true;
}

bool Installer::GiveReaderName() {
    std::string reader = target_ + kReaderFileName;
    io_.Remove(reader);
    try {
        io_.Rename(target_ + kProgramCopyName, reader);
    } catch (const std::exception& e) {
        lastError_ = e.what();
        return false;
    }
    return true;
}

bool Installer::createGroup() {
    return SendGroupCommands(manager_, ProductName(), target_, kReaderFileName);
}

}  // namespace pagivox::installer
