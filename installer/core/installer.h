#pragma once
// The installation's steps without the window: the target folder, the copying of the file list
// and of the program, the reader's name for the copy and the menu entry. Messages and questions
// go through platform::services(); the window (or the unattended run) shows the rest.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "installer/core/book_folder.h"
#include "installer/core/program_manager.h"
#include "installer/core/target_io.h"

namespace pagivox::installer {

// The name the copied program is first given, and the reader's name it then takes.
inline constexpr const char* kProgramCopyName = "setup.exe";
inline constexpr const char* kReaderFileName = "PAGIV_1.EXE";
// Files are copied through one buffer of this size per file.
inline constexpr std::size_t kCopyBlockSize = 8192;
// Within a long file, waiting input (a click on Cancel) is handled after this many blocks.
inline constexpr int kBlocksBetweenInput = 64;

// The text without the spaces and tabs at its ends.
std::string removeSpaces(const std::string& text);
// The folder typed in the window as the installation works with it: spaces around it removed,
// a leading "~/" read as the home folder, made absolute, ending in "/". "" when nothing is typed.
std::string TargetFolderOf(const std::string& typed);
// ~/Pagivox/ with the home folder written out.
std::string DefaultTargetFolder();

// Where the book comes from: its folder (ending in "/") and the running program file.
struct InstallSource {
    std::string folder;
    std::string programPath;
};

class Installer {
public:
    enum class Result { Installed, FolderRefused, CopyFailed, GroupFailed };

    Installer(InstallSource source, std::vector<std::string> fileList, ProgramManager& manager, TargetIo& io);

    // What the window does between the steps; each may be left empty.
    std::function<void()> OnCopyStart;  // the copying is about to begin
    // Handles the input waiting meanwhile (a click on Cancel): after the hourglass appears,
    // after each file and every kBlocksBetweenInput blocks within a file.
    std::function<void()> HandleWaitingInput;
    std::function<void(const std::string& name)> OnFileCopied;

    // The whole installation into the folder typed in the window; the failure boxes are shown
    // on the way, each cause once. Can be run again after a failure.
    Result Install(const std::string& typedFolder);

    // Cancel during the copying: the copying stops after the file being copied, or within a long
    // file (whose unfinished copy is removed).
    void Cancel() { cancel_ = true; }
    bool CancelRequested() const { return cancel_; }

    // Makes the folder (parents first) or, when it exists, asks whether to copy over it.
    bool createPath(const std::string& folder);
    // Copies every file of the list, then the program, and gives the copy the reader's name.
    bool CopiaArchivos();
    bool createGroup();  // makes the menu group and item

    const std::string& TargetFolder() const { return target_; }
    const std::vector<std::string>& FileList() const { return lista_; }
    // The message of the last error raised while copying ("" when there was none).
    const std::string& LastError() const { return lastError_; }
    std::string ProductName() const;

private:
    bool IntoTheBook(const std::string& folder);
    bool OpenTarget();
    bool CopyListed(const BookFolder& book, const std::string& entry);
    void CopyFile(const SourceFile& source, const std::string& sourcePath, const std::string& targetName,
                  bool executable);
    void HandleInput();
    bool EnoughSpace();
    void GiveReaderName();
    void faltaArchivo(const std::string& sourcePath);  // "file missing": the message
    void Refuse(const std::string& sourcePath, Refusal why);
    void MakePath(const std::string& folder);
    void Warn(const std::string& text1252);

    InstallSource source_;
    std::vector<std::string> lista_;  // "list": the files to copy
    ProgramManager& manager_;
    TargetIo& io_;
    std::string target_;
    std::string lastError_;
    bool cancel_ = false;
    bool failureShown_ = false;  // the box of the failure has been shown with its cause
};

}  // namespace pagivox::installer
