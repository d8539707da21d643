/*
 * Turns program-manager command strings into files of a freedesktop menu. After a successful Open,
 * Execute matches a command against two forms. CreateGroup must come before AddItem, as it sets
 * the group name, id and folder that the item and the file paths are built from. Both finish by
 * rebuilding the merged .menu file from the .desktop files then in the group's folder, so the
 * disk, not memory, holds the list of books.
 */
#include "installer/core/freedesktop_menu.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "book/entities.h"
#include "installer/core/installer_mode.h"
#include "platform/xdg.h"
#include "resources/embedded.h"

namespace pagivox::installer {

namespace fs = std::filesystem;

namespace {

constexpr const char* kVendor = "pagivox";
constexpr const char* kIconName = "pagivox-icon.png";

// A name usable in a file name and a desktop-file ID: letters, digits, "-", "_" and "." (not
// first) stay, everything else becomes "-".
std::string FileNamePart(const std::string& text) {
    // Works on bytes, so a two-byte UTF-8 letter becomes "--". "My Book" gives "My-Book" and ".x"
    // gives "-x". The result is never empty, so paths built from it keep a real name.
    std::string out;
    for (char c : text) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || (c == '.' && !out.empty());
        out += keep ? c : '-';
    }
    return out.empty() ? std::string(kVendor) : out;
}

// Two books installed in different folders get entries of their own, the same folder the same.
std::string Hash8(const std::string& text) {
    // 32-bit FNV-1a: xor first, then multiply, with unsigned arithmetic wrapping around. The
    // result ends up in file names, so another hash would put a second entry beside the old one
    // when a book is installed again.
    std::uint32_t h = 2166136261u;
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    // Eight hex digits, padded with zeros, and the terminating zero.
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", h);
    return buf;
}

std::string XmlEscape(const std::string& text) { return shell::EscapeMarkup(text); }

// The whole file or nothing: written under a temporary name, then renamed.
bool WriteWhole(const std::string& path, std::string_view content) {
    std::error_code ec;
    // An error here is not examined; if the folder is missing, opening the temporary file fails
    // below.
    fs::create_directories(fs::path(path).parent_path(), ec);
    // Kept in the destination's folder so that the rename stays within one file system; the
    // process id keeps two running installers from sharing a temporary file.
    std::string temporary = path + ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        // Buffered data must reach the system before the check, or a full disk would go unnoticed.
        // The same check catches a file that could not be opened, and the block's end closes the
        // file before it is renamed.
        out.flush();
        if (!out) {
            fs::remove(temporary, ec);
            return false;
        }
    }
    fs::rename(temporary, path, ec);
    if (ec) fs::remove(temporary, ec);
    return !ec;
}

// "[Name(arguments)]" followed by an optional CR LF: the arguments, or none.
std::optional<std::string> CommandArguments(std::string command, const std::string& name) {
    while (!command.empty() && (command.back() == '\n' || command.back() == '\r')) command.pop_back();
    std::string head = "[" + name + "(";
    // The length check comes first because it keeps the subtractions from wrapping.
    // "[CreateGroup(Pagivox)]" gives "Pagivox", while "[AddItem()]" gives an empty string, which
    // differs from no match.
    if (command.size() < head.size() + 2 || command.compare(0, head.size(), head) != 0 ||
        command.compare(command.size() - 2, 2, ")]") != 0)
        return std::nullopt;
    return command.substr(head.size(), command.size() - head.size() - 2);
}

}  // namespace

FreedesktopProgramManager::FreedesktopProgramManager(std::string dataHome, std::string configHome)
    : dataHome_(std::move(dataHome)), configHome_(std::move(configHome)) {}

FreedesktopProgramManager FreedesktopProgramManager::FromEnvironment() {
    // Without a home folder there is no menu to add to, and nothing is written anywhere else.
    return FreedesktopProgramManager(platform::XdgBaseFolder("XDG_DATA_HOME", ".local/share"),
                                     platform::XdgBaseFolder("XDG_CONFIG_HOME", ".config"));
}

bool FreedesktopProgramManager::Open() {
    open_ = !dataHome_.empty() && !configHome_.empty();
    return open_;
}

// The group fields stay set, so after another Open an AddItem still goes to the last group.
void FreedesktopProgramManager::Close() { open_ = false; }

bool FreedesktopProgramManager::Execute(const std::string& command) {
    if (!open_) return false;
    if (std::optional<std::string> name = CommandArguments(command, "CreateGroup")) return CreateGroup(*name);
    if (std::optional<std::string> args = CommandArguments(command, "AddItem")) {
        // The command line is a path that may hold ", " itself; the title is what follows the
        // last one.
        std::size_t comma = args->rfind(", ");
        // With no separator the whole text is the command line, and the item takes the group's
        // name as title.
        if (comma == std::string::npos) return AddItem(*args, groupName_);
        // "/home/a, b/PAGIV_1.EXE, Birds" splits into "/home/a, b/PAGIV_1.EXE" and "Birds"; a
        // title must therefore not contain ", " itself.
        return AddItem(args->substr(0, comma), args->substr(comma + 2));
    }
    return false;
}

