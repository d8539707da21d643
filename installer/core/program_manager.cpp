#include "installer/core/program_manager.h"

namespace pagivox::installer {

std::string CreateGroupCommand(const std::string& groupName) { return "[CreateGroup(" + groupName + ")]\r\n"; }

std::string AddItemCommand(const std::string& commandLine, const std::string& title) {
    return "[AddItem(" + commandLine + ", " + title + ")]\r\n";
}

bool SendGroupCommands(ProgramManager& manager, const std::string& groupName, const std::string& targetFolder,
                       const std::string& readerFileName) {
    try {
        manager.Open();
        manager.Execute(CreateGroupCommand(groupName));
        manager.Execute(AddItemCommand(targetFolder + readerFileName, groupName));
        manager.Close();
    } catch (...) {
        // The menu entry is a convenience; the book is installed either way.
    }
    return true;
}

}  // namespace pagivox::installer
