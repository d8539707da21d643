#pragma once
// The program manager of a freedesktop desktop: a group becomes a submenu of the applications
// menu (a folder under applications/, a .directory file and a merged .menu file), an item
// becomes a desktop entry in that folder with the book's icon beside it.
#include <string>

#include "installer/core/program_manager.h"

namespace pagivox::installer {

class FreedesktopProgramManager : public ProgramManager {
public:
    // `dataHome` and `configHome` stand for $XDG_DATA_HOME and $XDG_CONFIG_HOME.
    FreedesktopProgramManager(std::string dataHome, std::string configHome);
    // The folders the environment names, by default ~/.local/share and ~/.config.
    static FreedesktopProgramManager FromEnvironment();

    bool Open() override;
    bool Execute(const std::string& command) override;
    void Close() override;

    // Files written for the current group and its last item ("" before they are written).
    const std::string& GroupFolder() const { return groupFolder_; }
    const std::string& EntryPath() const { return entryPath_; }
    std::string DirectoryFilePath() const;
    std::string MenuFilePath() const;

    // One argument of an Exec line, quoted and escaped as the desktop entry format asks.
    static std::string QuoteExecArgument(const std::string& argument);
    // A string value of a desktop entry (\s, \n, \t, \r, \\ escapes).
    static std::string EscapeValue(const std::string& value);

private:
    bool CreateGroup(const std::string& name);
    bool AddItem(const std::string& commandLine, const std::string& title);
    bool WriteMenuFile() const;

    std::string dataHome_;
    std::string configHome_;
    bool open_ = false;
    std::string groupName_;
    std::string groupId_;
    std::string groupFolder_;
    std::string entryPath_;
};

}  // namespace pagivox::installer
