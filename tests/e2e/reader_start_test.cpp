// The reader program as a user starts it: what its command line accepts and refuses, the
// unattended installation, and a real start on a book (offscreen) that keeps running.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "support/run_program.h"

namespace {

using pagivox::test::ProgramRun;

QProcessEnvironment Environment(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("LANG", "C");
    env.remove("LC_ALL");
    env.remove("LC_MESSAGES");
    if (!home.isEmpty()) {
        env.insert("HOME", home);
        env.insert("XDG_DATA_HOME", home + "/data");
        env.insert("XDG_CONFIG_HOME", home + "/config");
    }
    return env;
}

ProgramRun Reader(const QStringList& args, const QString& home = {}, int waitMs = 30000) {
    return pagivox::test::RunProgram(PAGIVOX_READER, args, waitMs, Environment(home));
}

const QString kDemo = PAGIVOX_SOURCE_DIR "/samples/demo";

TEST(ReaderStart, VersionAndHelpNeedNoBook) {
    const ProgramRun version = Reader({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // The build's version, and the git revision it was built from when there is one.
    EXPECT_TRUE(QRegularExpression("^pagivox " + QRegularExpression::escape(PAGIVOX_VERSION) +
                                   "( \\(revision [0-9a-f]{7,}(-modified)?\\))?\n$")
                    .match(QString::fromStdString(version.out))
                    .hasMatch())
        << version.out;
    const ProgramRun help = Reader({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("usage: pagivox [BOOK]", 0), 0u) << help.out;
}

TEST(ReaderStart, BadArgumentsExitWithUsage) {
    const std::vector<QStringList> cases = {
        {"--bogus"},
        {"--splash-ms", "soon"},
        {"--lang", "fr"},
        {"/no/such/book"},
        {kDemo, kDemo},                       // one book at a time
        {kDemo + "/bloc.bmp"},                // a file that is neither PUB1.PUB nor a page
        {kDemo, "--unattended"},              // installs only with --setup
        {kDemo, "--target", "/tmp/nowhere"},  // likewise
    };
    for (const QStringList& args : cases) {
        const ProgramRun r = Reader(args);
        EXPECT_TRUE(r.finished) << args.join(' ').toStdString();
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_NE(r.err.find("usage: pagivox"), std::string::npos) << args.join(' ').toStdString();
    }
}

TEST(ReaderStart, UnattendedInstallCopiesTheBook) {
    QTemporaryDir home;
    const QString target = home.path() + "/Lights";
    const ProgramRun r = Reader({kDemo, "--setup", "--target", target, "--unattended"}, home.path());
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(QFile::exists(target + "/PUB1.PUB"));
    EXPECT_TRUE(QFile::exists(target + "/p0.htm"));
    EXPECT_TRUE(QFileInfo(target + "/PAGIV_1.EXE").isExecutable());

    // Without a target there is nothing to install into.
    const ProgramRun none = Reader({kDemo, "--setup", "--unattended"}, home.path());
    EXPECT_EQ(none.exitCode, 2);
}

// The interface language follows the locale of messages (LC_ALL, LC_MESSAGES, LANG in that
// order); --lang wins over all of them.
TEST(ReaderStart, LanguageFollowsTheLocaleVariablesInPosixOrder) {
    const std::string spanish = "La instalaci\xC3\xB3n termin\xC3\xB3 exitosamente.";
    struct Case {
        std::vector<std::pair<QString, QString>> env;
        QStringList extra;
        bool spanish;
    } cases[] = {
        {{{"LANG", "es_AR.UTF-8"}}, {}, true},
        {{{"LC_MESSAGES", "es_ES.UTF-8"}}, {}, true},
        {{{"LC_ALL", "es_MX.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}}, {}, true},
        {{{"LC_ALL", "C.UTF-8"}, {"LANG", "es_ES.UTF-8"}}, {}, false},
        {{{"LC_ALL", "C.UTF-8"}}, {"--lang", "es"}, true},
        {{{"LC_ALL", "es_ES.UTF-8"}}, {"--lang", "en"}, false},
    };
    for (const Case& c : cases) {
        QTemporaryDir home;
        QProcessEnvironment env = Environment(home.path());
        QString label;
        for (const auto& [name, value] : c.env) {
            env.insert(name, value);
            label += name + "=" + value + " ";
        }
        label += c.extra.join(' ');
        QStringList args{kDemo, "--setup", "--target", home.path() + "/Lights", "--unattended"};
        args += c.extra;
        const ProgramRun r = pagivox::test::RunProgram(PAGIVOX_READER, args, 30000, env);
        EXPECT_EQ(r.exitCode, 0) << label.toStdString() << r.err;
        EXPECT_EQ(r.out.find(spanish) != std::string::npos, c.spanish) << label.toStdString() << r.out;
    }
}

TEST(ReaderStart, UnattendedInstallOfABookWhoseDescriptorIsAPipeFailsAtOnce) {
    // PUB1.PUB is a named pipe nobody writes to: reading it the ordinary way never returns.
    QTemporaryDir home;
    const QString book = home.path() + "/book";
    ASSERT_TRUE(QDir().mkpath(book));
    for (const QString& name : QDir(kDemo).entryList(QDir::Files))
        if (name != "PUB1.PUB") ASSERT_TRUE(QFile::copy(kDemo + "/" + name, book + "/" + name));
    ASSERT_EQ(::mkfifo(QFile::encodeName(book + "/PUB1.PUB").constData(), 0600), 0);
    QElapsedTimer clock;
    clock.start();
    const ProgramRun r =
        Reader({book, "--setup", "--target", home.path() + "/out", "--unattended"}, home.path(), 20000);
    ASSERT_TRUE(r.finished) << "still waiting after 20 s";
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE((r.out + r.err).find("PUB1.PUB is refused: it is not a regular file"), std::string::npos)
        << r.out << r.err;
}

// Starts the reader and answers whether it is still running after `ms` (then stops it).
bool KeepsRunning(const QStringList& args, int ms, std::string* err) {
    QTemporaryDir home;
    const ProgramRun r = pagivox::test::RunProgram(PAGIVOX_READER, args, ms, Environment(home.path()));
    *err = r.err;
    return r.started && !r.finished;
}

TEST(ReaderStart, OpensABookByItsFolderDescriptorOrPage) {
    const std::vector<QStringList> cases = {
        {kDemo, "--splash-ms", "100"},
        {kDemo + "/PUB1.PUB", "--splash-ms=0"},
        {kDemo + "/p2.htm", "--lang", "es"},
    };
    for (const QStringList& args : cases) {
        std::string err;
        EXPECT_TRUE(KeepsRunning(args, 1500, &err)) << args.join(' ').toStdString() << "\n" << err;
    }
}

}  // namespace
