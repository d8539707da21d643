// The build installed into a scratch prefix as `make install` does it: the files a desktop looks
// for and what they say, the installed programs' command lines, and the reader opened on the
// installed demo book by its folder, its PUB1.PUB and a page file.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "viewer/pageviewer.h"
#include "pagewin/tform1.h"
#include "platform/files.h"
#include "support/recording_services.h"
#include "book/descriptor.h"
#include "shell/reader_arguments.h"
#include "shell/tmain.h"
#include "support/run_program.h"

namespace fs = std::filesystem;
namespace sh = pagivox::shell;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

using pagivox::test::ProgramRun;
using pagivox::test::RunProgram;

// The id that the desktop entry and the AppStream data share, and where they are installed
// (literals, so the tables below can splice them).
#define APP_ID "org.pagivox.pagivox"
#define DESKTOP_FILE "share/applications/" APP_ID ".desktop"
#define METAINFO_FILE "share/metainfo/" APP_ID ".metainfo.xml"

QString Tool(const char* name) { return QStandardPaths::findExecutable(name); }

// The keys of a desktop entry's [Desktop Entry] group.
std::map<std::string, std::string> DesktopKeys(const std::string& text) {
    std::map<std::string, std::string> keys;
    std::istringstream in(text);
    std::string line;
    bool inGroup = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        const auto eq = line.find('=');
        if (inGroup && eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

// A descriptor's lines: the book's title, then one title per page (ASCII in the demo book).
std::vector<std::string> DescriptorLines(const fs::path& descriptor) {
    std::vector<std::string> lines;
    std::istringstream in(ReadAll(descriptor));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The long options a help text lists: its rows "  --width W   …" and "  -h, --help   …".
std::set<std::string> HelpOptions(const std::string& help) {
    std::set<std::string> options;
    for (const auto& m :
         QRegularExpression("^  (?:-[a-z], )?(--[a-z][a-z-]*[a-z])", QRegularExpression::MultilineOption)
             .globalMatch(QString::fromStdString(help)))
        options.insert(m.captured(1).toStdString());
    return options;
}

// The long options a piece of a manual page names (written "\-\-font\-size").
std::set<std::string> RoffOptions(const std::string& roff) {
    std::set<std::string> options;
    for (const auto& m :
         QRegularExpression(R"(\\-\\-([a-z]+(?:\\-[a-z]+)*))").globalMatch(QString::fromStdString(roff)))
        options.insert("--" + m.captured(1).replace("\\-", "-").toStdString());
    return options;
}

// The text of a manual page's section, up to the next one.
std::string Section(const std::string& roff, const std::string& name) {
    const std::string head = "\n.SH " + name + "\n";
    const auto start = roff.find(head);
    if (start == std::string::npos) return {};
    const auto end = roff.find("\n.SH ", start + head.size());
    return roff.substr(start + head.size(), end == std::string::npos ? std::string::npos : end - start - head.size());
}

// The tool page's COMMANDS section cut into its entries (".TP" then ".B" or ".BI" and the
// command's name), by command.
std::map<std::string, std::string> CommandEntries(const std::string& roff) {
    std::map<std::string, std::string> entries;
    const std::string commands = "\n" + Section(roff, "COMMANDS");
    const QRegularExpression tag(R"(\n\.TP\n\.BI? "?([a-z]+)[ "])");
    std::vector<std::pair<std::string, qsizetype>> starts;
    for (const auto& m : tag.globalMatch(QString::fromStdString(commands)))
        starts.emplace_back(m.captured(1).toStdString(), m.capturedStart());
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const auto from = static_cast<std::size_t>(starts[i].second);
        const auto to = i + 1 < starts.size() ? static_cast<std::size_t>(starts[i + 1].second) : commands.size();
        entries[starts[i].first] = commands.substr(from, to - from);
    }
    return entries;
}

class PackagingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        prefixDir = new QTemporaryDir;
        // The programs live in <build>/app/, so the build tree is two folders up.
        const fs::path build = fs::path(PAGIVOX_READER).parent_path().parent_path();
        const QString cmake = Tool("cmake");
        if (cmake.isEmpty()) {
            installError = "cmake not found";
            return;
        }
        const ProgramRun o =
            RunProgram(cmake, {"--install", QString::fromStdString(build.string()), "--prefix", prefixDir->path()});
        if (!o.finished || o.exitCode != 0) installError = "cmake --install failed:\n" + o.out + o.err;
    }
    static void TearDownTestSuite() {
        delete prefixDir;
        prefixDir = nullptr;
    }
    void SetUp() override { ASSERT_EQ(installError, "") << installError; }

    static fs::path Prefix() { return fs::path(prefixDir->path().toStdString()); }
    static fs::path Demo() { return Prefix() / "share/pagivox/demo"; }
    static QString Bin(const char* name) { return QString::fromStdString((Prefix() / "bin" / name).string()); }
    static QProcessEnvironment Offscreen() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        return env;
    }

    static QTemporaryDir* prefixDir;
    static std::string installError;
};
QTemporaryDir* PackagingTest::prefixDir = nullptr;
std::string PackagingTest::installError;

