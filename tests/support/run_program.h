#pragma once
// Runs a built program (or any other on PATH) as a user would start it, and keeps its exit
// code and what it wrote. Shared by the end-to-end tests so they all read a run the same way.
#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace pagivox::test {

struct ProgramRun {
    bool started = false;
    bool finished = false;  // false: not started, or still running when the time was up (then stopped)
    int exitCode = -1;      // -1 unless the program ended by itself, normally
    std::string out;
    std::string err;  // each line ended by "\n"; empty lines and Qt's start-up notes left out
};

// Qt writes "QStandardPaths: ..." notes on some machines before the program says anything; they
// are not the program's own output and would make comparisons of stderr depend on the machine.
inline std::string WithoutQtNotes(const QByteArray& err) {
    std::string kept;
    for (const QByteArray& line : err.split('\n')) {
        if (line.isEmpty() || line.startsWith("QStandardPaths:")) continue;
        kept += line.toStdString() + "\n";
    }
    return kept;
}

inline ProgramRun RunProgram(const QString& program, const QStringList& args, int waitMs = 60000,
                             const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    ProgramRun r;
    r.started = p.waitForStarted(10000);
    if (!r.started) return r;
    r.finished = p.waitForFinished(waitMs);
    if (!r.finished) {
        // Asked to stop first, so a program that cleans up on SIGTERM may; killed if it does not.
        p.terminate();
        if (!p.waitForFinished(5000)) p.kill();
        p.waitForFinished(5000);
    } else if (p.exitStatus() == QProcess::NormalExit) {
        r.exitCode = p.exitCode();
    }
    r.out = p.readAllStandardOutput().toStdString();
    r.err = WithoutQtNotes(p.readAllStandardError());
    return r;
}

// Arguments written as UTF-8 strings.
inline QStringList Arguments(const std::vector<std::string>& args) {
    QStringList list;
    for (const auto& a : args) list << QString::fromStdString(a);
    return list;
}

#ifdef PAGIVOX_TOOL
inline ProgramRun RunTool(const QStringList& args, int waitMs = 60000) {
    return RunProgram(QStringLiteral(PAGIVOX_TOOL), args, waitMs);
}
#endif

}  // namespace pagivox::test
