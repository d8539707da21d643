#include "installer/core/installer.h"

#include <csignal>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "installer/core/file_list.h"
#include "platform/errors.h"
#include "platform/services.h"
#include "platform/text1252.h"
#include "book/descriptor.h"
#include "book/strings.h"
#include "book/text_ids.h"

using namespace pagivox::texts;

namespace pagivox::installer {

namespace fs = std::filesystem;
using pagivox::shell::LoadText;

namespace {

// The copy is stopped by Cancel within a long file.
struct CopyCancelled {};

// A write beyond the file-size limit fails with EFBIG instead of ending the program, so that the
// user learns why the installation failed.
class FileSizeSignalIgnored {
public:
    FileSizeSignalIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, &previous_);
    }
    ~FileSizeSignalIgnored() { ::sigaction(SIGXFSZ, &previous_, nullptr); }
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

private:
    struct sigaction previous_ {};
};

// The lock on the target is held until the installation ends, whichever way it ends.
class TargetClosed {
public:
    explicit TargetClosed(TargetIo& io) : io_(io) {}
    ~TargetClosed() { io_.Close(); }
    TargetClosed(const TargetClosed&) = delete;
    TargetClosed& operator=(const TargetClosed&) = delete;

private:
    TargetIo& io_;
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

std::string Utf8Text(int n) { return LoadText(n); }  // texts are UTF-8 already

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

std::string Installer::ProductName() const { return LoadText(kTextProductName); }

void Installer::Warn(const std::string& text1252) {
    platform::services().MessageDlg(text1252, platform::MsgType::Warning, platform::mbOK);
}

Installer::Result Installer::Install(const std::string& typedFolder) {
    cancel_ = false;
    failureShown_ = false;
    target_ = TargetFolderOf(typedFolder);
    lastError_.clear();
    if (target_.empty() || IntoTheBook(target_) || !createPath(target_)) {
        // A folder that could not be made says why; one the user declined needs no reason.
        Warn(LoadText(kTextChooseOtherFolder) + ProductName() + (lastError_.empty() ? "" : "\n" + lastError_));
        cancel_ = false;
        return Result::FolderRefused;
    }
    if (!OpenTarget()) {
        cancel_ = false;
        return Result::FolderRefused;
    }
    TargetClosed closed(io_);
    if (OnCopyStart) OnCopyStart();
    if (!CopiaArchivos()) {
        if (!failureShown_) Warn(LoadText(kTextInstallFailed));
        cancel_ = false;
        return Result::CopyFailed;
    }
    if (!createGroup()) {
        Warn(LoadText(kTextInstallFailed));
        cancel_ = false;
        return Result::GroupFailed;
    }
    return Result::Installed;
}

// The book's own folder, or one inside it, would be written into while it is read: refused
// before anything is made.
bool Installer::IntoTheBook(const std::string& folder) {
    const std::string book = BookFolder(source_.folder).Resolved();
    if (!IsSameOrInside(ResolvedAsFarAsItExists(folder), book)) return false;
    Warn(LoadText(kTextIntoOwnFolder) + folder);
    return true;
}

// The folder is resolved and locked once; from here on every file is written through it.
bool Installer::OpenTarget() {
    try {
        io_.Open(target_);
    } catch (const ETargetBusy&) {
        Warn(LoadText(kTextInstallUnderWay) + target_);
        return false;
    } catch (const std::exception& e) {
        lastError_ = e.what();
        Warn(LoadText(kTextChooseOtherFolder) + ProductName() + "\n" + e.what());
        return false;
    }
    // The name typed may have changed since it was looked at (a link put in its place).
    if (IsSameOrInside(io_.ResolvedFolder(), BookFolder(source_.folder).Resolved())) {
        io_.Close();
        Warn(LoadText(kTextIntoOwnFolder) + target_);
        return false;
    }
    return true;
}

bool Installer::createPath(const std::string& folder) {
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (io_.FolderExists(path)) {
        platform::MsgResult answer =
            platform::services().MessageDlg(LoadText(kTextFolderExists) + "\n" + LoadText(kTextOverwriteFiles),
                                            platform::MsgType::Warning, platform::mbYes | platform::mbCancel);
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
    if (!lastError_.empty()) return;  // the first folder that could not be made is the cause
    std::string why;
    if (!io_.MakeFolder(folder, &why)) lastError_ = "Cannot create folder " + folder + ": " + why;
}

void Installer::faltaArchivo(const std::string& sourcePath) {
    platform::services().MessageDlg(LoadText(kTextFile) + sourcePath + LoadText(kTextIsMissing),
                                    platform::MsgType::Error, platform::mbOK);
}

void Installer::Refuse(const std::string& sourcePath, Refusal why) {
    int reason = why == Refusal::LeavesFolder  ? kTextRefusedLeavesFolder
                 : why == Refusal::LinkOutside ? kTextRefusedLinkOutside
                                               : kTextRefusedNotRegular;
    platform::services().MessageDlg(LoadText(kTextFile) + sourcePath + LoadText(kTextIsRefused) + LoadText(reason),
                                    platform::MsgType::Error, platform::mbOK);
}

void Installer::HandleInput() {
    if (HandleWaitingInput) HandleWaitingInput();
}

bool Installer::CopiaArchivos() {
    platform::Hourglass hourglass;
    FileSizeSignalIgnored signal;
    // A click on Cancel made before the copying began is handled here; later ones between the
    // files and within long files.
    HandleInput();
    lastError_.clear();
    try {
        if (!EnoughSpace()) return false;
        BookFolder book(source_.folder);
        for (const std::string& entry : lista_) {
            if (!CopyListed(book, entry)) return false;
            HandleInput();
            if (cancel_) throw CopyCancelled{};
        }
        SourceFile program = BookFolder::OpenRegular(source_.programPath);
        if (!program.IsOpen()) {
            if (program.Refused() == Refusal::Missing)
                faltaArchivo(source_.programPath);
            else
                Refuse(source_.programPath, program.Refused());
            return false;
        }
        CopyFile(program, source_.programPath, kProgramCopyName, true);
        HandleInput();
        if (cancel_) throw CopyCancelled{};
        GiveReaderName();
        return true;
    } catch (const CopyCancelled&) {
        Warn(LoadText(kTextCancelledByUser));
        return false;
    } catch (const std::exception& e) {
        lastError_ = e.what();
        Warn(LoadText(kTextInstallError) + "\n" + e.what());
        failureShown_ = true;
        return false;
    }
}

bool Installer::CopyListed(const BookFolder& book, const std::string& entry) {
    if (!IsSafeListEntry(entry)) {
        Refuse(source_.folder + entry, Refusal::LeavesFolder);
        return false;
    }
    std::optional<std::string> relative = ResolveEntry(source_.folder, entry);
    if (!relative) {
        faltaArchivo(source_.folder + entry);
        return false;
    }
    SourceFile source = book.Open(*relative);
    if (!source.IsOpen()) {
        if (source.Refused() == Refusal::Missing)
            faltaArchivo(source_.folder + *relative);
        else
            Refuse(source_.folder + *relative, source.Refused());
        return false;
    }
    CopyFile(source, source_.folder + *relative, *relative, false);
    return true;
}

// The copy gets its real name only once it is complete and checked, so a failure (a full disk,
// a kill) never leaves a cut file under a name the reader would open; the unfinished temporary
// file goes away with `target`.
void Installer::CopyFile(const SourceFile& source, const std::string& sourcePath, const std::string& targetName,
                         bool executable) {
    std::size_t slash = targetName.find_last_of('/');
    if (slash != std::string::npos) io_.MakeSubfolder(targetName.substr(0, slash));
    const FileIdentity sourceFile{source.Status().st_dev, source.Status().st_ino, 0};
    if (std::optional<FileIdentity> there = io_.Identify(targetName); there && there->SameFile(sourceFile))
        throw platform::EInOutError("Cannot create file " + target_ + targetName + ": it is " + sourcePath + " itself");

    const std::uintmax_t atStart = static_cast<std::uintmax_t>(source.Status().st_size);
    auto changed = [&](std::uintmax_t seen) {
        return platform::EInOutError(Utf8Text(kTextFile) + sourcePath + Utf8Text(kTextChangedWhileCopied) + " (" +
                                     std::to_string(atStart) + " / " + std::to_string(seen) + ")");
    };
    std::unique_ptr<TargetFile> target = io_.Create(targetName, executable);
    std::vector<char> buffer(kCopyBlockSize);
    std::uintmax_t copied = 0;
    for (int blocks = 1;; ++blocks) {
        ssize_t got = ::read(source.fd(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw platform::EInOutError("Cannot read file " + sourcePath + ": " + std::strerror(errno));
        if (got == 0) break;
        copied += static_cast<std::uintmax_t>(got);
        // A file that grows while it is read is not followed to its new end.
        if (copied > atStart) throw changed(copied);
        target->Write(buffer.data(), static_cast<std::size_t>(got));
        if (blocks % kBlocksBetweenInput == 0) {
            HandleInput();
            if (cancel_) throw CopyCancelled{};
        }
    }
    struct stat after {};
    if (::fstat(source.fd(), &after) != 0 || copied != atStart || static_cast<std::uintmax_t>(after.st_size) != atStart)
        throw changed(copied != atStart ? copied : static_cast<std::uintmax_t>(after.st_size));
    target->Commit();
    target->PutInPlace();
    if (OnFileCopied) OnFileCopied(targetName);
}

bool Installer::EnoughSpace() {
    std::uintmax_t total = SizeOf(source_.programPath);
    for (const std::string& entry : lista_)
        if (std::optional<std::string> relative = ResolveEntry(source_.folder, entry))
            total += SizeOf(source_.folder + *relative);
    std::uintmax_t needed = total + total / 10;
    std::optional<std::uintmax_t> available = io_.FreeSpace(target_);
    if (available && *available < needed) {
        Warn(LoadText(kTextDisk) + target_ + LoadText(kTextNoFreeSpace));
        return false;
    }
    return true;
}

void Installer::GiveReaderName() {
    io_.Remove(kReaderFileName);
    io_.Rename(kProgramCopyName, kReaderFileName);
}

bool Installer::createGroup() {
    const std::string group = ProductName();
    const auto lines = shell::ReadDescriptorFile(source_.folder);
    const std::string bookTitle = lines && !lines->empty() ? lines->front() : std::string();
    return SendGroupCommands(manager_, group, MenuItemTitle(bookTitle, group), target_, kReaderFileName);
}

}  // namespace pagivox::installer