TEST_F(PackagingTest, InstallsEveryFileWhereTheDesktopLooksForIt) {
    struct Expected {
        const char* path;
        bool runnable;
    };
    const Expected files[] = {
        {"bin/pagivox", true},
        {"bin/pagivox-tool", true},
        {"libexec/pagivox/pagivox-tool-qt", true},
        {"libexec/pagivox/pagivox-tool-pictures.so", false},
        {"libexec/pagivox/pagivox-tool-import.so", false},
        {DESKTOP_FILE, false},
        {METAINFO_FILE, false},
        {"share/doc/pagivox/copyright", false},
        {"share/doc/pagivox/changelog.gz", false},
        {"share/bash-completion/completions/pagivox", false},
        {"share/bash-completion/completions/pagivox-tool", false},
        {"share/zsh/vendor-completions/_pagivox", false},
        {"share/mime/packages/pagivox.xml", false},
        {"share/icons/hicolor/scalable/apps/pagivox.svg", false},
        {"share/icons/hicolor/48x48/apps/pagivox.png", false},
        {"share/icons/hicolor/256x256/apps/pagivox.png", false},
        {"share/man/man1/pagivox.1.gz", false},
        {"share/man/man1/pagivox-tool.1.gz", false},
    };
    for (const Expected& f : files) {
        const fs::path p = Prefix() / f.path;
        ASSERT_TRUE(fs::is_regular_file(p)) << f.path;
        EXPECT_GT(fs::file_size(p), 0u) << f.path;
        const bool runnable = (fs::status(p).permissions() & fs::perms::owner_exec) != fs::perms::none;
        EXPECT_EQ(runnable, f.runnable) << f.path;
    }
    // The demo book, every file as it stands in the source tree.
    const fs::path source = fs::path(PAGIVOX_SOURCE_DIR) / "samples/demo";
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
        if (!entry.is_regular_file()) continue;
        ++count;
        const fs::path installed = Demo() / fs::relative(entry.path(), source);
        ASSERT_TRUE(fs::is_regular_file(installed)) << installed;
        EXPECT_EQ(ReadAll(installed), ReadAll(entry.path())) << installed;
    }
    EXPECT_GT(count, 0);
}

