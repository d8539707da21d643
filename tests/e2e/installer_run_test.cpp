// The installer as a user starts it: through a link named setup in a book's folder, without a
// window, on a book whose pictures live in subfolders; then the installed reader shows them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <filesystem>
#include <string>

#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using pagivox::test::ProgramRun;

QProcessEnvironment Environment(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("LANG", "C");
    env.insert("HOME", home);
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert("XDG_CONFIG_HOME", home + "/config");
    return env;
}

TEST(InstallerRun, SetupLinkInTheBookFolderInstallsThatBookWithItsSubfolders) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const fs::path book = home.path().toStdString() + "/disk";
    fs::copy(fs::path(PAGIVOX_FIXTURES) / "install" / "pictured", book, fs::copy_options::recursive);
    fs::create_symlink(PAGIVOX_READER, book / "setup");
    const QString target = home.path() + "/Installed";

    // Started by its full name and from inside the folder, as a user types it.
    const ProgramRun r =
        pagivox::test::RunProgram(QString::fromStdString((book / "setup").string()),
                                  {"--target", target, "--unattended"}, 30000, Environment(home.path()));
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.out,
              "PUB1.PUB\nP0.HTM\nP1.HTM\nimages/cover.bmp\nimages/icons/dot.bmp\nsetup.exe\n"
              "Successful installation!\n");
    for (const char* name : {"PUB1.PUB", "P0.HTM", "images/cover.bmp", "images/icons/dot.bmp", "PAGIV_1.EXE"})
        EXPECT_TRUE(QFile::exists(target + "/" + name)) << name;
    EXPECT_FALSE(QFile::exists(target + "/setup"));

    // The installed book shows its pictures: the cover's checks are drawn, not the placeholder.
    const QString png = home.path() + "/cover.png";
    const ProgramRun render =
        pagivox::test::RunProgram(PAGIVOX_TOOL, {"render", target, "--png", png, "--width", "300", "--height", "200"},
                                  30000, Environment(home.path()));
    ASSERT_EQ(render.exitCode, 0) << render.err;
    QImage shot(png);
    ASSERT_FALSE(shot.isNull());
    int red = 0, blue = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            red += c == QColor(200, 30, 30);
            blue += c == QColor(30, 30, 200);
        }
    EXPECT_GT(red, 500);  // half of the 64 x 48 picture is each colour
    EXPECT_GT(blue, 500);
}

}  // namespace
