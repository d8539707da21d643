// The documents name the files of the source tree: every path they give in backquotes that starts
// in a folder of the repository must be there, so a file that moves or goes takes its mention in
// README.md, docs/ARCHITECTURE.md or docs/names.md with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kSource = PAGIVOX_SOURCE_DIR;

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The top-level folders of the source tree (build output folders are no part of it).
std::set<std::string> TopFolders() {
    std::set<std::string> folders;
    for (const auto& entry : fs::directory_iterator(kSource)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory() && name[0] != '.' && name.rfind("build", 0) != 0) folders.insert(name);
    }
    return folders;
}

struct Mention {
    std::string path;
    int line;
};

// The words inside backquotes that look like paths of the tree: a top-level folder, then "/" and
// more. A word with a placeholder ("<name>", "*", "…") names no single file and is left out.
std::vector<Mention> PathsNamed(const std::string& text, const std::set<std::string>& top) {
    std::vector<Mention> found;
    const std::regex quoted("`([^`\n]+)`");
    const std::regex word("[A-Za-z0-9_.\\-]+(/[A-Za-z0-9_.\\-]+)*/?");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), quoted); it != std::sregex_iterator(); ++it) {
        const std::string inside = (*it)[1].str();
        const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + it->position(), '\n'));
        std::istringstream words(inside);
        std::string w;
        while (words >> w) {
            while (!w.empty() && std::string(",;:()").find(w.back()) != std::string::npos) w.pop_back();
            while (!w.empty() && std::string("(").find(w.front()) != std::string::npos) w.erase(0, 1);
            if (w.find('/') == std::string::npos || !std::regex_match(w, word)) continue;
            if (!top.count(w.substr(0, w.find('/')))) continue;
            found.push_back({w, line});
        }
    }
    return found;
}

TEST(DocsPaths, FindsThePathsOfASampleText) {
    const std::set<std::string> top{"platform", "tests"};
    const std::vector<Mention> m = PathsNamed(
        "a `platform/files.cpp` and `tests/engine/` and `app/x.cpp`\n"
        "`tests/<dir>/a.cpp` `platform/files.cpp: OpenBookFile` `sections.h`",
        top);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].path, "platform/files.cpp");
    EXPECT_EQ(m[1].path, "tests/engine/");
    EXPECT_EQ(m[2].path, "platform/files.cpp");
    EXPECT_EQ(m[2].line, 2);
}

TEST(DocsPaths, EveryPathTheDocumentsNameExists) {
    const std::set<std::string> top = TopFolders();
    ASSERT_TRUE(top.count("platform")) << kSource;
    for (const char* doc : {"README.md", "docs/ARCHITECTURE.md", "docs/names.md"}) {
        const std::string text = ReadText(kSource / doc);
        ASSERT_FALSE(text.empty()) << doc;
        const std::vector<Mention> named = PathsNamed(text, top);
        EXPECT_FALSE(named.empty()) << doc << " names no file of the tree";
        for (const Mention& m : named)
            EXPECT_TRUE(fs::exists(kSource / m.path)) << doc << ":" << m.line << ": no such file or folder: " << m.path;
    }
}

}  // namespace