TEST_F(PackagingTest, DesktopEntryStartsTheReaderOnABookFile) {
    auto keys = DesktopKeys(ReadAll(Prefix() / DESKTOP_FILE));
    const std::pair<const char*, const char*> expected[] = {
        {"Type", "Application"},
        {"Name", "Pagivox"},
        {"GenericName", "E-book reader"},
        {"Exec", "pagivox %f"},
        {"Icon", "pagivox"},
        {"TryExec", "pagivox"},
        {"Categories", "Office;Viewer;"},
        {"StartupNotify", "true"},
        {"MimeType", "application/x-pagivox-book;application/epub+zip;"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(keys[key], value) << key;
    for (const char* key : {"Comment", "Comment[es]", "GenericName[es]", "Keywords"})
        EXPECT_FALSE(keys[key].empty()) << key;
    // What the entry names is installed: the program, the icon, the mime type.
    EXPECT_TRUE(fs::exists(Prefix() / "bin/pagivox"));
    EXPECT_TRUE(fs::exists(Prefix() / "share/icons/hicolor/scalable/apps" / (keys["Icon"] + ".svg")));
    EXPECT_NE(ReadAll(Prefix() / "share/mime/packages/pagivox.xml").find("type=\"application/x-pagivox-book\""),
              std::string::npos);
}

TEST_F(PackagingTest, DesktopEntryValidates) {
    const QString validator = Tool("desktop-file-validate");
    if (validator.isEmpty()) GTEST_SKIP() << "desktop-file-validate is not installed";
    const ProgramRun o = RunProgram(validator, {QString::fromStdString((Prefix() / DESKTOP_FILE).string())});
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(o.exitCode, 0) << o.out << o.err;
    // desktop-file-validate has nothing to say of the entry: no error, no warning, not even a hint.
    EXPECT_EQ(o.out + o.err, "") << "not even a hint";
}

// What a software centre reads: the AppStream data names the installed desktop entry, the
// programs and the mime type the entry opens, and its newest release is this build's version.
TEST_F(PackagingTest, AppStreamDataDescribesTheInstalledEntry) {
    QXmlStreamReader reader(QByteArray::fromStdString(ReadAll(Prefix() / METAINFO_FILE)));
    std::map<std::string, std::vector<std::string>> found;  // element name -> texts (or version)
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) continue;
        const std::string name = reader.name().toString().toStdString();
        if (name == "release") {
            found[name].push_back(reader.attributes().value("version").toString().toStdString());
        } else if (name == "id" || name == "launchable" || name == "binary" || name == "mediatype" ||
                   name == "category" || name == "project_license") {
            found[name].push_back(reader.readElementText().toStdString());
        }
    }
    ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    const std::map<std::string, std::vector<std::string>> expected = {
        {"id", {APP_ID}},
        {"launchable", {APP_ID ".desktop"}},
        {"project_license", {"MIT"}},
        {"binary", {"pagivox", "pagivox-tool"}},
        {"mediatype", {"application/x-pagivox-book", "application/epub+zip"}},
        {"category", {"Office", "Viewer"}},
    };
    for (const auto& [name, texts] : expected) EXPECT_EQ(found[name], texts) << name;
    ASSERT_FALSE(found["release"].empty());
    EXPECT_EQ(found["release"][0], PAGIVOX_VERSION);
    for (const std::string& binary : found["binary"]) EXPECT_TRUE(fs::exists(Prefix() / "bin" / binary)) << binary;
    EXPECT_TRUE(fs::exists(Prefix() / DESKTOP_FILE));

    const QString validator = Tool("appstreamcli");
    if (validator.isEmpty()) GTEST_SKIP() << "appstreamcli is not installed";
    const ProgramRun o =
        RunProgram(validator, {"validate", "--no-net", QString::fromStdString((Prefix() / METAINFO_FILE).string())});
    EXPECT_EQ(o.exitCode, 0) << o.out << o.err;
}

// The licence as Debian's machine-readable copyright file states it: the text of LICENSE.
TEST_F(PackagingTest, CopyrightFileCarriesTheLicence) {
    const std::string copyright = ReadAll(Prefix() / "share/doc/pagivox/copyright");
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u);
    EXPECT_NE(copyright.find("\nCopyright: 2026 The Pagivox developers\n"), std::string::npos);
    // Every line of the licence's text, indented by one space (an empty line as " .").
    std::istringstream licence(ReadAll(fs::path(PAGIVOX_SOURCE_DIR) / "LICENSE"));
    std::string expected, line;
    bool inText = false;
    while (std::getline(licence, line)) {
        inText = inText || line.rfind("Permission is hereby granted", 0) == 0;
        if (inText) expected += line.empty() ? " .\n" : " " + line + "\n";
    }
    ASSERT_FALSE(expected.empty());
    while (expected.size() > 3 && expected.compare(expected.size() - 3, 3, " .\n") == 0)
        expected.resize(expected.size() - 3);
    EXPECT_NE(copyright.find("License: Expat\n" + expected), std::string::npos) << copyright;
}

