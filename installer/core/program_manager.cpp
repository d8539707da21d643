/*
 * Builds the two bracketed command lines for the program manager and sends them in one
 * conversation: group first, then the item that belongs in it.
 */
#include "installer/core/program_manager.h"

namespace pagivox::installer {

std::string CreateGroupCommand(const std::string& groupName) { return "[CreateGroup(" + groupName + ")]\r\n"; }

std::string AddItemCommand(const std::string& commandLine, const std::string& title) {
    return "[AddItem(" + commandLine + ", " + title + ")]\r\n";
}

std::string MenuItemTitle(const std::string& bookTitle, const std::string& groupName) {
    // With "  My Book\t" the first kept index is 2 and the last is 8, so substr(2, 7) gives "My
    // Book". Blanks inside the title stay.
    const auto first = bookTitle.find_first_not_of(" \t");
    if (first == std::string::npos) return groupName;
    const auto last = bookTitle.find_last_not_of(" \t");
    return bookTitle.substr(first, last - first + 1);
}

bool SendGroupCommands(ProgramManager& manager, const std::string& groupName, const std::string& itemTitle,
                       const std::string& targetFolder, const std::string& readerFileName) {
    // The bool answers of Open and Execute are deliberately not looked at, so a refusal does not
    // stop the sequence.
    try {
        manager.Open();
        manager.Execute(CreateGroupCommand(groupName));
        manager.Execute(AddItemCommand(targetFolder + readerFileName, itemTitle));
        manager.Close();
    } catch (...) {
        // The menu entry is a convenience; the book is installed either way.
    }
    return true;
}

}  // namespace pagivox::installer
