// pagivox: the reader of the book in its folder, or the installer of that book.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "htmlengine/imagefiles.h"
#include "importer/qt/reader_import.h"
#include "installer/core/installer_mode.h"
#include "installer/core/unattended.h"
#include "platform/files.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/qt_services.h"
#include "resources/embedded.h"
#include "book/strings.h"
#include "shell/reader_arguments.h"
#include "shell/tapplication.h"
#include "shell/tmain.h"

namespace {

// The running program file itself, links resolved.
std::string ProgramFile() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}

int BadArguments(const std::string& why) {
    std::fprintf(stderr, "pagivox: %s\n%s", why.c_str(), pagivox::shell::ReaderUsage().c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace pagivox;
    const std::vector<std::string> raw(argv + 1, argv + argc);
    const std::string programFile = ProgramFile();
    const bool installerMode = installer::IsInstallerMode(argc > 0 ? argv[0] : "", raw);

    // What needs no window is done before Qt looks for a display.
    for (const std::string& a : raw) {
        if (a == "--help" || a == "-h") {
            std::fputs(shell::ReaderUsage().c_str(), stdout);
            return 0;
        }
        if (a == "--version") {
            std::printf("pagivox %s\n", PAGIVOX_VERSION);
            return 0;
        }
    }
    const bool unattended = std::find(raw.begin(), raw.end(), "--unattended") != raw.end();
    if (unattended) {
        if (!installerMode) return BadArguments("--unattended installs a book: add --setup");
        shell::SetLanguageFromCommandLine(argc, argv);
        return installer::RunUnattendedFromCommandLine(
            programFile, installer::StartedFromFolder(argc > 0 ? argv[0] : "", programFile), raw);
    }

    // Bad arguments are told without a display; Qt's own options (-platform …) are known only
    // to Qt, so a command line that has some is read after Qt has taken them away.
    shell::ReaderArguments options;
    std::optional<int> firstPage;
    std::optional<std::string> toImport;  // an EPUB file or a folder of HTML pages
    auto readArguments = [&](const std::vector<std::string>& args) -> int {
        try {
            options = shell::ParseReaderArguments(args);
            if (options.target && !installerMode) return BadArguments("--target belongs to --setup --unattended");
            if (options.book && importer::qt::ReaderImports(*options.book)) {
                // Imported once the application (and its progress dialog) can run.
                toImport = *options.book;
            } else if (options.book) {
                const shell::BookLocation where = shell::LocateBook(*options.book);
                platform::files::SetProgramDir(where.folder);
                firstPage = where.page;
            } else {
                platform::files::SetProgramDir(installer::StartedFromFolder(argc > 0 ? argv[0] : "", programFile));
            }
        } catch (const std::invalid_argument& e) {
            return BadArguments(e.what());
        }
        return 0;
    };
    const bool qtOptions = std::any_of(raw.begin(), raw.end(), [](const std::string& a) {
        return a.size() > 1 && a[0] == '-' && a[1] != '-' && a != "-h";
    });
    if (!qtOptions)
        if (const int bad = readArguments(raw)) return bad;

    shell::TApplication app(argc, argv);
    QGuiApplication::setApplicationName("Pagivox");
    {
        QPixmap icon;
        const std::string_view bytes = embedded::Find("pagivox-icon.png");
        if (icon.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<uint>(bytes.size())))
            QApplication::setWindowIcon(QIcon(icon));
    }
    if (qtOptions) {
        std::vector<std::string> args;
        for (const QString& a : app.arguments().mid(1)) args.push_back(a.toStdString());
        if (const int bad = readArguments(args)) return bad;
    }

    shell::SetLanguageFromCommandLine(argc, argv);
    // The platform's own words (the Yes and Cancel of a question, the print dialog) follow the
    // interface language too.
    QTranslator platformTexts;
    if (shell::CurrentLanguage() == shell::Language::Spanish &&
        platformTexts.load(QLocale(QLocale::Spanish), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&platformTexts);
    static platform::qt::QtServices services;
    platform::SetServices(&services);
    platform::qt::InstallImageDecoder();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) htmlengine::SetScreenColorDepth(screen->depth());

    if (toImport) {
        const std::optional<std::string> folder = importer::qt::OpenableBook(*toImport);
        if (!folder) return 1;  // cancelled, or the failure was shown
        platform::files::SetProgramDir(*folder);
    }

    shell::TMain::Options frameOptions;
    frameOptions.splashMs = options.splashMs.value_or(3000);
    frameOptions.installerMode = installerMode;
    frameOptions.programPath = programFile;
    shell::TMain frame(frameOptions);
    if (!frame.BookOpened()) return 1;  // PUB1.PUB is missing: said, and the program ends
    frame.show();
    frame.Start(firstPage);
    return app.exec();
}