TEST_F(PackagingTest, IconsAreDrawnAtTheirSizes) {
    for (int size : {48, 256}) {
        const fs::path p =
            Prefix() / "share/icons/hicolor" / (std::to_string(size) + "x" + std::to_string(size)) / "apps/pagivox.png";
        QImage image(QString::fromStdString(p.string()));
        ASSERT_FALSE(image.isNull()) << p;
        EXPECT_EQ(image.size(), QSize(size, size)) << p;
        EXPECT_TRUE(image.hasAlphaChannel()) << p;
        // Not a blank square: the corners are see-through and the middle is painted.
        EXPECT_EQ(qAlpha(image.pixel(0, size - 1)), 0) << p;
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255) << p;
    }
    QXmlStreamReader svg(
        QByteArray::fromStdString(ReadAll(Prefix() / "share/icons/hicolor/scalable/apps/pagivox.svg")));
    ASSERT_TRUE(svg.readNextStartElement());
    EXPECT_EQ(svg.name(), QStringLiteral("svg"));
    EXPECT_EQ(svg.attributes().value("viewBox"), QStringLiteral("0 0 256 256"));
    while (!svg.atEnd()) svg.readNext();
    EXPECT_FALSE(svg.hasError()) << svg.errorString().toStdString();
}

TEST_F(PackagingTest, MimePackageRecognisesTheDescriptorInAnyLetterCase) {
    const fs::path xml = Prefix() / "share/mime/packages/pagivox.xml";
    QXmlStreamReader reader(QByteArray::fromStdString(ReadAll(xml)));
    // Each type's glob and its letter-case rule.
    std::map<QString, std::pair<QString, QString>> typeGlobs;
    QString type;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) continue;
        if (reader.name() == QStringLiteral("mime-type")) type = reader.attributes().value("type").toString();
        if (reader.name() == QStringLiteral("glob"))
            typeGlobs[type] = {reader.attributes().value("pattern").toString(),
                               reader.attributes().value("case-sensitive").toString()};
    }
    ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    ASSERT_EQ(typeGlobs.size(), 2u);
    EXPECT_EQ(typeGlobs["application/x-pagivox-book"].first, "PUB1.PUB");
    EXPECT_EQ(typeGlobs["application/x-pagivox-book"].second, "false");
    EXPECT_EQ(typeGlobs["application/epub+zip"].first, "*.epub");

    if (const QString lint = Tool("xmllint"); !lint.isEmpty()) {
        const ProgramRun o = RunProgram(lint, {"--noout", QString::fromStdString(xml.string())});
        EXPECT_EQ(o.exitCode, 0) << o.err;
    }
    // The database the desktop reads, made from the package: a glob that ignores letter case is
    // kept lower-cased and without the "cs" flag.
    const QString update = Tool("update-mime-database");
    if (update.isEmpty()) GTEST_SKIP() << "update-mime-database is not installed";
    const ProgramRun o = RunProgram(update, {QString::fromStdString((Prefix() / "share/mime").string())});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const std::string globs = ReadAll(Prefix() / "share/mime/globs2");
    EXPECT_TRUE(QString::fromStdString(globs).contains(
        QRegularExpression("^\\d+:application/x-pagivox-book:pub1\\.pub$", QRegularExpression::MultilineOption)))
        << globs;
}

