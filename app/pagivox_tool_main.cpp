// pagivox-tool: the reader's work without a window (see the README for the commands).
#include <QApplication>
#include <QString>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "app/tool/command.h"
#include "app/tool/output.h"

namespace pagivox::tool {
namespace {
struct Entry {
    std::string usage;
    CommandFn fn;
    Runs runs;
};
std::map<std::string, Entry>& Commands() {
    static std::map<std::string, Entry> commands;
    return commands;
}
}  // namespace

Registration::Registration(const char* name, const char* usage, CommandFn fn, Runs runs) {
    Commands()[name] = {usage, fn, runs};
}

namespace {
void PrintUsage(std::FILE* out) {
    std::fprintf(out, "usage: pagivox-tool COMMAND [ARGS]\ncommands:\n");
    for (const auto& [name, entry] : Commands()) std::fprintf(out, "  pagivox-tool %s\n", entry.usage.c_str());
}
}  // namespace

int Usage() {
    PrintUsage(stderr);
    return 2;
}
// The offscreen platform reports two harmless things on every run (no runtime folder, no window
// manager hints); script output stays clean without them. Every other message goes to stderr.
void QuietOffscreenNoise(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")) ||
        message.startsWith(QLatin1String("This plugin does not support")))
        return;
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    if (type == QtFatalMsg) std::abort();
}
}  // namespace pagivox::tool

int main(int argc, char** argv) {
    using namespace pagivox::tool;
    if (argc >= 2 && (std::strcmp(argv[1], "--version") == 0)) {
        std::printf("pagivox-tool %s\n", PAGIVOX_VERSION);
        return 0;
    }
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        PrintUsage(stdout);
        return 0;
    }
    if (argc < 2) return Usage();
    auto it = Commands().find(argv[1]);
    if (it == Commands().end()) {
        std::fprintf(stderr, "pagivox-tool: unknown command '%s'\n", argv[1]);
        return Usage();
    }
    Args args(argv + 2, argv + argc);
    // A file-size limit makes a write fail with its reason instead of ending the program, so
    // the command can say so and take its cut output back.
    std::signal(SIGXFSZ, SIG_IGN);
    StartOutput();
    if (it->second.runs == Runs::WithoutApplication) return FinishOutput(it->second.fn(args));
    // The tool draws and prints without a display.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietOffscreenNoise);
    QApplication app(argc, argv);
    return FinishOutput(it->second.fn(args));
}