std::string FreedesktopProgramManager::DirectoryFilePath() const {
    // WriteMenuFile puts this same file name into its Directory element; change both together.
    return dataHome_ + "/desktop-directories/" + kVendor + "-" + groupId_ + ".directory";
}

std::string FreedesktopProgramManager::MenuFilePath() const {
    return configHome_ + "/menus/applications-merged/" + kVendor + "-" + groupId_ + ".menu";
}

bool FreedesktopProgramManager::CreateGroup(const std::string& name) {
    if (name.empty()) return false;
    groupName_ = name;
    // The id goes into paths and desktop-file IDs, the unchanged name into what the user reads.
    groupId_ = FileNamePart(name);
    groupFolder_ = dataHome_ + "/applications/" + groupId_ + "/";
    std::error_code ec;
    fs::create_directories(groupFolder_, ec);
    // The error code is tested, not the return value, which is also false when the folder already
    // exists.
    if (ec) return false;
    std::string_view icon = pagivox::embedded::Find(kIconName);
    std::string iconPath = groupFolder_ + kIconName;
    // The icon is optional: without it the group is still made, only with no Icon line.
    bool iconWritten = !icon.empty() && WriteWhole(iconPath, icon);
    std::string directory = "[Desktop Entry]\nType=Directory\nName=" + EscapeValue(name) + "\n";
    if (iconWritten) directory += "Icon=" + EscapeValue(iconPath) + "\n";
    return WriteWhole(DirectoryFilePath(), directory) && WriteMenuFile();
}

bool FreedesktopProgramManager::AddItem(const std::string& commandLine, const std::string& title) {
    // An empty folder means no CreateGroup with a name has run yet.
    if (groupFolder_.empty() || commandLine.empty()) return false;
    std::string bookFolder = FolderOf(commandLine);
    std::string iconPath = groupFolder_ + kIconName;
    std::error_code ec;
    // Exec needs two layers in this order: quoting for the argument, then escaping for the value.
    // A "$" in the path becomes "\$" and then "\\$" in the file; the reader of the entry undoes
    // them in reverse.
    std::string entry = "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + EscapeValue(title) + "\n" +
                        "Exec=" + EscapeValue(QuoteExecArgument(commandLine) + " " + QuoteExecArgument(bookFolder)) +
                        "\n" + "Path=" + EscapeValue(bookFolder) + "\n";
    if (fs::exists(iconPath, ec)) entry += "Icon=" + EscapeValue(iconPath) + "\n";
    entry += "Terminal=false\nCategories=Education;Viewer;\n";
    // The same path and title give the same name, so a repeated installation replaces its entry.
    entryPath_ = groupFolder_ + kVendor + "-" + FileNamePart(title) + "-" + Hash8(commandLine) + ".desktop";
    return WriteWhole(entryPath_, entry) && WriteMenuFile();
}

// The submenu lists every entry of the group's folder, so books installed earlier keep theirs.
bool FreedesktopProgramManager::WriteMenuFile() const {
    std::vector<std::string> ids;
    std::error_code ec;
    // The error-code forms do not throw on file system errors; if the folder cannot be read, the
    // loop ends and the menu is written with the entries found so far.
    for (fs::directory_iterator it(groupFolder_, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // The suffix test also skips WriteWhole's temporary files, which end in ".tmp-" and a
        // number.
        if (name.size() > 8 && name.compare(name.size() - 8, 8, ".desktop") == 0)
            ids.push_back(groupId_ + "-" + name);  // the desktop-file ID of applications/<group>/<name>
    }
    // Directory order is unspecified; sorting gives the same file for the same entries.
    std::sort(ids.begin(), ids.end());
    // The outer menu repeats the name Applications so that merging places the inner one under it
    // as a submenu.
    std::string menu =
        "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/menu-spec/menu-1.0.dtd\">\n"
        "<Menu>\n  <Name>Applications</Name>\n  <Menu>\n    <Name>" +
        XmlEscape(groupName_) + "</Name>\n    <Directory>" + XmlEscape(std::string(kVendor) + "-" + groupId_) +
        ".directory</Directory>\n    <Include>\n";
    for (const std::string& id : ids) menu += "      <Filename>" + XmlEscape(id) + "</Filename>\n";
    menu += "    </Include>\n  </Menu>\n</Menu>\n";
    return WriteWhole(MenuFilePath(), menu);
}

std::string FreedesktopProgramManager::QuoteExecArgument(const std::string& argument) {
    std::string out = "\"";
    for (char c : argument) {
        // These four characters keep a special meaning inside double quotes. A folder "50% $x"
        // comes out as "50%% \$x" within its quotes.
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        if (c == '%') out += '%';  // "%%" is a literal percent sign, not a field code
        out += c;
    }
    return out + "\"";
}

std::string FreedesktopProgramManager::EscapeValue(const std::string& value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            // Only the first character needs this: two leading spaces become "\s" and a plain
            // space.
            case ' ': out += i == 0 ? "\\s" : " "; break;  // a leading space would be trimmed
            default: out += c;
        }
    }
    return out;
}

}  // namespace pagivox::installer