TEST_F(PackagingTest, ManualPagesDescribeTheProgramsAsBuilt) {
    const QString gzip = Tool("gzip");
    ASSERT_FALSE(gzip.isEmpty());
    auto page = [&](const char* name) {
        const ProgramRun o =
            RunProgram(gzip, {"-dc", QString::fromStdString((Prefix() / "share/man/man1" / name).string())});
        EXPECT_EQ(o.exitCode, 0) << name << o.err;
        return o.out;
    };
    const std::string reader = page("pagivox.1.gz");
    const std::string tool = page("pagivox-tool.1.gz");
    EXPECT_EQ(reader.rfind(".TH PAGIVOX 1 ", 0), 0u);
    EXPECT_EQ(tool.rfind(".TH PAGIVOX-TOOL 1 ", 0), 0u);
    for (const std::string* text : {&reader, &tool})
        EXPECT_NE(text->find("\"Pagivox " PAGIVOX_VERSION "\""), std::string::npos) << "the version is filled in";

    // The reader's page names exactly the options its help lists.
    const ProgramRun help = RunProgram(Bin("pagivox"), {"--help"});
    ASSERT_EQ(help.exitCode, 0);
    EXPECT_EQ(RoffOptions(reader), HelpOptions(help.out)) << help.out;

    // The tool's page has an entry for every command its help lists, and no other; each entry
    // names the options of the command's own help (the ones dump, render and print share may be
    // named under OPTIONS instead), and none that the command does not take.
    const ProgramRun list = RunProgram(Bin("pagivox-tool"), {"--help"});
    ASSERT_EQ(list.exitCode, 0);
    std::set<std::string> listed;
    for (const auto& m : QRegularExpression("^  ([a-z]+)   ", QRegularExpression::MultilineOption)
                             .globalMatch(QString::fromStdString(list.out)))
        listed.insert(m.captured(1).toStdString());
    const std::map<std::string, std::string> entries = CommandEntries(tool);
    std::set<std::string> described;
    for (const auto& [name, entry] : entries) described.insert(name);
    EXPECT_EQ(described, listed) << list.out;
    const std::string shared = Section(tool, "OPTIONS");
    for (const auto& [name, entry] : entries) {
        if (name == "help") continue;
        const ProgramRun commandHelp = RunProgram(Bin("pagivox-tool"), {"help", QString::fromStdString(name)});
        ASSERT_EQ(commandHelp.exitCode, 0) << name;
        std::set<std::string> taken = HelpOptions(commandHelp.out);
        taken.erase("--help");
        const std::set<std::string> inEntry = RoffOptions(entry);
        const std::set<std::string> inShared = RoffOptions(shared);
        for (const std::string& option : taken)
            EXPECT_TRUE(inEntry.count(option) || inShared.count(option))
                << name << " " << option << " is not described";
        for (const std::string& option : inEntry)
            EXPECT_TRUE(taken.count(option)) << name << " " << option << " is described but not taken";
    }
}

TEST_F(PackagingTest, InstalledProgramsAnswerHelpAndVersion) {
    struct Case {
        const char* program;
        const char* argument;
        std::string expected;  // the start of what is printed
    };
    const Case cases[] = {
        {"pagivox", "--version", "pagivox " PAGIVOX_VERSION},
        {"pagivox-tool", "--version", "pagivox-tool " PAGIVOX_VERSION},
        {"pagivox", "--help", "usage: pagivox "},
        {"pagivox", "-h", "usage: pagivox "},
        {"pagivox-tool", "--help", "usage: pagivox-tool "},
    };
    for (const Case& c : cases) {
        // No display is needed to answer these.
        const ProgramRun o = RunProgram(Bin(c.program), {c.argument}, 30000, Offscreen());
        ASSERT_TRUE(o.finished) << c.program << " " << c.argument;
        EXPECT_EQ(o.exitCode, 0) << c.program << " " << c.argument;
        EXPECT_EQ((o.out + o.err).rfind(c.expected, 0), 0u) << c.program << " " << c.argument << ": " << o.out << o.err;
    }
}

