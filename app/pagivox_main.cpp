// pagivox: the reader of the book in its folder, or the installer of that book.
#include <QApplication>
#include <QDBusConnection>
#include <QFontDatabase>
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
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fontconfig/fontconfig.h>

#include "htmlengine/imagefiles.h"
#include "app/cli/command_line.h"
#include "app/cli/terminal_text.h"
#include "app/cli/version.h"
#include "importer/qt/reader_import.h"
#include "installer/core/installer_mode.h"
#include "installer/core/unattended.h"
#include "platform/files.h"
#include "platform/qt/qt_image_decoder.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/qt_services.h"
#include "resources/embedded.h"
#include "book/book_finder.h"
#include "book/strings.h"
#include "shell/tbookchooser.h"
#include "shell/reader_arguments.h"
#include "shell/tapplication.h"
#include "shell/tmain.h"

#ifndef PAGIVOX_SOURCE_DEMO
#define PAGIVOX_SOURCE_DEMO ""
#endif

namespace {

// The running program file itself, links resolved.
std::string ProgramFile() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}

int BadArguments(const std::string& why) {
    std::fputs(pagivox::cli::BadArgumentsText("pagivox", pagivox::shell::ReaderCommand(), why).c_str(), stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace pagivox;
    cli::EscapeTerminalOutput();
    const std::string programFile = ProgramFile();
    const char* argv0 = argc > 0 ? argv[0] : "";

    // Every argument is read before anything of Qt starts, so a bad one is told (exit 2) without
    // a display; Qt's own options are set apart for QApplication.
    shell::ReaderArguments options;
    std::vector<std::string> qtOptions;
    std::optional<int> firstPage;
    std::optional<std::string> toImport;  // an EPUB file or a folder of HTML pages
    bool installerMode = false;
    try {
        const shell::QtOptionSplit split =
            shell::SplitQtOptions(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
        qtOptions = split.qt;
        options = shell::ParseReaderArguments(split.reader);
        if (options.help) {
            std::fputs(shell::ReaderHelp().c_str(), stdout);
            return 0;
        }
        if (options.version) {
            std::fputs(cli::VersionText("pagivox").c_str(), stdout);
            return 0;
        }
        installerMode = installer::IsInstallerMode(
            argv0, options.setup ? std::vector<std::string>{"--setup"} : std::vector<std::string>{});
        if (options.unattended && !installerMode) return BadArguments("--unattended installs a book: add --setup");
        if (options.target && !installerMode) return BadArguments("--target belongs to --setup --unattended");
        if (!options.unattended) {
            if (options.book && importer::qt::ReaderImports(*options.book)) {
                // Imported once the application (and its progress dialog) can run.
                toImport = *options.book;
            } else if (options.book) {
                const shell::BookLocation where = shell::LocateBook(*options.book);
                platform::files::SetProgramDir(where.folder);
                firstPage = where.page;
            } else {
                platform::files::SetProgramDir(installer::StartedFromFolder(argv0, programFile));
            }
        }
    } catch (const std::invalid_argument& e) {
        return BadArguments(e.what());
    }
    // The language the arguments chose, else the locale's.
    shell::SetLanguage(shell::ChooseLanguage(
        options.lang ? std::vector<std::string>{"--lang", *options.lang} : std::vector<std::string>{},
        shell::MessagesLocale([](const char* name) { return std::getenv(name); })));
    if (options.unattended) {
        // The installer reads the same arguments in their plain spelling.
        std::vector<std::string> setup{"--setup", "--unattended"};
        if (options.book) setup.push_back(options.book->rfind("-", 0) == 0 ? "./" + *options.book : *options.book);
        if (options.target) setup.push_back("--target=" + *options.target);
        return installer::RunUnattendedFromCommandLine(programFile, installer::StartedFromFolder(argv0, programFile),
                                                       setup);
    }

    // QApplication sees the program's name and Qt's options only.
    std::vector<char*> qtArgv{argc > 0 ? argv[0] : const_cast<char*>("pagivox")};
    for (std::string& o : qtOptions) qtArgv.push_back(o.data());
    qtArgv.push_back(nullptr);
    int qtArgc = static_cast<int>(qtArgv.size()) - 1;
    // The first text the window lays out would wait for fontconfig to read its configuration and
    // font caches, and then for Qt to list the installed fonts (several milliseconds each). Both
    // are done on threads of their own while Qt starts and the frame is built: fontconfig's
    // configuration at once, Qt's list once the application exists (the list belongs to the
    // platform Qt loads) and the configuration is read. Each guards itself against other threads:
    // a font needed sooner waits for the list. The threads end before the application object.
    std::jthread fontConfiguration([] { FcInit(); });
    shell::TApplication app(qtArgc, qtArgv.data());
    std::jthread fontList([&fontConfiguration] {
        fontConfiguration.join();
        QFontDatabase::families();
    });
    QGuiApplication::setApplicationName("Pagivox");
    // The desktop's accessibility bridge opens the session bus when the first window shows, and
    // the window waits for it (where no bus is running, libdbus even tries to launch one). Opened
    // here on a thread of its own, the bus is ready or on its way while the window is built; the
    // bridge then finds the same connection. The thread ends before the application object.
    std::jthread sessionBus;
    if (const QString platform = QGuiApplication::platformName(); platform == "xcb" || platform == "wayland")
        sessionBus = std::jthread([] { QDBusConnection::sessionBus(); });
    shell::DeferTitleBarIcons();
    {
        const QPixmap icon = QPixmap::fromImage(platform::qt::ReadPicture(embedded::Find("pagivox-icon.png")));
        if (!icon.isNull()) QApplication::setWindowIcon(QIcon(icon));
    }
    // The platform's own words (the Yes and Cancel of a question, the print dialog) follow the
    // interface language too.
    QTranslator platformTexts;
    if (shell::CurrentLanguage() == shell::Language::Spanish &&
        platformTexts.load(QLocale(QLocale::Spanish), "qtbase", "_",
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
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
    // Started without a book, from a folder that holds none (the desktop's menu, a terminal):
    // the user picks one, and the reader goes on as if it had been named on the command line.
    if (!installerMode && !options.book && !shell::IsBookFolder(platform::files::ProgramDir())) {
        shell::TBookChooser chooser(shell::TBookChooser::DefaultSources(programFile, {PAGIVOX_SOURCE_DEMO}));
        if (chooser.exec() != QDialog::Accepted || !chooser.Chosen()) return 0;
        platform::files::SetProgramDir(chooser.Chosen()->folder);
        firstPage = chooser.Chosen()->page;
    }

    shell::TMain::Options frameOptions;
    frameOptions.rememberSettings = true;
    frameOptions.demoAlso = {PAGIVOX_SOURCE_DEMO};
    frameOptions.splashMs = options.splashMs.value_or(3000);
    frameOptions.installerMode = installerMode;
    frameOptions.programPath = programFile;
    shell::TMain frame(frameOptions);
    if (!frame.BookOpened()) return 1;  // PUB1.PUB is missing: said, and the program ends
    frame.show();
    if (installerMode)
        frame.Start(firstPage);
    else
        frame.StartFromEventLoop(firstPage);
    return app.exec();
}
