#pragma once
// The conversation with the desktop's program manager: the installer opens it, sends the two
// commands that make the book's group and its item, and closes it. What the desktop does with
// them does not change the installation's result.
#include <string>

namespace pagivox::installer {

class ProgramManager {
public:
    virtual ~ProgramManager() = default;
    virtual bool Open() = 0;
    // One command, "[CreateGroup(name)]" or "[AddItem(command line, title)]" followed by CR LF;
    // UTF-8, since the command line holds a native path.
    virtual bool Execute(const std::string& command) = 0;
    virtual void Close() = 0;
};

std::string CreateGroupCommand(const std::string& groupName);
std::string AddItemCommand(const std::string& commandLine, const std::string& title);

// The title of a book's menu item: the book's own title (the first line of its descriptor, blanks
// trimmed), so two installed books are two items; the group name when the book has none.
std::string MenuItemTitle(const std::string& bookTitle, const std::string& groupName);

// Both commands for a book installed in `targetFolder` (ending in "/"): the group `groupName`
// and the item `itemTitle` in it, sent in one conversation. Always succeeds: a desktop without a menu, or one that
// refuses a command, leaves the installation successful.
bool SendGroupCommands(ProgramManager& manager, const std::string& groupName, const std::string& itemTitle,
                       const std::string& targetFolder, const std::string& readerFileName);

}  // namespace pagivox::installer