// The installed tool is a program without Qt and its private folder: every kind of command works
// from the prefix (one it runs itself, one that reads pictures, an import, one it hands to the Qt
// program), the program on the path loads no Qt library, and a copy of it taken away from its
// folder still runs what needs nothing from there and says what it misses for the rest.
TEST_F(PackagingTest, InstalledToolFindsItsPrivateFolder) {
    QTemporaryDir scratch;
    const QString page = QString::fromStdString((Demo() / "p1.htm").string());
    const QString imported = scratch.filePath("imported");
    ASSERT_TRUE(QDir(scratch.path()).mkdir("pages"));
    std::ofstream(scratch.filePath("pages/index.html").toStdString()) << "<title>Pages</title><p>one";
    struct Case {
        QStringList args;
        std::string out;  // the start of what is printed
    };
    const Case cases[] = {
        {{"path", "A\\B.HTM"}, "A\\B.HTM\n"},
        {{"check", QString::fromStdString(Demo().string())}, ""},
        {{"dump", page, "--fixed-metrics"}, "{\"title\":"},
        {{"dump", page}, "{\"title\":"},
        {{"import", scratch.filePath("pages"), "--out", imported}, "Imported "},
    };
    for (const Case& c : cases) {
        const ProgramRun o = RunProgram(Bin("pagivox-tool"), c.args, 60000, Offscreen());
        ASSERT_TRUE(o.finished) << c.args.join(' ').toStdString();
        EXPECT_EQ(o.exitCode, 0) << c.args.join(' ').toStdString() << ": " << o.err;
        EXPECT_EQ(o.out.rfind(c.out, 0), 0u) << c.args.join(' ').toStdString() << ": " << o.out;
    }
    // The demo book's pictures were read: a picture that failed would be an error of the check.
    const ProgramRun checked = RunProgram(Bin("pagivox-tool"), {"check", QString::fromStdString(Demo().string())});
    EXPECT_NE(checked.out.find("0 errors"), std::string::npos) << checked.out;

    const QString readelf = Tool("readelf");
    if (!readelf.isEmpty()) {
        const ProgramRun dynamic = RunProgram(readelf, {"-dW", Bin("pagivox-tool")});
        ASSERT_EQ(dynamic.exitCode, 0);
        EXPECT_EQ(dynamic.out.find("libQt"), std::string::npos) << dynamic.out;
    }

    const QString away = scratch.filePath("pagivox-tool");
    ASSERT_TRUE(QFile::copy(Bin("pagivox-tool"), away));
    const ProgramRun path = RunProgram(away, {"path", "x"});
    EXPECT_EQ(path.exitCode, 0);
    EXPECT_EQ(path.out, "x\n");
    const ProgramRun dump = RunProgram(away, {"dump", page}, 60000, Offscreen());
    EXPECT_EQ(dump.exitCode, 1);
    EXPECT_EQ(dump.out, "");
    EXPECT_NE(dump.err.find("pagivox-tool dump: can't start "), std::string::npos) << dump.err;
}

TEST_F(PackagingTest, InstalledReaderTakesABookFolderDescriptorOrPageFile) {
    struct Case {
        std::string argument;
        bool keepsRunning;  // else: refused at once with exit status 2 and the usage text
    };
    const Case cases[] = {
        {Demo().string(), true},
        {(Demo() / "PUB1.PUB").string(), true},
        {(Demo() / "p2.htm").string(), true},
        {(Demo() / "bloc.bmp").string(), false},  // a file of the book that is not a page
        {(Demo() / "p99.htm").string(), false},   // no such file
    };
    for (const Case& c : cases) {
        const ProgramRun o = RunProgram(Bin("pagivox"), {QString::fromStdString(c.argument), "--splash-ms", "1"},
                                        c.keepsRunning ? 2000 : 30000, Offscreen());
        if (c.keepsRunning) {
            EXPECT_FALSE(o.finished) << c.argument << " ended with " << o.exitCode << ": " << o.err;
        } else {
            ASSERT_TRUE(o.finished) << c.argument;
            EXPECT_EQ(o.exitCode, 2) << c.argument;
            EXPECT_NE(o.err.find("usage: pagivox"), std::string::npos) << c.argument << ": " << o.err;
        }
    }
}

// The installed reader, started as the desktop entry's Exec line says with the descriptor for %f,
// puts up a window with the book's title on a real X server.
TEST_F(PackagingTest, DesktopEntryCommandShowsTheBookOnAnXServer) {
    const QString xvfb = Tool("Xvfb");
    const QString xdotool = Tool("xdotool");
    if (xvfb.isEmpty() || xdotool.isEmpty()) GTEST_SKIP() << "needs Xvfb and xdotool";

    QProcess server;
    // -displayfd picks a free display and writes its number, so parallel runs do not collide.
    server.start(xvfb, {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    ASSERT_TRUE(server.waitForStarted(10000));
    QByteArray number;
    for (int i = 0; i < 100 && !number.contains('\n'); ++i) {
        server.waitForReadyRead(100);
        number += server.readAllStandardOutput();
    }
    ASSERT_TRUE(number.contains('\n')) << "Xvfb gave no display";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", ":" + QString::fromLatin1(number.trimmed()));
    env.remove("QT_QPA_PLATFORM");
    env.remove("WAYLAND_DISPLAY");

    std::string exec = DesktopKeys(ReadAll(Prefix() / DESKTOP_FILE))["Exec"];
    const auto field = exec.find("%f");
    ASSERT_NE(field, std::string::npos);
    exec.replace(field, 2, (Demo() / "PUB1.PUB").string());
    QStringList words = QString::fromStdString(exec).split(' ', Qt::SkipEmptyParts);
    ASSERT_EQ(words.size(), 2);
    QProcess reader;
    reader.setProcessEnvironment(env);
    reader.start(Bin(words[0].toUtf8().constData()), {words[1], "--splash-ms", "1"});
    ASSERT_TRUE(reader.waitForStarted(10000));

    const std::vector<std::string> lines = DescriptorLines(Demo() / "PUB1.PUB");
    ASSERT_FALSE(lines.empty());
    // xdotool takes a POSIX extended expression.
    QString bookTitle;
    for (const QChar c : QString::fromStdString(lines[0]))
        bookTitle += (QStringLiteral(".[]()*+?{}|^$\\").contains(c) ? "\\" : "") + QString(c);
    bool found = false;
    for (int i = 0; i < 40 && !found && reader.state() == QProcess::Running; ++i) {
        QTest::qWait(250);
        QProcess search;
        search.setProcessEnvironment(env);
        search.start(xdotool, {"search", "--name", "^" + bookTitle + "$"});
        search.waitForFinished(5000);
        found = search.exitCode() == 0 && !search.readAllStandardOutput().trimmed().isEmpty();
    }
    const bool stillRunning = reader.state() == QProcess::Running;
    reader.kill();
    reader.waitForFinished(5000);
    server.kill();
    server.waitForFinished(5000);
    EXPECT_TRUE(stillRunning) << reader.readAllStandardError().toStdString();
    EXPECT_TRUE(found);
}

// The reader's start-up as main() does it, on a copy of the installed demo book whose descriptor
// and a page file are spelled in other letter cases than the demo's own.
TEST_F(PackagingTest, CommandLineOpensTheBookAtThePageNamed) {
    QTemporaryDir copyDir;
    const fs::path book = fs::path(copyDir.path().toStdString()) / "lights";
    fs::copy(Demo(), book, fs::copy_options::recursive);
    fs::rename(book / "PUB1.PUB", book / "pub1.Pub");
    fs::rename(book / "p2.htm", book / "P2.HTM");

    const std::vector<std::string> titles = DescriptorLines(book / "pub1.Pub");
    ASSERT_GE(titles.size(), 6u);

    struct Case {
        std::string argument;
        std::string pageBox;
        std::string caption;
        std::string file;
    };
    const Case cases[] = {
        {book.string(), "1", titles[1], "p0.htm"},
        {(book / "pub1.Pub").string(), "1", titles[1], "p0.htm"},
        {(book / "P2.HTM").string(), "3", titles[3], "P2.HTM"},
        {(book / "p4.htm").string(), "5", titles[5], "p4.htm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        platform::RecordingServices services;
        platform::ScopedServices scoped(services);
        const sh::ReaderArguments args = sh::ParseReaderArguments({c.argument, "--splash-ms", "1"});
        ASSERT_TRUE(args.book.has_value());
        const sh::BookLocation where = sh::LocateBook(*args.book);
        EXPECT_EQ(where.folder, book.string() + "/");
        platform::files::SetProgramDir(where.folder);

        sh::TMain::Options options;
        options.splashMs = *args.splashMs;
        auto frame = std::make_unique<sh::TMain>(options);
        ASSERT_TRUE(frame->BookOpened());
        frame->resize(800, 600);
        frame->show();
        frame->Start(where.page);
        QTest::qWait(100);  // the splash ends, the captions follow

        EXPECT_EQ(frame->windowTitle().toStdString(), titles[0]);
        pagivox::pagewin::TForm1* shown = frame->ActivePageWindow();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->gotoPage->text().toStdString(), c.pageBox);
        EXPECT_EQ(shown->windowTitle().toStdString(), c.caption);
        EXPECT_EQ(fs::path(shown->Viewer->CurrentFile()).filename().string(), c.file);
        EXPECT_TRUE(services.messages.empty()) << services.messages.front().text;
        frame.reset();
        sh::SetTitles({});
    }
}

}  // namespace
